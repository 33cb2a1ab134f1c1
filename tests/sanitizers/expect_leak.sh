#!/usr/bin/env bash
# Runs a sanitized program that leaks on purpose and passes only when LeakSanitizer reports
# that leak: the program fails, and its leak report names the function that made the leak.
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
if ! grep -q "in .*$function" <<<"$output"; then
  echo "FAIL: the leak report does not name $function"
  exit 1
fi
echo "PASS: LeakSanitizer reported the leak made in $function (status $status)"
