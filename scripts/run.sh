#!/usr/bin/env bash
# Installs what is missing, builds, and starts the app.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [[ ! -x build/bin/mimblet ]]; then
  echo "The app itself is not built yet: only the libraries and their tests exist so far." >&2
  exit 1
fi
exec build/bin/mimblet "$@"
