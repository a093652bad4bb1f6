#!/bin/sh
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
data=$(mktemp -d "${TMPDIR:-/tmp}/vamel-editor-idle-XXXXXX")
fifo="$data/displayfd"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
app=""
trap '[ -n "$app" ] && kill "$app" 2>/dev/null; kill "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -rf "$data"' EXIT INT TERM
read -r number <"$fifo"
export DISPLAY=":$number"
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
  mkdir -p "$data/home"
  HOME="$data/home" "$standalone" >/dev/null 2>&1 &
  app=$!
  sleep 5
  a0=$(ticks "$app"); x0=$(ticks "$xvfb")
  sleep "$seconds"
  a1=$(ticks "$app"); x1=$(ticks "$xvfb")
  hz=$(getconf CLK_TCK)
  awk -v a="$((a1 - a0))" -v x="$((x1 - x0))" -v hz="$hz" -v s="$seconds" 'BEGIN {
    printf "Standalone at rest for %d s: process %.2f %% of a core, display server %.2f %%\n",
      s, 100 * a / hz / s, 100 * x / hz / s }'
fi
