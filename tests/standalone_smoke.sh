#!/usr/bin/env bash
# Starts the Standalone under Xvfb, away from any JACK server (xvfb_session.sh), and checks that its window shows.
set -u
app="$1"
source "$(dirname "$0")/script_support.sh"
require_tools xwininfo:x11-utils
source "$(dirname "$0")/xvfb_session.sh"
HOME="$home" "$app" >/dev/null 2>&1 &
app_pid=$!
for _ in $(seq 1 40); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Vamel"'; then
    if kill -0 "$app_pid" 2>/dev/null; then
      echo "Standalone window shown"
      exit 0
    fi
  fi
  sleep 0.25
done
echo "no Vamel window appeared" >&2
exit 1
