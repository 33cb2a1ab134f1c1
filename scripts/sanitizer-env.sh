# What AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer do on a finding, for
# the sanitized program of build-sanitize that does not carry these defaults itself: the
# app run by hand (the end-to-end tests give it the same). The test programs, the programs
# they start and the fuzz targets carry the same options (mimblet_sanitizer_defaults in
# cmake/MimbletTargets.cmake, from MIMBLET_*SAN_OPTIONS in CMakeLists.txt) and need nothing
# from here; scripts/fuzz.sh sources it for the symbolizer. Options already set are kept
# after the defaults, so they win.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Every finding ends the program with an error, leaks included; tests/lsan.supp holds the
# leaks of Qt's own libraries. intercept_tls_get_addr=0: see CMakeLists.txt.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
if [[ -x /usr/lib/llvm-16/bin/llvm-symbolizer ]]; then
  export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-16/bin/llvm-symbolizer}
fi
unset root
