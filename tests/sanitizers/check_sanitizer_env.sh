#!/usr/bin/env bash
# scripts/sanitizer-env.sh must give the app run by hand the options the end-to-end fixture
# gives it (the suite's, then the app's own: TestSupport::AppAsanOptions), as the build read
# them: drawn in software, the leak check with whole stacks; with Qt's default renderer, none.
# The caller's own options come after them, so they win. Each case sources the script in an
# environment of its own.
# Usage: check_sanitizer_env.sh SCRIPT ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
#        APP_LEAK_CHECK_ASAN_OPTIONS APP_NO_LEAK_CHECK_ASAN_OPTIONS
set -uo pipefail
script=$1 asan=$2 ubsan=$3 lsan=$4 leak_check=$5 no_leak_check=$6
failed=0
# the environment given | ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS expected after sourcing
cases=(
  "QT_QUICK_BACKEND=software|$asan:$leak_check|$ubsan|$lsan"
  "|$asan:$no_leak_check|$ubsan|$lsan"
  "QT_QUICK_BACKEND=software ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=0 LSAN_OPTIONS=report_objects=1|$asan:$leak_check:detect_leaks=0|$ubsan:halt_on_error=0|$lsan:report_objects=1"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r given expected_asan expected_ubsan expected_lsan <<<"$entry"
  read -ra settings <<<"$given"
  found=$(env -i PATH="$PATH" "${settings[@]}" bash -c 'source "$1" 2>/dev/null &&
    printf "%s|%s|%s\n" "$ASAN_OPTIONS" "$UBSAN_OPTIONS" "$LSAN_OPTIONS"' bash "$script")
  if [[ $found != "$expected_asan|$expected_ubsan|$expected_lsan" ]]; then
    echo "FAIL (${given:-nothing set}): ${found:-the script failed}"
    echo "  expected $expected_asan|$expected_ubsan|$expected_lsan"
    failed=1
  else
    echo "ok (${given:-nothing set}): $found"
  fi
done
exit $failed
