#!/usr/bin/env bash
# Reads the sanitizer defaults that each sanitized program carries and fails unless exactly
# the programs expected to lack them do: a program "with" them must carry every option of
# the suite's and its own extra AddressSanitizer options; one "without" them must carry none
# (no UndefinedBehaviorSanitizer or LeakSanitizer defaults, and not the suite's
# AddressSanitizer options). AddressSanitizer's options are read as its run time takes them
# (help=1 prints every option's value as the program starts), UndefinedBehaviorSanitizer's
# and LeakSanitizer's from the functions their run time reads them from (printed by the
# probe, preloaded, which also ends the program before its main, with 0). Every program
# must print them, whichever side it is on: one that ends any other way (a crash, a non-zero
# exit) or leaves any of them out fails, since what it lacks cannot be told from what it did
# not print. The user's own options are kept out of the programs' environment. Lists each
# program it checked.
# Usage: check_sanitizer_defaults.sh PROBE ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS PROGRAM...
# where each PROGRAM is "with|<path>|<extra ASan options, each after a colon>" or
# "without|<path>".
set -uo pipefail
source "$(dirname "$0")/asan_current_values.sh"
probe=$1 asan=$2 ubsan=$3 lsan=$4
shift 4

# Runs `program` with the probe preloaded and AddressSanitizer's help=1.
run_with_probe() {
  timeout 60 env -u UBSAN_OPTIONS -u LSAN_OPTIONS ASAN_OPTIONS=help=1 LD_PRELOAD="$probe" "$1" 2>&1
}

# What keeps a run of run_with_probe (its output and exit status) from showing the options the
# program runs with, one line each: an end other than the probe's (status 0), or a part of
# the options not printed.
run_failures() {
  local output=$1 status=$2
  if ((status == 124)); then
    echo "did not end within 60 s"
  elif ((status > 128)); then
    echo "ended by SIG$(kill -l $((status - 128)) 2>/dev/null || echo $((status - 128))) before the probe ended it"
  elif ((status != 0)); then
    echo "ended with status $status before the probe ended it"
  fi
  local -A current=()
  read_asan_current_values current <<<"$output"
  ((${#current[@]})) || echo "printed no AddressSanitizer options"
  local sanitizer
  for sanitizer in UndefinedBehaviorSanitizer LeakSanitizer; do
    grep -q "^$sanitizer defaults: " <<<"$output" || echo "printed no $sanitizer defaults"
  done
}

# The ASan options in the output of run_with_probe that differ from `settings` (name=value,
# colon separated, a later one winning), one "name is current, not expected" line each.
asan_differences() {
  local output=$1 settings=$2 line option expected
  local -A current=() wanted=()
  read_asan_current_values current <<<"$output"
  local -a items
  IFS=: read -ra items <<<"$settings"
  for line in "${items[@]}"; do
    [[ -n $line ]] || continue
    expected=${line#*=}
    case $expected in 1) expected=true ;; 0) expected=false ;; esac
    wanted[${line%%=*}]=$expected
  done
  for option in "${!wanted[@]}"; do
    if [[ ${current[$option]-} != "${wanted[$option]}" ]]; then
      echo "$option is ${current[$option]-not shown}, not ${wanted[$option]}"
    fi
  done
  # The probe's own lines, for the caller.
  grep -E '^(UndefinedBehaviorSanitizer|LeakSanitizer) defaults: ' <<<"$output" | sed 's/^/probe: /'
}

echo "Looking for AddressSanitizer's $asan, UndefinedBehaviorSanitizer's $ubsan, LeakSanitizer's $lsan"
wrong=0
for entry in "$@"; do
  IFS='|' read -r expectation program extras <<<"$entry"
  name=$(basename "$program")
  output=$(run_with_probe "$program")
  failures=$(run_failures "$output" $?)
  if [[ -n $failures ]]; then
    sed "s/^/FAILED $name: /" <<<"$failures"
    wrong=$((wrong + 1))
    continue
  fi
  report=$(asan_differences "$output" "$asan$extras")
  asan_problems=$(grep -v '^probe: ' <<<"$report")
  problems=()
  [[ -n $asan_problems ]] && mapfile -t problems <<<"$asan_problems"
  carried=()
  for sanitizer in UndefinedBehaviorSanitizer LeakSanitizer; do
    expected=$ubsan
    [[ $sanitizer == LeakSanitizer ]] && expected=$lsan
    found=$(sed -n "s/^probe: $sanitizer defaults: //p" <<<"$report")
    if [[ $found != "$expected" ]]; then
      problems+=("$sanitizer defaults are \"$found\", not \"$expected\"")
    fi
    [[ -n $found ]] && carried+=("$sanitizer defaults \"$found\"")
  done
  if [[ $expectation == with ]]; then
    faults=("${problems[@]/#/MISSING $name: }")
    fine="carries the suite's defaults${extras:+ and ${extras#:}}"
  else
    # Opted out: none of the three, so at least one of the suite's ASan options is not in effect.
    [[ -z $asan_problems ]] && carried+=("the suite's AddressSanitizer options")
    faults=("${carried[@]/#/CARRIED $name: opted out, yet it carries }")
    fine="opted out, carries none of the suite's defaults"
  fi
  if ((${#faults[@]})); then
    printf '%s\n' "${faults[@]}"
    wrong=$((wrong + 1))
  else
    echo "ok $name: $fine"
  fi
done
echo "$# programs checked, $wrong not as they should be"
((wrong == 0))
