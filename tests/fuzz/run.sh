#!/bin/sh
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each for SECONDS
# (default 600) from the seed corpus in tests/fuzz/seeds/<target>/, the
# targets side by side. Crashing inputs land in build-fuzz/artifacts/<target>/;
# add each one, once fixed, to tests/fuzz/regressions/<target>/, which every
# run replays first. Not part of CI.
#   tests/fuzz/run.sh [SECONDS] [TARGET...]    e.g. tests/fuzz/run.sh 60 config
set -eu
cd "$(dirname "$0")/../.."
seconds=${1:-600}
[ $# -gt 0 ] && shift
targets=${*:-"config roadmap frontmatter hookjson"}
command -v clang++ >/dev/null || { echo "run.sh: clang++ is needed (apt-get install clang libclang-rt-14-dev)" >&2; exit 2; }
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORLANE_FUZZ=ON -DVORLANE_TESTS=OFF >/dev/null
set --
for t in $targets; do set -- "$@" "fuzz_$t"; done
cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)" --target "$@"
status=0
pids=""
for t in $targets; do
  corpus=build-fuzz/corpus/$t artifacts=build-fuzz/artifacts/$t
  mkdir -p "$corpus" "$artifacts"
  if [ -d "tests/fuzz/regressions/$t" ]; then
    build-fuzz/fuzz_$t -runs=0 "tests/fuzz/regressions/$t" >"build-fuzz/$t.replay.log" 2>&1 ||
      { echo "fuzz_$t: a regression input fails again (build-fuzz/$t.replay.log)" >&2; status=1; }
  fi
  build-fuzz/fuzz_$t -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$artifacts/" "$corpus" "tests/fuzz/seeds/$t" >"build-fuzz/$t.log" 2>&1 &
  pids="$pids $!:$t"
done
for entry in $pids; do
  pid=${entry%%:*} t=${entry#*:}
  if wait "$pid"; then
    echo "fuzz_$t: $(grep -E '^Done|#[0-9]+.*DONE' "build-fuzz/$t.log" | tail -n 1)"
  else
    echo "fuzz_$t: FAILED, see build-fuzz/$t.log and build-fuzz/artifacts/$t/" >&2
    status=1
  fi
done
exit "$status"
