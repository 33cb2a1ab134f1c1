#!/usr/bin/env bash
# Installs what is missing, builds the program and what it loads, and starts the app.
# Arguments are passed to the program (its launch arguments); while it runs, a second
# start hands them to the running app and ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
export CC=${CC:-clang-16} CXX=${CXX:-clang++-16}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/mimblet-ccache}
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target mimblet --parallel "$(nproc)" -- -l "$(( $(nproc) * 2 ))"
exec build/bin/mimblet "$@"
