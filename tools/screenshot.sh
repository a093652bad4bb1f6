#!/bin/sh
# Renders the editor's two designs (and a drag with its tooltip) into PNG files, headless, with the
# asset archive of a build: tools/screenshot.sh [BUILD_DIR] [OUT_DIR]
# (defaults build/release and BUILD_DIR/screenshots).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
out=${2:-$build/screenshots}

cmake --build "$build" --target vamel_screenshot
data=$(mktemp -d "${TMPDIR:-/tmp}/vamel-screenshot-XXXXXX")
trap 'rm -rf "$data"' EXIT INT TERM
mkdir -p "$data/appdata"
cp "$build/data/appdata/Assets.rma" "$data/appdata/"
if [ -d "$build/data/Factory Presets" ]; then
  cp -R "$build/data/Factory Presets" "$data/"
fi
# It draws into images and needs no display: "none" opens none, where with no DISPLAY JUCE would open
# :0, another program's server. A HOME of its own keeps it from the user's desktop settings, and a JACK
# server name that no one runs from the user's JACK server.
mkdir "$data/home"
. "$root/tests/script_support.sh"
no_jack_server
DISPLAY=none HOME="$data/home" VAMEL_DATA_DIR=$data "$build/tools/artwork/vamel-screenshot" "$out"
