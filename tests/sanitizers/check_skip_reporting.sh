#!/usr/bin/env bash
# Runs the skip probe's ctest entry (registered as every test program's) with ctest itself:
# a run whose every test skipped must show as skipped, and one that skipped every test and
# then failed as it ended (a leak found at exit) must fail.
# Usage: check_skip_reporting.sh CTEST PROBE_BUILD_FOLDER
set -uo pipefail
ctest=$1 folder=$2
failed=0

output=$(MIMBLET_SKIP_PROBE=skip "$ctest" --test-dir "$folder" --output-on-failure 2>&1)
status=$?
printf '%s\n' "$output"
if ((status != 0)) || ! grep -q "0 tests failed out of 1" <<<"$output" || ! grep -q "(Skipped)" <<<"$output"; then
  echo "FAIL: an all-skipped run was not reported as skipped (ctest status $status)"
  failed=1
fi

# The leak ends the program with SIGABRT under the suite's options, and with an exit
# status when a user turns abort_on_error off.
for abort in 1 0; do
  output=$(MIMBLET_SKIP_PROBE=skip-then-leak ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}abort_on_error=$abort \
    "$ctest" --test-dir "$folder" --output-on-failure 2>&1)
  status=$?
  printf '%s\n' "$output"
  if ((status == 0)) || ! grep -q "1 tests failed out of 1" <<<"$output"; then
    echo "FAIL: an all-skipped run that leaked (abort_on_error=$abort) was not reported as failed (ctest status $status)"
    failed=1
  fi
done

((failed == 0)) && echo "PASS: skipped as skipped, a failure after the skips as failed"
exit $failed
