#!/usr/bin/env bash
# Installs what is missing, builds the fuzz targets (build-fuzz: clang-16, libFuzzer,
# ASan + UBSan) and runs them all at once: each first replays its seed corpus
# (fuzz/<target>/corpus), then fuzzes until its time is up.
#
#   scripts/fuzz.sh [seconds per target, default 10] [target ...]   (default: every target)
#
# New inputs that reach new code collect in build-fuzz/corpus/<target> and are replayed
# by the next run; copy the useful ones into the seed corpus. A crash, a leak, a timeout
# or an exhausted memory limit fails the run: the report is printed and the input that
# caused it is written to build-fuzz/artifacts/. Replay one input with
# build-fuzz/bin/fuzz_<target> <file>. Exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-10}
shift $(( $# > 0 ? 1 : 0 ))
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for corpus in fuzz/*/corpus; do
    name=${corpus#fuzz/}
    targets+=("${name%/corpus}")
  done
fi

scripts/deps.sh || exit 1
CC=clang-16 CXX=clang++-16 scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=Debug -DMIMBLET_FUZZ=ON || exit 1

mkdir -p build-fuzz/artifacts build-fuzz/logs
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
if [[ -x /usr/lib/llvm-16/bin/llvm-symbolizer ]]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
fi

declare -A pids
for target in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$target"
  flags=()
  if [[ -f "fuzz/$target/flags" ]]; then
    mapfile -t flags < <(grep -v '^#' "fuzz/$target/flags" | grep .)
  fi
  # A single input may take at most 20 s (a loaded machine runs every target at once).
  "build-fuzz/bin/fuzz_$target" "${flags[@]}" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/artifacts/$target-" "build-fuzz/corpus/$target" "fuzz/$target/corpus" \
    >"build-fuzz/logs/$target.log" 2>&1 &
  pids[$target]=$!
done

status=0
for target in "${targets[@]}"; do
  log="build-fuzz/logs/$target.log"
  if wait "${pids[$target]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz_$target: ${runs:-?} inputs, no failure"
  else
    status=1
    echo "fuzz_$target: FAILED (log: $log)"
    grep -v '^#\|^\s*NEW_FUNC\|^INFO:' "$log" | tail -60
  fi
done
exit $status
