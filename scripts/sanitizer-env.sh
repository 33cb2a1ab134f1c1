# What AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer do on a finding, for
# the sanitized app of build-sanitize run by hand, which carries none of these itself:
# `source scripts/sanitizer-env.sh`, then start build-sanitize/bin/mimblet. It gives the app
# what the end-to-end tests give it, from the same file (tests/sanitizer-options.sh): the
# options built into every other program, then the app's own. Options already set are kept
# after them, so they win.
# The app's own depend on how it will draw, as QT_QUICK_BACKEND says when this is sourced
# (set it before). In software (QT_QUICK_BACKEND=software, as most end-to-end suites draw) it
# checks for leaks as it ends, with whole stacks, and ends with LeakSanitizer's 23 on a leak.
# With Qt's default renderer it checks for none and takes the fast unwinder, as the suite that
# draws so: the display's OpenGL driver keeps blocks that no stack names, and with whole stacks
# it deadlocks (tests/sanitizer-options.sh). Sourced for software and run with the default
# renderer, the app may deadlock; the other way round, it goes unchecked.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tests/sanitizer-options.sh"
if [[ ${QT_QUICK_BACKEND-} == software ]]; then
  app=$mimblet_app_leak_check_asan_options
else
  app=$mimblet_app_no_leak_check_asan_options
  echo "sanitizer-env.sh: Qt's default renderer, so the app checks for no leaks (QT_QUICK_BACKEND=software before sourcing this checks them)" >&2
fi
export ASAN_OPTIONS="$mimblet_asan_options:$app${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="$mimblet_ubsan_options${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="$mimblet_lsan_options${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
if [[ -x /usr/lib/llvm-16/bin/llvm-symbolizer ]]; then
  export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-16/bin/llvm-symbolizer}
fi
unset root app "${!mimblet_@}"
