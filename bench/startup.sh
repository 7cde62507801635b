#!/bin/sh
# Start-up benchmark: `vorlane --version`, `vorlane help` and a guard-shaped
# call against a trivial C++ program built the same way, side by side.
# Usage: bench/startup.sh [build-dir]   (default: build, built by scripts/build)
set -eu
cd "$(dirname "$0")/.."
dir=${1:-build}
cmake --build "$dir" --target vorlane vorlane_trivial >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
hyperfine -N --warmup 20 --min-runs 300 \
  -n trivial "$OLDPWD/$dir/vorlane_trivial" \
  -n "vorlane --version" "$OLDPWD/$dir/vorlane --version" \
  -n "vorlane help" "$OLDPWD/$dir/vorlane help" \
  ${VORLANE_BENCH_EXTRA:+"$VORLANE_BENCH_EXTRA"}
