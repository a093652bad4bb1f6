#!/usr/bin/env bash
# Starts the Standalone under Xvfb with no audio device and checks that its window shows.
set -u
app="$1"
display=":$(( 90 + RANDOM % 100 ))"
home="$(mktemp -d)"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
sleep 1
DISPLAY="$display" HOME="$home" "$app" >/dev/null 2>&1 &
app_pid=$!
for _ in $(seq 1 40); do
  if DISPLAY="$display" xwininfo -root -tree 2>/dev/null | grep -q '"Vamel"'; then
    if kill -0 "$app_pid" 2>/dev/null; then
      echo "Standalone window shown"
      exit 0
    fi
  fi
  sleep 0.25
done
echo "no Vamel window appeared" >&2
exit 1
