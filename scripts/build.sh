#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh <build-dir> [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
# clang-16 builds everything: GCC 12 miscompiles temporaries inside co_await expressions.
export CC=${CC:-clang-16} CXX=${CXX:-clang++-16}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/mimblet-ccache}
# Share cache hits between build trees of the same checkout.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
# The load limit keeps several builds on one machine from starving each other.
cmake --build "$dir" --parallel "$(nproc)" -- -l "$(( $(nproc) * 2 ))"
