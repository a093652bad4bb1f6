#!/usr/bin/env bash
# Installs a built Vamel for the user: the VST3 and LV2 bundles into ~/.vst3 and ~/.lv2, and the
# factory banks and the asset archive into the common data folder (with sudo when it is not writable).
# Usage: tools/install.sh <build dir>
set -euo pipefail
if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: tools/install.sh <build dir>   (for example build/release)" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
artefacts="$build/Vamel_artefacts/Release"

mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Vamel.vst3" "$HOME/.lv2/Vamel.lv2"
cp -R "$artefacts/VST3/Vamel.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Vamel.lv2" "$HOME/.lv2/"
echo "Installed $HOME/.vst3/Vamel.vst3 and $HOME/.lv2/Vamel.lv2"

# The folder the plug-in reads its factory data from (JUCE's common application-data folder).
data="${VAMEL_DATA_DIR:-/opt/Rudmarsen/Vamel}"
as_needed() {
  if mkdir -p "$data" 2>/dev/null && [ -w "$data" ]; then "$@"; else sudo "$@"; fi
}
as_needed mkdir -p "$data/appdata"
as_needed rm -rf "$data/Factory Presets"
as_needed cp -R "$build/data/Factory Presets" "$data/"
if [ -f "$build/data/appdata/Assets.rma" ]; then
  as_needed cp "$build/data/appdata/Assets.rma" "$data/appdata/"
fi
echo "Installed the factory presets into $data"
