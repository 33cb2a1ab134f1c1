#!/usr/bin/env bash
# Installs what is missing, builds the test programs whose code starts threads of its own
# (only those, in build-tsan: clang-16 under ThreadSanitizer) and runs each of them whole
# with ctest. Not part of scripts/test.sh: a ThreadSanitizer build is a tree of its own.
#
#   scripts/tsan.sh [program ...]   (default: the list below)
#
# The threads they cover: the clock's timer thread and the pool with the coroutines handed
# between them and the UI thread (runtime_tests); the logger, the timers and task executors
# and the notifications' schedule (platform_tests); the download workers and their deadlines
# (platform_io_tests); the sound output's service thread with OpenAL's mixer, on the null
# backend (engine_tests) and into a private PulseAudio daemon, where the output rests and
# resumes and the daemon goes away and comes back (engine_pulse_tests); the microphone's
# capture thread (vocapt_tests); the voice road, on the null backend and through the daemon
# (voice_tests, voice_pulse_tests); the recorder's encoding on the pool and its frame-drawing threads
# (recording_tests) and a clip's whole road, capture, output and recorder at once
# (recording_pulse_tests); the network services and the add-on image downloads against the
# fake back end's server thread (network_tests, economy_tests), the ads (ads_tests); the
# web view's engine (media_tests); the game's controls touched from other threads
# (game_tests); the app's run state pushed from two threads at once, the crash report and
# its watchdog thread (appframework_tests, with a crash child). Any race report fails its
# program. The tests that start programs run too. tests/support/SanitizerOptions.cpp holds
# the options (what is not checked inside Qt), the two client libraries suppressed
# (PulseAudio, OpenAL), and how the children that QProcess starts get past clang 16's clone
# interceptor. Exits non-zero on any failure.
#
# Any other test program runs the same way by name.
set -uo pipefail
cd "$(dirname "$0")/.."

programs=("$@")
if [[ ${#programs[@]} -eq 0 ]]; then
  programs=(runtime_tests platform_tests platform_io_tests engine_tests engine_pulse_tests vocapt_tests voice_tests
            voice_pulse_tests recording_tests recording_pulse_tests network_tests economy_tests ads_tests media_tests
            game_tests appframework_tests)
fi

scripts/deps.sh || exit 1
MIMBLET_TARGETS="${programs[*]}" scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIMBLET_TSAN=ON \
  -DMIMBLET_BENCH=OFF || exit 1

# Each program's ctest entries (its GoogleTest shards), half the machine at a time: a program
# under ThreadSanitizer takes several times its usual memory and time.
pattern=$(IFS='|'; echo "^(${programs[*]})_[0-9]+of[0-9]+$")
ctest --test-dir build-tsan -R "$pattern" --parallel "$(( ($(nproc) + 1) / 2 ))" --output-on-failure
