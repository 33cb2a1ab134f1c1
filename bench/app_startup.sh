#!/usr/bin/env bash
# Whole-program figures of the built app beside a bare Qt Quick window (bare_window, a
# few lines of QML) measured in the same run, on a private virtual display (Xvfb) with a
# fresh data folder in which the age gate and the child-mode question were answered (so
# the app idles on its main page, the character playing) and a private sound server that has an output and a silent
# microphone, as a desktop has (without one the app keeps retrying its devices and logs
# the failures). Both ways of starting are measured:
#   - software: the software scene graph (QT_QUICK_BACKEND=software);
#   - opengl:   the default, OpenGL, which without a GPU is Mesa's llvmpipe (Xvfb's GLX).
# Runs alternate (bare, app, bare, app, ...) and each figure is the median of its runs.
# Every program runs pinned to the same cores (taskset), so the CPU figures do not depend
# on how busy the rest of the machine is. For each way and program it prints:
#   - time from the process start to its window on screen (the app's splash);
#   - for the app, time to the first drawn character frame (the page waits 3000 ms after
#     its first load by design);
#   - resident memory after the idle period;
#   - the process's CPU over the idle period, in percent of one core;
# and the app's figures as ratios to the bare window's.
# Usage: bench/app_startup.sh [build-dir]
#   APP=path   the app to measure (default: <build-dir>/bin/mimblet), e.g. another build's
#   RUNS=3     measured runs of each program and way
#   IDLE=30    idle seconds measured after the window (the app: after its first frame)
#   CPUS=6,7   the cores the programs are pinned to (default: the last two)
#   MODES="software opengl"
# Needs xvfb, xdotool, pulseaudio, sqlite3 (scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[[ $build == /* ]] || build=$PWD/$build
program=${APP:-$build/bin/mimblet}
bare=$build/bin/bare_window
for p in "$program" "$bare"; do
  [[ -x $p ]] || { echo "build the programs first: cmake --build $build --target mimblet bare_window" >&2; exit 1; }
done
runs=${RUNS:-3}
idle=${IDLE:-30}
cpus=${CPUS:-$(( $(nproc) - 2 )),$(( $(nproc) - 1 ))}
modes=${MODES:-software opengl}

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
results=$work/results
: >"$results"

# A data folder whose settings say the age gate was passed and the child-mode question
# shown: the settings store's tables, and the two values in its local container (1) as
# Int32 (type 1) and Bool (type 4).
answered_first_questions() {
  mkdir -p "$1"
  sqlite3 "$1/settings.db" "
    CREATE TABLE containers(id INTEGER PRIMARY KEY, parent INTEGER REFERENCES containers(id) ON DELETE CASCADE,
                            name TEXT NOT NULL, UNIQUE(parent, name));
    CREATE TABLE setting_values(container INTEGER NOT NULL REFERENCES containers(id) ON DELETE CASCADE,
                                key TEXT NOT NULL, type INTEGER NOT NULL, value, PRIMARY KEY(container, key)) WITHOUT ROWID;
    INSERT INTO containers(id, parent, name) VALUES(1, NULL, 'Local'), (2, NULL, 'Roaming');
    INSERT INTO setting_values VALUES(1, 'ageGateResult', 1, 1), (1, 'didShowChildMode', 4, 1);"
}

