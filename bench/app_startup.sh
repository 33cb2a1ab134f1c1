#!/usr/bin/env bash
# Whole-program figures of the built app beside a bare Qt Quick window (bare_window, a few
# lines of QML), started in turn (bare, app, bare, app, ...) so that both see the same
# machine. Every start is a real first start of its own:
#   - its own X display (Xvfb) and its own sound server (PulseAudio with an output and a
#     silent microphone, as a desktop has), started for it and ended after it, so the
#     CPU that the display and sound servers spend for the program can be counted;
#   - empty HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and data folder, and an XDG_CACHE_HOME
#     that is empty for a cold start (QML's compiled markup and Mesa's shaders made anew)
#     or the one the same program's previous start of the same way filled, for a warm one;
#   - the app's first-start questions (the age gate, then the child-mode question) are
#     answered through the window with the pointer, as a user does, before the idle period.
# Both ways of drawing are measured:
#   - software: the software scene graph (QT_QUICK_BACKEND=software);
#   - opengl:   the default, OpenGL, which without a GPU is Mesa's llvmpipe (Xvfb's GLX).
# For each way, cache state and program it prints the median and the range (min-max) of:
#   - time from the start to the window's map event (window_map_time selects the root
#     window's map events before it starts the program; nothing polls);
#   - for the app, time to its first drawn character frame (the page waits 3000 ms
#     after its first load by design);
#   - resident memory after the idle period (after the questions for the app);
#   - CPU over the idle period in percent of one core: the program's own, and the
#     program's with its display and sound servers' (the figure that counts: the sound
#     server mixes the app's streams, the display server composes its frames);
#   - the machine's load (the 1-minute figure of /proc/loadavg) when each start began:
#     the programs are not pinned, and a busy machine shows in the CPU figures, so read
#     them beside the load.
# and the app's medians as ratios to the bare window's.
# Usage: bench/app_startup.sh [build-dir]
#   APP=path   the app to measure (default: <build-dir>/bin/mimblet), e.g. another build's
#   RUNS=5     measured starts of each program, way and cache state
#   IDLE=30    idle seconds measured (the app: after the questions were answered)
#   MODES="software opengl"   CACHES="cold warm"
#   CPUS=list  pin the programs to these cores (taskset; default: not pinned)
#   KEEP_RESULTS=file   keep the raw figures, one "way cache program metric value" a line
#   SHOTS=dir  keep a screenshot of each app start after the questions (to check them)
# Needs xvfb, xdotool, pulseaudio, ffmpeg, sqlite3 (scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[[ $build == /* ]] || build=$PWD/$build
program=${APP:-$build/bin/mimblet}
bare=$build/bin/bare_window
launcher=$build/bin/window_map_time
for p in "$program" "$bare" "$launcher"; do
  [[ -x $p ]] || { echo "build the programs first: cmake --build $build --target mimblet bare_window window_map_time" >&2; exit 1; }
done
runs=${RUNS:-5}
idle=${IDLE:-30}
modes=${MODES:-software opengl}
caches=${CACHES:-cold warm}
pin=()
[[ -n ${CPUS:-} ]] && pin=(taskset -c "$CPUS")

work=$(mktemp -d)
pulse="" xvfb="" launched="" display=""
stop_servers() {
  [[ -n $launched ]] && kill "$launched" 2>/dev/null && wait "$launched" 2>/dev/null || true
  [[ -n $pulse ]] && kill "$pulse" 2>/dev/null && wait "$pulse" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
  launched="" pulse="" xvfb=""
}
cleanup() { stop_servers; rm -rf "$work"; }
trap cleanup EXIT
results=$work/results
: >"$results"

now() { date +%s.%N; }
load1() { cut -d' ' -f1 /proc/loadavg; }
# utime + stime of a process, in clock ticks.
ticks_of() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
wait_for() {   # wait_for <tries of 50 ms> <command...>
  local tries=$1; shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.05; done
  return 1
}

# A display and a sound server of their own for one start, under folder $1.
start_servers() {
  local dir=$1
  mkdir -p "$dir/pulse/home" "$dir/pulse/runtime"
  cat >"$dir/pulse/daemon.pa" <<EOF
load-module module-null-sink sink_name=speakers
load-module module-null-source source_name=microphone
set-default-sink speakers
set-default-source microphone
load-module module-native-protocol-unix socket=$dir/pulse/native auth-anonymous=1
EOF
  HOME=$dir/pulse/home XDG_CONFIG_HOME=$dir/pulse/home XDG_RUNTIME_DIR=$dir/pulse/runtime \
    PULSE_RUNTIME_PATH=$dir/pulse/runtime PULSE_STATE_PATH=$dir/pulse/state DBUS_SESSION_BUS_ADDRESS=disabled: \
    pulseaudio --daemonize=no -n --file="$dir/pulse/daemon.pa" --exit-idle-time=-1 --use-pid-file=no \
    --system=false --disallow-exit=yes --realtime=no --high-priority=no >/dev/null 2>&1 &
  pulse=$!
  wait_for 200 test -S "$dir/pulse/native" || { echo "the sound server did not start" >&2; exit 1; }
  display=""
  for n in $(seq 150 199); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    wait_for 200 test -e "/tmp/.X11-unix/X$n" || true
    if kill -0 "$xvfb" 2>/dev/null; then display=":$n"; break; fi
  done
  [[ -n $display ]] || { echo "no free display for Xvfb" >&2; exit 1; }
}

