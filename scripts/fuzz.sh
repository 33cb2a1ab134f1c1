#!/usr/bin/env bash
# Installs what is missing, builds the fuzz targets (in build-sanitize, the tree of
# scripts/test.sh: clang-16, libFuzzer, ASan + UBSan) and runs them all at once: each
# first replays its seed corpus (fuzz/<target>/corpus), then fuzzes until its time is up.
#
#   scripts/fuzz.sh [seconds per target, default 10] [target ...]   (default: every target)
#
# New inputs that reach new code collect in build-sanitize/fuzz/corpus/<target> and are replayed
# by the next run; copy the useful ones into the seed corpus. A crash, a leak, a timeout
# or an exhausted memory limit fails the run: the report is printed and the input that
# caused it is written to build-sanitize/fuzz/artifacts/. Replay one input with
# build-sanitize/bin/fuzz_<target> <file>. Exits non-zero on any failure.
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
MIMBLET_TARGETS=fuzz_targets scripts/build.sh build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIMBLET_SANITIZE=ON \
  -DMIMBLET_FUZZ=ON -DMIMBLET_BENCH=OFF || exit 1

out=build-sanitize/fuzz
mkdir -p $out/artifacts $out/logs
# The fuzz targets carry their sanitizer options themselves; this names the symbolizer for
# their reports.
if [[ -x /usr/lib/llvm-16/bin/llvm-symbolizer ]]; then
  export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-16/bin/llvm-symbolizer}
fi

declare -A pids
for target in "${targets[@]}"; do
  mkdir -p "$out/corpus/$target"
  flags=()
  if [[ -f "fuzz/$target/flags" ]]; then
    mapfile -t flags < <(grep -v '^#' "fuzz/$target/flags" | grep .)
  fi
  # A single input may take at most 20 s (a loaded machine runs every target at once).
  "build-sanitize/bin/fuzz_$target" "${flags[@]}" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$target-" "$out/corpus/$target" "fuzz/$target/corpus" \
    >"$out/logs/$target.log" 2>&1 &
  pids[$target]=$!
done

status=0
for target in "${targets[@]}"; do
  log="$out/logs/$target.log"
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
