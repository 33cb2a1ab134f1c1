#!/usr/bin/env bash
# Installs what is missing, builds the test programs whose code starts threads of its own
# (only those, in build-tsan: clang-16 under ThreadSanitizer) and runs each of them whole
# with ctest. Not part of scripts/test.sh: a ThreadSanitizer build is a tree of its own.
#
#   scripts/tsan.sh [program ...]   (default: runtime_tests platform_tests platform_io_tests)
#
# The threads they cover: the clock's timer thread and the pool with the coroutines handed
# between them and the UI thread (runtime_tests); the logger, the timers and task executors
# and the notifications' schedule (platform_tests); the download workers and their deadlines
# (platform_io_tests). Any race report fails its program. tests/support/TestMain.cpp says
# what is not checked inside Qt. Exits non-zero on any failure.
#
# The tests that start a program through QProcess are left out: with clang 16 the
# ThreadSanitizer run time stops on a failed internal check in the child's clone. The
# programs whose every test needs one (engine_pulse_tests with its sound server,
# appframework_tests with its crash child) therefore stay out of the default list.
set -uo pipefail
cd "$(dirname "$0")/.."

programs=("$@")
if [[ ${#programs[@]} -eq 0 ]]; then
  programs=(runtime_tests platform_tests platform_io_tests)
fi

scripts/deps.sh || exit 1
MIMBLET_TARGETS="${programs[*]}" scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIMBLET_TSAN=ON \
  -DMIMBLET_BENCH=OFF || exit 1

export GTEST_FILTER=${GTEST_FILTER:-'-TurkishLocaleTest.*:DBusToastNotifierTest.*:DisplayRequestTest.*'}
# Each program's ctest entries (its GoogleTest shards), half the machine at a time: a program
# under ThreadSanitizer takes several times its usual memory and time.
pattern=$(IFS='|'; echo "^(${programs[*]})_[0-9]+of[0-9]+$")
ctest --test-dir build-tsan -R "$pattern" --parallel "$(( ($(nproc) + 1) / 2 ))" --output-on-failure
