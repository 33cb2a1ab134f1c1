#!/usr/bin/env bash
# Runs a sanitized program that leaks on purpose and passes only when LeakSanitizer reports
# that leak and nothing else: the program fails, and every direct leak of its report names
# the function that made the planted one (a leak of anything else, such as the web engine's
# own blocks when its filter fails, fails the test too).
# Usage: expect_leak.sh FUNCTION PROGRAM [ARGUMENT...]
set -uo pipefail
function=$1
shift
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
if ((status == 0)); then
  echo "FAIL: $(basename "$1") passed: the leak made in $function went unreported"
  exit 1
fi
if ! grep -q "ERROR: LeakSanitizer: detected memory leaks" <<<"$output"; then
  echo "FAIL: $(basename "$1") failed (status $status) without a leak report"
  exit 1
fi
# Each leak of the report is a paragraph: "Direct leak of ..." or "Indirect leak of ...",
# then its allocation stack, then a blank line. Prints the first line of each direct leak
# whose stack does not name the function, and then how many direct leaks there were.
unnamed=$(awk -v function_name="$function" '
  function close_leak() { if (direct && !named) print first; direct = 0 }
  /^(Direct|Indirect) leak of/ { close_leak(); direct = /^Direct/; named = 0; first = $0; if (direct) count++; next }
  /^[[:space:]]*$/ { close_leak(); next }
  direct && index($0, " in ") && index($0, function_name) { named = 1 }
  END { close_leak(); print count + 0 }' <<<"$output")
count=$(tail -n 1 <<<"$unnamed")
unnamed=$(sed '$d' <<<"$unnamed")
if ((count == 0)); then
  echo "FAIL: the leak report holds no direct leak"
  exit 1
fi
if [[ -n $unnamed ]]; then
  echo "FAIL: direct leaks that $function did not make were reported:"
  printf '%s\n' "$unnamed"
  exit 1
fi
echo "PASS: LeakSanitizer reported the leak made in $function and nothing else (status $status)"
