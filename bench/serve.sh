#!/bin/sh
# The dashboard under load: `vorlane serve` on a large synthetic repository
# (bench/gen_repo.py), /api/board asked a fixed number of times by several
# clients at once on 127.0.0.1; prints requests/s, p50 and p99 and fails on
# any error.
# Usage: bench/serve.sh [build-dir] [reqs] [requests] [concurrency]
#        (defaults: build, 3000, 400, 8)
set -eu
cd "$(dirname "$0")/.."
dir=${1:-build}
reqs=${2:-3000}
requests=${3:-400}
concurrency=${4:-8}
cmake --build "$dir" --target vorlane >/dev/null
bin="$PWD/$dir/vorlane"
tmp=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

repo="$tmp/repo"
python3 bench/gen_repo.py "$repo" --reqs "$reqs"
cards=$(find "$repo/docs/roadmaps" -name '*.md' | wc -l)
echo "== $reqs REQs, $cards roadmap files"
(cd "$repo" && exec "$bin" serve --port 0 >"$tmp/out" 2>"$tmp/err") &
pid=$!
i=0
until grep -q 'Press Ctrl+C' "$tmp/out" 2>/dev/null; do
  i=$((i + 1))
  if [ "$i" -gt 300 ] || ! kill -0 "$pid" 2>/dev/null; then
    cat "$tmp/out" "$tmp/err" >&2
    echo "the server did not start" >&2
    exit 1
  fi
  sleep 0.1
done
port=$(sed -n 's/.*listening on http:\/\/localhost:\([0-9]*\).*/\1/p' "$tmp/out")
python3 bench/serve_load.py "$port" --path /api/board --requests "$requests" --concurrency "$concurrency"
