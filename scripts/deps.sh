#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Mimblet needs,
# and does nothing when all of them are present. This list is the one place that
# names them. Name real packages only: a virtual name is never "installed", so it would
# make every run install again.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config
  # clang with libFuzzer and the sanitizers' run time, the symbolizer for their reports,
  # and the linker
  clang-16 libclang-rt-16-dev llvm-16 lld-16
  # Qt 6 and coroutines
  qt6-base-dev qt6-declarative-dev qcoro-qt6-dev
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-templates
  # the app's own folder chooser where the desktop has no file-chooser portal
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  # a Wayland session runs the app natively (without it Qt falls back to XWayland)
  qt6-wayland
  # the web view and the media element (Qt Multimedia plays through GStreamer)
  qt6-webengine-dev qml6-module-qtwebengine qt6-multimedia-dev qml6-module-qtmultimedia
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # ... and its H.264 and AAC decoders, for the app's own MP4 clips
  gstreamer1.0-libav
  # libraries
  libboost-dev libsqlite3-dev libopenal-dev libpulse-dev libvpx-dev libsoundtouch-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  libcurl4-openssl-dev nlohmann-json3-dev libpugixml-dev libzip-dev zlib1g-dev libssl-dev
  libyuv-dev
  xdg-utils     # the desktop's mail composer (xdg-email)
  # the theme's condensed font
  fonts-roboto-unhinted
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  pulseaudio pulseaudio-utils espeak-ng sox ffmpeg soundstretch
  dbus-daemon   # a private session bus for the display-request tests
  xvfb xdotool  # the end-to-end test: the real program on a virtual display, driven by X input
  gdb           # ... and the stacks of an app of its that does not end
  desktop-file-utils appstream   # the installed desktop entry and metadata are validated
  sqlite3       # bench/app_startup.sh: reads the first questions' answers from the settings
)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
