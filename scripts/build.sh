#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh <build-dir> [cmake options...]
# MIMBLET_TARGETS (space-separated) builds only those targets and what they need.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
# clang-16 builds everything: GCC 12 miscompiles temporaries inside co_await expressions.
export CC=${CC:-clang-16} CXX=${CXX:-clang++-16}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/mimblet-ccache}
# Share cache hits between build trees of the same checkout.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
# Depend mode: a miss compiles once (the compiler's dependency file tells the cache what was
# read), instead of first running the preprocessor over every file to look it up.
export CCACHE_DEPEND=${CCACHE_DEPEND:-1}
# What lets precompiled headers and the files that use them come from the cache.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
# The load limit keeps several builds on one machine from starving each other.
targets=()
for target in ${MIMBLET_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$dir" "${targets[@]}" --parallel "$(nproc)" -- -l "$(( $(nproc) * 2 ))"
