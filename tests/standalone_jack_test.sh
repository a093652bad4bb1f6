#!/usr/bin/env bash
# Runs the built Standalone under Xvfb with JACK (the dummy driver) as its audio device, plays into its JACK MIDI
# input from our probe and checks what its two outputs play.
# Usage: standalone_jack_test.sh STANDALONE PROBE [TAKE]   (PROBE is vamel_jack_note_probe)
#   note (the default), chords, malformed: the probe's take, on a server started before the Standalone.
#   reconnect: the Standalone starts first; then the server starts, and a note must play; then the server stops
#   and starts again, and a note must play again.
set -u
app="$1"
probe="$2"
take="${3:-note}"
case "$take" in
  note | chords | malformed | reconnect) ;;
  *) echo "unknown take $take" >&2; exit 1 ;;
esac

# jack_session.sh and xvfb_session.sh check the programs they run.
source "$(dirname "$0")/script_support.sh"
require_tools xwininfo:x11-utils timeout:coreutils
[ -x "$app" ] || { echo "no Standalone at $app" >&2; exit 1; }

# A private display and HOME; the session's own cleanup stops Xvfb and runs after ours.
source "$(dirname "$0")/xvfb_session.sh"
session_cleanup="$(trap -p EXIT)"
session_cleanup="${session_cleanup#trap -- \'}"
session_cleanup="${session_cleanup%\' EXIT}"

# A server of our own for each build and take; the Standalone's clients are named "Vamel" and "Vamel MIDI" on it.
source "$(dirname "$0")/jack_session.sh" "vamel-standalone-$take" "$app"

cleanup_jack() {
  local status=$?
  stop "$probe_pid" 8
  # The server first: it lets its clients go at once, while a client killed under it keeps it waiting for the
  # client timeout. The Standalone outlives its server.
  stop "$jackd_pid" 20
  stop "$app_pid" 8
  app_pid=""
  [ "$status" -ne 0 ] && show_logs jackd app
  rm -rf "$work"
  eval "$session_cleanup"
  exit "$status"
}
trap cleanup_jack EXIT
trap 'exit 1' INT TERM

# JACK as the audio device, through the settings file the Standalone reads at start (~/.config/Vamel.settings).
mkdir -p "$home/.config"
cat >"$home/.config/Vamel.settings" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>
  </VALUE>
</PROPERTIES>
SETTINGS

start_app() {
  HOME="$home" timeout -k 5 90 "$app" </dev/null >"$work/app.log" 2>&1 &
  app_pid=$!
}

# The probe with the Standalone's ports, the take's own time limit, and a note by default.
probe_app() {
  local take="${1:-note}" seconds=30
  [ "$take" = chords ] && seconds=60
  run_probe "$probe" "Vamel MIDI:midi_in" "Vamel:out_1" "Vamel:out_2" "$app_pid" "the Standalone" "$take" "$seconds"
}

# Starts the server and prints how long it took to answer; the probe then prints how long the Standalone's ports
# took to appear on it.
start_server_timed() {
  local started_ns
  started_ns=$(date +%s%N)
  start_jack_server
  echo "jackd answered $((($(date +%s%N) - started_ns) / 1000000)) ms after its start"
}

started=$SECONDS
if [ "$take" != reconnect ]; then
  start_jack_server
  start_app
  probe_app "$take"
  result=$?
else
  # The Standalone first, with no server: its window shows, and its checks find none for a while.
  start_app
  for _ in $(seq 1 40); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Vamel"' && break
    kill -0 "$app_pid" 2>/dev/null || { echo "the Standalone quit" >&2; exit 1; }
    sleep 0.25
  done
  xwininfo -root -tree 2>/dev/null | grep -q '"Vamel"' || { echo "no Vamel window appeared" >&2; exit 1; }
  sleep 2
  start_server_timed
  probe_app note || exit 1
  echo "a note played on the server started after the Standalone"

  stop "$jackd_pid" 20
  jackd_pid=""
  kill -0 "$app_pid" 2>/dev/null || { echo "the Standalone quit when its server stopped" >&2; exit 1; }
  sleep 2
  start_server_timed
  probe_app note
  result=$?
  [ "$result" -eq 0 ] && echo "a note played on the restarted server"
fi
echo "Standalone JACK test ($take) took $((SECONDS - started)) s"
exit "$result"
