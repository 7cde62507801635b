#!/bin/sh
# Installs playwright-core and the page's libraries from package-lock.json
# into DIR/node_modules (DIR holds copies of package.json and the lockfile);
# nothing to do when the lockfile is the one installed last.
set -eu
cd "$1"
if cmp -s package-lock.json node_modules/.installed-lock.json 2>/dev/null; then
  exit 0
fi
npm ci --no-audit --no-fund --ignore-scripts --loglevel=error
cp package-lock.json node_modules/.installed-lock.json
