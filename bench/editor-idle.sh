#!/usr/bin/env bash
# Measures the open editor's CPU cost under a private Xvfb display, at rest and with moving meters,
# checks that what reaches the display equals a full repaint while the meters move, and measures
# the Standalone at rest (no audio device) when the build has it:
# bench/editor-idle.sh [BUILD_DIR] [SECONDS] [FRAMES_DIR]
# (defaults build/release, 20, and BUILD_DIR/editor-frames).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
seconds=${2:-20}
frames=${3:-$build/editor-frames}

cmake --build "$build" --target vamel-editor-idle
# The tests' private display (xvfb, DISPLAY), HOME (home) and a JACK server name that no one runs, so the
# Standalone joins no server of the user's; its cleanup at exit stops Xvfb and the Standalone (app_pid) and
# removes the folder.
source "$root/tests/xvfb_session.sh"
trap 'exit 1' INT TERM
export HOME="$home"
data="$home/data"
mkdir -p "$data/appdata"
cp "$build/data/appdata/Assets.rma" "$data/appdata/"
export VAMEL_DATA_DIR="$data"

tool="$build/bench/vamel-editor-idle"
"$tool" --seconds "$seconds" --xvfb-pid "$xvfb"
"$tool" --seconds "$seconds" --xvfb-pid "$xvfb" --signal
"$tool" --seconds "$seconds" --xvfb-pid "$xvfb" --bare
"$tool" --seconds "$seconds" --xvfb-pid "$xvfb" --window
"$tool" --frames "$frames"

# User plus system clock ticks of a process.
ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
standalone="$build/Vamel_artefacts/Release/Standalone/Vamel"
if [ -x "$standalone" ]; then
  "$standalone" >/dev/null 2>&1 &
  app_pid=$!
  sleep 5
  a0=$(ticks "$app_pid"); x0=$(ticks "$xvfb")
  sleep "$seconds"
  a1=$(ticks "$app_pid"); x1=$(ticks "$xvfb")
  hz=$(getconf CLK_TCK)
  awk -v a="$((a1 - a0))" -v x="$((x1 - x0))" -v hz="$hz" -v s="$seconds" 'BEGIN {
    printf "Standalone at rest for %d s: process %.2f %% of a core, display server %.2f %%\n",
      s, 100 * a / hz / s, 100 * x / hz / s }'
fi
