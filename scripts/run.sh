#!/usr/bin/env bash
# Installs what is missing, builds the program and what it loads, and starts the app.
# Arguments are passed to the program (its launch arguments); while it runs, a second
# start hands them to the running app and ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
MIMBLET_TARGETS=mimblet scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec build/bin/mimblet "$@"
