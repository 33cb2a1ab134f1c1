#!/usr/bin/env bash
# The web engine's leak filter is installed exactly when the process checks for leaks, as
# the run time reads detect_leaks: from the program's built-in defaults, then ASAN_OPTIONS,
# LSAN_OPTIONS and UBSAN_OPTIONS, a later one winning. The leak probe starts the engine as
# the app does and prints how many allocation hooks the process then holds (the filter's
# is the only one); with the filter on, it must also end without a leak report. Each case
# is held to the run time's own value of detect_leaks under the same options (help=1
# prints it as the probe starts, which given no mode then ends at once), on the probe whose
# built-in defaults check leaks and on one whose built-in defaults do not.
# Usage: check_engine_leak_filter.sh LEAK_PROBE UNCHECKED_LEAK_PROBE
set -uo pipefail
source "$(dirname "$0")/asan_current_values.sh"
checked=$1 unchecked=$2
failed=0
# probe | ASAN_OPTIONS | LSAN_OPTIONS | UBSAN_OPTIONS
cases=(
  "checked|||"
  "checked|detect_leaks=0||"
  "checked|abort_on_error=1:detect_leaks=1:intercept_tls_get_addr=0:detect_leaks=0||"
  "checked||detect_leaks=false|"
  "checked|detect_leaks=0|detect_leaks=1|"
  "checked|detect_leaks=0|detect_leaks=1|detect_leaks=0"
  "unchecked|||"
  "unchecked|detect_leaks=1||"
  "unchecked||detect_leaks=true|"
)

# Runs the probe given after the three options with them (and nothing of the caller's).
run_probe() {
  local asan=$1 lsan=$2 ubsan=$3
  shift 3
  local settings=()
  [[ -n $asan ]] && settings+=("ASAN_OPTIONS=$asan")
  [[ -n $lsan ]] && settings+=("LSAN_OPTIONS=$lsan")
  [[ -n $ubsan ]] && settings+=("UBSAN_OPTIONS=$ubsan")
  env -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS "${settings[@]}" "$@" 2>&1
}

# The hooks the filter must leave under the same arguments as run_probe's: 1 when the run
# time checks leaks, 0 when it does not.
expected_hooks() {
  local asan=$1 lsan=$2 ubsan=$3 probe=$4
  local -A current=()
  read_asan_current_values current < <(run_probe "$asan${asan:+:}help=1" "$lsan" "$ubsan" "$probe")
  case ${current[detect_leaks]-} in
    true) echo 1 ;;
    false) echo 0 ;;
    *) echo "known (help=1 showed no detect_leaks)" ;;
  esac
}

for entry in "${cases[@]}"; do
  IFS='|' read -r which asan lsan ubsan <<<"$entry"
  probe=$checked
  [[ $which == unchecked ]] && probe=$unchecked
  expected=$(expected_hooks "$asan" "$lsan" "$ubsan" "$probe")
  output=$(run_probe "$asan" "$lsan" "$ubsan" "$probe" engine-filter)
  status=$?
  found=$(sed -n 's/^allocation hooks before the probe.s: //p' <<<"$output")
  label="$(basename "$probe") ASAN_OPTIONS=$asan LSAN_OPTIONS=$lsan UBSAN_OPTIONS=$ubsan"
  if ((status != 0)) || [[ $found != "$expected" ]]; then
    printf '%s\n' "$output"
    echo "FAIL ($label): ${found:-no count} hooks, not $expected (status $status)"
    failed=1
  else
    echo "ok ($label): $found"
  fi
done
exit $failed
