#!/usr/bin/env bash
# Runs the built Standalone under Xvfb with JACK (the dummy driver) as its audio device, plays A4 into its JACK MIDI
# input from our probe and checks what its two outputs play: silence before the note, 440 Hz on both sides.
# Usage: standalone_jack_test.sh STANDALONE PROBE   (PROBE is vamel_jack_note_probe)
set -u
app="$1"
probe="$2"

for tool in jackd jack_wait Xvfb cksum timeout; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool" >&2; exit 1; }
done
[ -x "$app" ] || { echo "no Standalone at $app" >&2; exit 1; }

# A private display and HOME; the session's own cleanup stops Xvfb and runs after ours.
source "$(dirname "$0")/xvfb_session.sh"
session_cleanup="$(trap -p EXIT)"
session_cleanup="${session_cleanup#trap -- \'}"
session_cleanup="${session_cleanup%\' EXIT}"

# A server of our own for each build; the Standalone's clients are named "Vamel" and "Vamel MIDI" on it.
source "$(dirname "$0")/jack_session.sh" vamel-standalone "$app"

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

started=$SECONDS
start_jack_server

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

HOME="$home" timeout -k 5 90 "$app" </dev/null >"$work/app.log" 2>&1 &
app_pid=$!

run_probe "$probe" "Vamel MIDI:midi_in" "Vamel:out_1" "Vamel:out_2" "$app_pid" "the Standalone"
result=$?
echo "Standalone JACK test took $((SECONDS - started)) s"
exit "$result"