# The pointer to window point (x, y), a press and a release.
click() { DISPLAY=$display xdotool mousemove "$1" "$2" click 1 >/dev/null 2>&1; }
# "r g b" of the display's pixel at (x, y).
pixel() {
  ffmpeg -nostdin -loglevel quiet -f x11grab -video_size 1x1 -i "$display+$1,$2" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 - 2>/dev/null | od -An -tu1 | xargs
}
# Whether the pixel at (x, y) is within 12 of colour "r g b" in each channel.
pixel_is() {
  local -a got want=($3)
  read -ra got <<<"$(pixel "$1" "$2")"
  (( ${#got[@]} == 3 )) || return 1
  for i in 0 1 2; do (( got[i] - want[i] <= 12 && want[i] - got[i] <= 12 )) || return 1; done
}
# A setting of the app's settings store, once written.
setting() { sqlite3 "$1/settings.db" "SELECT value FROM setting_values WHERE key = '$2'" 2>/dev/null; }

# Answers the app's first-start questions as a user does (the window is 480 x 720 at the
# top-left corner of a display without a window manager): on the age gate the arrow under
# the year column moves the chosen row from the "---" row to the first year old enough,
# then OK; on the child-mode question, No (Yes would show a notice first). Each step
# waits for its screen (a pixel of its button's colour) and for its answer in the
# settings store.
answer_first_questions() {
  local data=$1
  wait_for 300 pixel_is $AGE_GATE_SHOWN "$BUTTON_GREEN" || { echo "app: no age gate" >&2; return 1; }
  sleep 1   # the pop-up's entrance and the column's set-up
  click $AGE_GATE_DOWN
  sleep 0.6   # the column comes to rest on a row
  answer ageGateResult $AGE_GATE_OK || { echo "app: the age gate took no answer" >&2; return 1; }
  wait_for 300 pixel_is $CHILD_MODE_SHOWN "$BUTTON_GREEN" || { echo "app: no child-mode question" >&2; return 1; }
  sleep 1
  answer didShowChildMode $CHILD_MODE_ANSWER || { echo "app: the child-mode question took no answer" >&2; return 1; }
}
# Clicks (x, y) until setting $1 is stored, as a user presses again a button that did not
# take the first press (a pop-up still coming in); at most five presses a second apart.
answer() {
  for _ in 1 2 3 4 5; do
    click "$2" "$3"
    wait_for 20 test -n "$(setting "$data" "$1")" && return 0
  done
  return 1
}
# Where the buttons are, and a point of each screen's green button beside its label.
AGE_GATE_DOWN="240 446" AGE_GATE_OK="240 538" AGE_GATE_SHOWN="170 530"
CHILD_MODE_ANSWER="343 540" CHILD_MODE_SHOWN="343 530" BUTTON_GREEN="101 193 105"

# One start of `who` (app or bare) the `mode` way with `cache` caches; appends
# "mode cache who metric value" lines to the results.
start_once() {
  local mode=$1 cache=$2 who=$3 run=$4
  local dir=$work/start
  rm -rf "$dir"; mkdir -p "$dir/home" "$dir/config" "$dir/data" "$dir/appdata" "$dir/runtime"
  chmod 700 "$dir/runtime"
  local cachedir=$work/cache-$mode-$who
  [[ $cache == cold ]] && rm -rf "$cachedir"
  mkdir -p "$cachedir"
  start_servers "$dir"
  local -a env=(HOME=$dir/home XDG_CONFIG_HOME=$dir/config XDG_DATA_HOME=$dir/data XDG_CACHE_HOME=$cachedir
                XDG_RUNTIME_DIR=$dir/runtime MIMBLET_DATA_DIR=$dir/appdata MIMBLET_LOG_LEVEL=info
                PULSE_SERVER=unix:$dir/pulse/native DISPLAY=$display QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled:)
  [[ $mode == software ]] && env+=(QT_QUICK_BACKEND=software)
  local exe=$program
  [[ $who == bare ]] && exe=$bare
  local load start out=$dir/launch
  load=$(load1)
  start=$(now)
  env "${env[@]}" "$launcher" "${pin[@]}" "$exe" >"$out" 2>/dev/null &
  launched=$!
  wait_for 600 grep -q '^map_ms' "$out" || { echo "$mode $who: no map event" >&2; exit 1; }
  local pid map_ms
  pid=$(awk '$1 == "pid" {print $2}' "$out")
  map_ms=$(awk '$1 == "map_ms" {print $2}' "$out")
  [[ $map_ms != none ]] || { echo "$mode $who: no window within 30 s" >&2; exit 1; }
  local frame_ms=""
  if [[ $who == app ]]; then
    local log=$dir/appdata/LocalState/VxNativeLog.txt
    wait_for 400 grep -q "The first character frame is drawn" "$log" || { echo "$mode app: no character frame" >&2; exit 1; }
    frame_ms=$(awk -v s="$start" -v n="$(now)" 'BEGIN {printf "%.0f", (n - s) * 1000}')
    answer_first_questions "$dir/appdata" || exit 1
    if [[ -n ${SHOTS:-} ]]; then
      mkdir -p "$SHOTS"
      ffmpeg -nostdin -loglevel quiet -y -f x11grab -video_size 480x720 -i "$display+0,0" -frames:v 1 \
        "$SHOTS/$mode-$cache-$run.png" || true
    fi
  fi
  sleep 2   # what the last step started (a pop-up's exit) settles before the idle period
  local hz t0 t1 a0 a1 p0 p1 x0 x1 rss
  hz=$(getconf CLK_TCK)
  a0=$(ticks_of "$pid"); p0=$(ticks_of "$pulse"); x0=$(ticks_of "$xvfb"); t0=$(now)
  sleep "$idle"
  a1=$(ticks_of "$pid"); p1=$(ticks_of "$pulse"); x1=$(ticks_of "$xvfb"); t1=$(now)
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  awk -v m="$mode" -v c="$cache" -v p="$who" -v map="$map_ms" -v f="$frame_ms" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
      -v a="$((a1 - a0))" -v s="$((p1 - p0))" -v x="$((x1 - x0))" -v rss="$rss" -v load="$load" 'BEGIN {
    k = m " " c " " p
    printf "%s map_ms %.0f\n", k, map
    if (f != "") printf "%s frame_ms %.0f\n", k, f
    printf "%s rss_mb %.1f\n", k, rss / 1024
    printf "%s cpu_pct %.2f\n", k, a / hz / (t1 - t0) * 100
    printf "%s cpu_servers_pct %.2f\n", k, (a + s + x) / hz / (t1 - t0) * 100
    printf "%s load %.2f\n", k, load
  }' >>"$results"
  stop_servers
}

for run in $(seq "$runs"); do
  for mode in $modes; do
    for cache in $caches; do
      start_once "$mode" "$cache" bare "$run"
      start_once "$mode" "$cache" app "$run"
    done
  done
  echo "run $run of $runs done (load $(load1))" >&2
done

echo "Medians [min-max] of $runs alternating starts each, ${idle} s idle, $(nproc) cores, ${CPUS:+pinned to $CPUS, }not a quiet machine unless the load says so:"
awk '
function sorted(key, a,   n, i, j, t) {
  n = split(values[key], a, " ")
  for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j] + 0 < a[j - 1] + 0; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
  return n
}
function median(key,   n, a) { n = sorted(key, a); return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
function cell(key,   n, a) {
  if (!(key in values)) return "-"
  n = sorted(key, a)
  return sprintf("%s [%s-%s]", median(key), a[1], a[n])
}
{ key = $1 " " $2 " " $3 " " $4; values[key] = values[key] " " $5
  group = $1 " " $2; if (!(group in seen)) { seen[group] = 1; order[++groups] = group } }
END {
  split("map_ms frame_ms rss_mb cpu_pct cpu_servers_pct load", metrics, " ")
  label["map_ms"] = "window mapped (ms)"
  label["frame_ms"] = "first character frame (ms, incl. the 3000 ms wait)"
  label["rss_mb"] = "resident memory after idle (MB)"
  label["cpu_pct"] = "CPU while idle, the program alone (% of a core)"
  label["cpu_servers_pct"] = "CPU while idle, with its X and sound servers (%)"
  label["load"] = "machine load at the start (1 min)"
  for (g = 1; g <= groups; g++) {
    group = order[g]
    printf "\n%s caches:\n%-50s %22s %22s %7s\n", group, "", "app", "bare", "ratio"
    for (k = 1; k <= 6; k++) {
      metric = metrics[k]
      a = group " app " metric; b = group " bare " metric
      if (!(a in values)) continue
      ratio = "-"
      if (metric != "load" && (b in values) && median(b) + 0 > 0) ratio = sprintf("%.2f", median(a) / median(b))
      printf "%-50s %22s %22s %7s\n", label[metric], cell(a), cell(b), ratio
    }
  }
}' "$results"
if [[ -n ${KEEP_RESULTS:-} ]]; then cp "$results" "$KEEP_RESULTS"; fi
