#!/usr/bin/env bash
# The web engine's leak filter is installed exactly when the process checks for leaks, as
# the run time reads detect_leaks: from the program's defaults (on), then ASAN_OPTIONS,
# LSAN_OPTIONS and UBSAN_OPTIONS, a later one winning. The leak probe starts the engine as
# the app does and prints how many allocation hooks the process then holds (the filter's
# is the only one); with the filter on, it must also end without a leak report.
# Usage: check_engine_leak_filter.sh LEAK_PROBE
set -uo pipefail
probe=$1
failed=0
# expected hooks | ASAN_OPTIONS | LSAN_OPTIONS | UBSAN_OPTIONS
cases=(
  "1|||"
  "0|detect_leaks=0||"
  "0|abort_on_error=1:detect_leaks=1:intercept_tls_get_addr=0:detect_leaks=0||"
  "0||detect_leaks=false|"
  "1|detect_leaks=0|detect_leaks=1|"
  "0|detect_leaks=0|detect_leaks=1|detect_leaks=0"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r expected asan lsan ubsan <<<"$entry"
  settings=()
  [[ -n $asan ]] && settings+=("ASAN_OPTIONS=$asan")
  [[ -n $lsan ]] && settings+=("LSAN_OPTIONS=$lsan")
  [[ -n $ubsan ]] && settings+=("UBSAN_OPTIONS=$ubsan")
  output=$(env -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS "${settings[@]}" "$probe" engine-filter 2>&1)
  status=$?
  found=$(sed -n 's/^allocation hooks before the probe.s: //p' <<<"$output")
  label="ASAN_OPTIONS=$asan LSAN_OPTIONS=$lsan UBSAN_OPTIONS=$ubsan"
  if ((status != 0)) || [[ $found != "$expected" ]]; then
    printf '%s\n' "$output"
    echo "FAIL ($label): ${found:-no count} hooks, not $expected (status $status)"
    failed=1
  else
    echo "ok ($label): $found"
  fi
done
exit $failed
