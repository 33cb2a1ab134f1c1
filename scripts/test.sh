#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first the sanitizer build
# (clang-16, ASan + UBSan, build-fuzz) with the core libraries' tests and the fuzz targets
# (their seed corpora and 10 seconds of fuzzing each), then the whole suite.
# Exits non-zero on any failure; the output ends with ctest's summary.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh || exit 1
jobs=$(nproc)
status=0

echo "== core libraries under ASan + UBSan"
# The same build tree as scripts/fuzz.sh, which then finds nothing left to build.
if CC=clang-16 CXX=clang++-16 scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=Debug -DMIMBLET_FUZZ=ON; then
  # Leak checking is off: a test that ends while a coroutine still waits on a timer
  # leaves that coroutine's frame behind at exit, which LeakSanitizer reports.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-fuzz --parallel "$jobs" --output-on-failure || status=1
else
  status=1
fi

echo "== fuzz targets: seed corpora, then 10 s of fuzzing each"
scripts/fuzz.sh 10 || status=1

echo "== full build and test suite"
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
ctest --test-dir build --parallel "$jobs" --output-on-failure || status=1
exit $status
