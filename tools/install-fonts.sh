#!/bin/sh
# The Overpass fonts (SIL Open Font License) from npm, at the versions package-lock.json pins.
# Runs as the invoking user; nothing from npm is executed.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ ! -d "$root/node_modules/@expo-google-fonts/overpass" ] || [ ! -d "$root/node_modules/@expo-google-fonts/overpass-mono" ]; then
  (cd "$root" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
fi
