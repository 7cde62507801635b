#!/bin/sh
# Hook-guard benchmark: `vorlane guard git-branch` (allowed and denied) and
# `vorlane guard credential` (a few KB without a token; a `cat` of a small
# file) inside a project, each with its payload on standard input, against a
# trivial C++ program built the same way that reads the same input.
# Usage: bench/guards.sh [build-dir]   (default: build, built by scripts/build)
set -eu
cd "$(dirname "$0")/.."
dir=${1:-build}
cmake --build "$dir" --target vorlane vorlane_trivial >/dev/null
bin="$PWD/$dir/vorlane"
trivial="$PWD/$dir/vorlane_trivial"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
printf 'roadmap_dir: docs/roadmaps\n' >vorlane.yaml
printf 'plain notes without any secret\n' >small.txt

# Payloads as a harness sends them.
printf '{"tool_name":"Bash","tool_input":{"command":"git status --short"},"tool_info":{"cwd":"%s"}}' \
  "$tmp" >allowed.json
printf '{"tool_name":"Bash","tool_input":{"command":"git add -A && git push origin main"}}' >denied.json
{
  printf '{"tool_name":"Bash","tool_input":{"command":"make test"},"tool_response":{"stdout":"'
  i=0
  while [ $i -lt 80 ]; do
    printf 'ok  \\t example.com/pkg/module%02d\\t0.%03ds  coverage: 81.2%% of statements\\n' $i $i
    i=$((i + 1))
  done
  printf '"}}'
} >large.json
printf '{"tool_name":"Bash","tool_input":{"command":"cat small.txt"},"tool_info":{"cwd":"%s"}}' \
  "$tmp" >cat.json
wc -c allowed.json denied.json large.json cat.json

run() {
  name=$1 payload=$2
  shift 2
  # hyperfine runs each command through a shell (for the redirection) and
  # subtracts the shell's own start-up from both.
  hyperfine --warmup 20 --min-runs 300 -i \
    -n "trivial <$payload" "$trivial <$payload" \
    -n "$name" "$* <$payload"
}
run "guard git-branch (allowed)" allowed.json "$bin" guard git-branch
run "guard git-branch (denied)" denied.json "$bin" guard git-branch
run "guard credential (few KB, no token)" large.json "$bin" guard credential
run "guard credential (cat small file)" cat.json "$bin" guard credential
