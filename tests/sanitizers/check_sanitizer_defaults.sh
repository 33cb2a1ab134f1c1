#!/usr/bin/env bash
# Reads the sanitizer defaults that each sanitized program carries and fails when one lacks
# any option of the suite's: AddressSanitizer's as its run time takes them (help=1 prints
# every option's value as the program starts), UndefinedBehaviorSanitizer's and
# LeakSanitizer's from the functions their run time reads them from (printed by the probe,
# preloaded, which also ends the program before its main). The user's own options are kept
# out of the programs' environment. Lists each program it checked.
# Usage: check_sanitizer_defaults.sh PROBE ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS PROGRAM...
set -uo pipefail
probe=$1 asan=$2 ubsan=$3 lsan=$4
shift 4

IFS=: read -ra asan_options <<<"$asan"
echo "Looking for AddressSanitizer's $asan, UndefinedBehaviorSanitizer's $ubsan, LeakSanitizer's $lsan"
lacking=0
for program in "$@"; do
  name=$(basename "$program")
  output=$(timeout 60 env -u UBSAN_OPTIONS -u LSAN_OPTIONS ASAN_OPTIONS=help=1 LD_PRELOAD="$probe" "$program" 2>&1)
  # help=1 prints each option as a line "<tab>name" followed by its description, which ends
  # in "(Current Value: value)".
  declare -A current=()
  option=
  while IFS= read -r line; do
    if [[ $line =~ ^$'\t'([a-z0-9_]+)$ ]]; then
      option=${BASH_REMATCH[1]}
    elif [[ -n $option && $line =~ \(Current\ Value:\ (.*)\)$ ]]; then
      current[$option]=${BASH_REMATCH[1]}
      option=
    fi
  done <<<"$output"
  problems=()
  for setting in "${asan_options[@]}"; do
    option=${setting%%=*} expected=${setting#*=}
    case $expected in 1) expected=true ;; 0) expected=false ;; esac
    if [[ ${current[$option]-} != "$expected" ]]; then
      problems+=("$option is ${current[$option]-not shown}, not $expected")
    fi
  done
  for sanitizer in UndefinedBehaviorSanitizer LeakSanitizer; do
    expected=$ubsan
    [[ $sanitizer == LeakSanitizer ]] && expected=$lsan
    found=$(sed -n "s/^$sanitizer defaults: //p" <<<"$output")
    if [[ $found != "$expected" ]]; then
      problems+=("$sanitizer defaults are \"$found\", not \"$expected\"")
    fi
  done
  if ((${#problems[@]})); then
    for problem in "${problems[@]}"; do
      echo "MISSING $name: $problem"
    done
    lacking=$((lacking + 1))
  else
    echo "ok $name"
  fi
  unset current
done
echo "$# programs checked, $lacking without the suite's sanitizer defaults"
((lacking == 0))
