# Sourced by the scripts that run sanitized programs (scripts/test.sh, scripts/fuzz.sh):
# what AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer do on a finding.
# A variable already set is kept.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Every finding ends the program with an error. Leak checking is off for the suite: a test
# that ends while a coroutine still waits on a timer leaves that coroutine's frame behind
# at exit, which LeakSanitizer reports. The fuzz targets check for leaks (their tests set
# detect_leaks=1).
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
if [[ -x /usr/lib/llvm-16/bin/llvm-symbolizer ]]; then
  export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-16/bin/llvm-symbolizer}
fi
unset root
