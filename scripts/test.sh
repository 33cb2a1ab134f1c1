#!/usr/bin/env bash
# Installs what is missing, builds everything once in build-sanitize (clang-16 under
# AddressSanitizer and UndefinedBehaviorSanitizer: the program, every test program with the
# end-to-end suites, and the fuzz targets) and runs the whole suite with ctest in parallel;
# each fuzz target replays its seed corpus and then fuzzes for 10 seconds.
# The tree is a unity build: each target compiles its files in batches of eight, one
# translation unit each, so that the templates they share (Qt, coroutines, GoogleTest) are
# instantiated and compiled once per batch instead of once per file; a cold build takes
# about half the CPU time. A file's own helpers therefore take names that no other file
# of its target uses.
# The test programs carry their sanitizer options (leak checking included), so ctest needs
# no environment. Exits non-zero on any failure; the output ends with ctest's summary.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh || exit 1

scripts/build.sh build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIMBLET_SANITIZE=ON -DMIMBLET_FUZZ=ON \
  -DMIMBLET_BENCH=OFF -DCMAKE_UNITY_BUILD=ON || exit 1
ctest --test-dir build-sanitize --parallel "$(nproc)" --output-on-failure
