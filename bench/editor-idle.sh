#!/bin/sh
# Measures the open editor's CPU cost under a private Xvfb display, at rest and with moving meters,
# and checks that what reaches the display equals a full repaint while the meters move:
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
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$data"' EXIT INT TERM
read -r number <"$fifo"
export DISPLAY=":$number"
mkdir -p "$data/appdata"
cp "$build/data/appdata/Assets.rma" "$data/appdata/"
export VAMEL_DATA_DIR="$data"

tool="$build/bench/vamel-editor-idle"
"$tool" --seconds "$seconds" --xvfb-pid "$xvfb"
"$tool" --seconds "$seconds" --xvfb-pid "$xvfb" --signal
"$tool" --frames "$frames"
