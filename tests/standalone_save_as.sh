#!/usr/bin/env bash
# Drives the Standalone's preset manager under Xvfb like a user: opens the panel from the preset bar,
# clicks "Save As", types a name straight away (the field has the keyboard focus) and saves; the preset
# must then be a file of "User Presets".
# Usage: standalone_save_as.sh <Standalone executable> [<built data folder with Factory Presets and appdata>]
set -u
app="$1"
source "$(dirname "$0")/script_support.sh"
require_tools xdotool:xdotool
source "$(dirname "$0")/xvfb_session.sh"
# A data folder of the test's own, with the built factory banks and artwork when given.
export VAMEL_DATA_DIR="$home/data"
mkdir -p "$VAMEL_DATA_DIR"
[ -n "${2:-}" ] && cp -R "$2"/. "$VAMEL_DATA_DIR"/
HOME="$home" "$app" >/dev/null 2>&1 &
app_pid=$!

window=""
for _ in $(seq 1 40); do
  window="$(xdotool search --name '^Vamel$' 2>/dev/null | head -n 1)"
  [ -n "$window" ] && break
  sleep 0.25
done
[ -n "$window" ] || { echo "no Vamel window appeared" >&2; exit 1; }
sleep 1

# Positions inside the window: the editor sits below the Standalone's 27-pixel title bar.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 1.2; }
click 880 43    # the preset bar's name opens the preset manager
click 823 64    # "Save As"
xdotool type --delay 40 "Typed Keys"
sleep 0.5
click 935 225   # "Save"

user="$VAMEL_DATA_DIR/User Presets"
for _ in $(seq 1 20); do
  if ls "$user" 2>/dev/null | grep -q 'Typed Keys\.vamelpreset$'; then
    echo "saved: $(ls "$user")"
    exit 0
  fi
  sleep 0.25
done
echo "no preset was saved in $user; it holds: $(ls "$user" 2>/dev/null)" >&2
exit 1