# One start of `who` (app or bare) the `mode` way; `measure` adds the idle figures.
# Appends "mode who metric value" lines to the results.
start_once() {
  local mode=$1 who=$2 measure=$3
  local -a env=(PULSE_SERVER=unix:$work/pulse/native DISPLAY=$display QT_QPA_PLATFORM=xcb
                MIMBLET_DATA_DIR=$work/data XDG_RUNTIME_DIR=$work/runtime MIMBLET_LOG_LEVEL=info)
  [[ $mode == software ]] && env+=(QT_QUICK_BACKEND=software)
  local name='^Mimblet$' exe=$program
  [[ $who == bare ]] && { name='^Bare window$'; exe=$bare; }
  rm -rf "$work/data"
  answered_first_questions "$work/data"
  local start window="" ready=""
  start=$(now)
  env "${env[@]}" taskset -c "$cpus" "$exe" >/dev/null 2>&1 &
  app=$!
  for _ in $(seq 1000); do
    if [[ -z $window ]] && DISPLAY=$display xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; then
      window=$(now)
      [[ $who == bare ]] && { ready=$window; break; }
    fi
    if [[ $who == app ]] && grep -q "The first character frame is drawn" "$log" 2>/dev/null; then ready=$(now); break; fi
    sleep 0.01
  done
  [[ -n $ready && -n $window ]] || { echo "$mode $who: not ready within 10 s" >&2; exit 1; }
  if [[ $measure == yes ]]; then
    local ticks cpu0 cpu1 t0 t1 rss
    ticks=$(getconf CLK_TCK)
    cpu0=$(awk '{print $14 + $15}' "/proc/$app/stat"); t0=$(now)
    sleep "$idle"
    cpu1=$(awk '{print $14 + $15}' "/proc/$app/stat"); t1=$(now)
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$app/status")
    awk -v m="$mode" -v p="$who" -v s="$start" -v w="$window" -v r="$ready" -v c0="$cpu0" -v c1="$cpu1" \
        -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v rss="$rss" 'BEGIN {
      printf "%s %s window_ms %.0f\n", m, p, (w - s) * 1000
      if (p == "app") printf "%s %s frame_ms %.0f\n", m, p, (r - s) * 1000
      printf "%s %s rss_mb %.1f\n", m, p, rss / 1024
      printf "%s %s cpu_pct %.2f\n", m, p, (c1 - c0) / hz / (t1 - t0) * 100
    }' >>"$results"
  fi
  kill "$app"; wait "$app" 2>/dev/null || true; app=""
}

# Warm the disk cache with one start of each that is not measured.
for mode in $modes; do start_once "$mode" bare no; start_once "$mode" app no; done
for run in $(seq "$runs"); do
  for mode in $modes; do
    start_once "$mode" bare yes
    start_once "$mode" app yes
  done
  echo "run $run of $runs done" >&2
done

echo "Medians of $runs alternating runs, pinned to cores $cpus, ${idle} s idle:"
awk '
function median(key,   n, i, j, t, a) {
  n = split(values[key], a, " ")
  for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j] + 0 < a[j - 1] + 0; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
  return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
{ key = $1 " " $2 " " $3; values[key] = values[key] " " $4; if (!($1 in seen)) { seen[$1] = 1; order[++modes] = $1 } }
END {
  split("window_ms frame_ms rss_mb cpu_pct", metrics, " ")
  label["window_ms"] = "window on screen (ms)"
  label["frame_ms"] = "first character frame (ms, incl. the 3000 ms wait)"
  label["rss_mb"] = "resident memory after idle (MB)"
  label["cpu_pct"] = "CPU while idle (% of a core)"
  for (m = 1; m <= modes; m++) {
    mode = order[m]
    printf "\n%s:\n%-52s %10s %10s %8s\n", mode, "", "app", "bare", "ratio"
    for (k = 1; k <= 4; k++) {
      metric = metrics[k]
      a = (mode " app " metric) in values ? median(mode " app " metric) : ""
      b = (mode " bare " metric) in values ? median(mode " bare " metric) : ""
      if (a == "") continue
      if (b == "") printf "%-52s %10s %10s %8s\n", label[metric], a, "-", "-"
      else printf "%-52s %10s %10s %8s\n", label[metric], a, b, (b + 0 > 0 ? sprintf("%.2f", a / b) : "-")
    }
  }
}' "$results"
if [[ -n ${KEEP_RESULTS:-} ]]; then cp "$results" "$KEEP_RESULTS"; fi
