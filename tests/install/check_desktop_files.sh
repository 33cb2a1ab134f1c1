#!/usr/bin/env bash
# Installs the desktop component (the desktop entry and the AppStream metadata) into a
# temporary prefix and checks them as the desktop's tools do:
#   check_desktop_files.sh <build dir>
set -euo pipefail
build=$1
prefix=$(mktemp -d /tmp/mimblet-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --component desktop --prefix "$prefix" >/dev/null
entry=$prefix/share/applications/mimblet.desktop
metainfo=$prefix/share/metainfo/com.veltrix.mimblet.metainfo.xml

# The launcher starts the program by its absolute path in this prefix.
exec_line=$(grep '^Exec=' "$entry")
if [[ "$exec_line" != "Exec=$prefix/bin/mimblet %U" ]]; then
  echo "wrong $exec_line (expected Exec=$prefix/bin/mimblet %U)"; exit 1
fi

# desktop-file-validate 0.26 knows the entry format up to version 1.4; SingleMainWindow
# comes from 1.5 and is its one known false alarm.
problems=$(desktop-file-validate "$entry" | grep -v 'key "SingleMainWindow"' || true)
if [[ -n "$problems" ]]; then
  echo "$problems"; exit 1
fi

appstreamcli validate --no-net "$metainfo"
