#!/usr/bin/env bash
# Whole-program figures of the built app on a private virtual display (Xvfb, software
# rendering) with a fresh data folder and a private sound server that has an output and a
# silent microphone, as a desktop has (without one the app keeps retrying its devices and
# logs the failures). The software scene graph draws nothing through
# OpenGL, so Qt's X11 plugin is told to offer no GLX: otherwise the OpenGL context that
# Qt WebEngine (linked for the web view) makes as the application starts loads Mesa's
# software driver (LLVM, about 50 MB resident, and one thread per core), which on a
# desktop is its GPU's driver. It prints:
#   - time from the process start to its window on screen (the splash) and to the first
#     drawn character frame (the page waits 3000 ms after its first load by design);
#   - resident memory after 30 s of idling;
#   - the process's CPU over those 30 s, in percent of one core.
# Usage: bench/app_startup.sh [build-dir]   (needs xvfb, xdotool, pulseaudio: scripts/deps.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$PWD/$build/bin/mimblet
[[ -x $program ]] || { echo "build the program first: cmake --build $build --target mimblet" >&2; exit 1; }

work=$(mktemp -d)
display=""
cleanup() {
  [[ -n ${app:-} ]] && kill "$app" 2>/dev/null || true
  [[ -n ${pulse:-} ]] && kill "$pulse" 2>/dev/null || true
  [[ -n ${xvfb:-} ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/pulse/home" "$work/pulse/runtime"
cat >"$work/pulse/daemon.pa" <<EOF
load-module module-null-sink sink_name=speakers
load-module module-null-source source_name=microphone
set-default-sink speakers
set-default-source microphone
load-module module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1
EOF
HOME=$work/pulse/home XDG_CONFIG_HOME=$work/pulse/home XDG_RUNTIME_DIR=$work/pulse/runtime \
  PULSE_RUNTIME_PATH=$work/pulse/runtime PULSE_STATE_PATH=$work/pulse/state DBUS_SESSION_BUS_ADDRESS=disabled: \
  pulseaudio --daemonize=no -n --file="$work/pulse/daemon.pa" --exit-idle-time=-1 --use-pid-file=no \
  --system=false --disallow-exit=yes --realtime=no --high-priority=no >/dev/null 2>&1 &
pulse=$!
for _ in $(seq 100); do [[ -S $work/pulse/native ]] && break; sleep 0.05; done
[[ -S $work/pulse/native ]] || { echo "the sound server did not start" >&2; exit 1; }

for n in $(seq 150 199); do
  [[ -e /tmp/.X11-unix/X$n ]] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.05; done
  if kill -0 "$xvfb" 2>/dev/null; then display=":$n"; break; fi
done
[[ -n $display ]] || { echo "no free display for Xvfb" >&2; exit 1; }

log=$work/data/LocalState/VxNativeLog.txt
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
now() { date +%s.%N; }
# Warm the disk cache with one start that is not measured.
for run in warm measured; do
  rm -rf "$work/data"
  start=$(now)
  PULSE_SERVER=unix:$work/pulse/native DISPLAY=$display QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software QT_XCB_GL_INTEGRATION=none MIMBLET_DATA_DIR=$work/data \
    XDG_RUNTIME_DIR=$work/runtime MIMBLET_LOG_LEVEL=info "$program" >/dev/null 2>&1 &
  app=$!
  window=""
  frame=""
  for _ in $(seq 400); do
    if [[ -z $window ]] && DISPLAY=$display xdotool search --onlyvisible --name '^Mimblet$' >/dev/null 2>&1; then
      window=$(now)
    fi
    if grep -q "The first character frame is drawn" "$log" 2>/dev/null; then frame=$(now); break; fi
    sleep 0.025
  done
  [[ -n $frame ]] || { echo "no character frame within 10 s" >&2; exit 1; }
  if [[ $run == warm ]]; then kill "$app"; wait "$app" 2>/dev/null || true; app=""; fi
done

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$app/stat"; }
cpu0=$(cpu); t0=$(now)
sleep 30
cpu1=$(cpu); t1=$(now)
rss=$(awk '/VmRSS/ {print $2}' "/proc/$app/status")

awk -v s="$start" -v w="$window" -v f="$frame" -v c0="$cpu0" -v c1="$cpu1" -v t0="$t0" -v t1="$t1" \
    -v hz="$ticks" -v rss="$rss" 'BEGIN {
  printf "window on screen (splash):      %6.0f ms\n", (w - s) * 1000
  printf "first character frame:          %6.0f ms  (includes the page'"'"'s 3000 ms first-load wait)\n", (f - s) * 1000
  printf "resident memory after 30 s:     %6.1f MB\n", rss / 1024
  printf "CPU while idle over 30 s:       %6.2f %% of a core\n", (c1 - c0) / hz / (t1 - t0) * 100
}'
