#!/bin/sh
# Validate at scale: `vorlane validate` on a large synthetic repository
# against `cat` of the same documents, side by side; then the same at twice
# the size, to show the cost grows linearly with the repository.
# Usage: bench/validate.sh [build-dir] [reqs]   (defaults: build, 3000)
set -eu
cd "$(dirname "$0")/.."
dir=${1:-build}
reqs=${2:-3000}
cmake --build "$dir" --target vorlane >/dev/null
bin="$PWD/$dir/vorlane"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for n in "$reqs" $((reqs * 2)); do
  repo="$tmp/repo-$n"
  python3 bench/gen_repo.py "$repo" --reqs "$n" --git
  (cd "$repo" && find docs vault vorlane.yaml -type f -print0 >"$tmp/files-$n")
  count=$(tr -cd '\0' <"$tmp/files-$n" | wc -c)
  bytes=$(cd "$repo" && xargs -0 cat <"$tmp/files-$n" | wc -c)
  echo "== $n REQs: $count files, $bytes bytes"
  # validate exits 1 when it finds violations; the time is what counts here.
  (cd "$repo" && hyperfine --warmup 2 --min-runs 10 -i \
    -n "cat" "xargs -0 cat <$tmp/files-$n" \
    -n "vorlane validate" "$bin validate")
done
