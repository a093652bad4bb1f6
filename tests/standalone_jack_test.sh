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

# A server name of our own for each build, as in the jalv test; the Standalone's clients are named "Vamel" and
# "Vamel MIDI" on it.
tag="$(id -u)-$(printf '%s' "$app" | cksum | cut -d' ' -f1)"
export JACK_DEFAULT_SERVER="vamel-standalone-$tag"
export JACK_NO_START_SERVER=1
if [ "$(timeout 10 jack_wait -n "wait-$tag" -c 2>/dev/null)" = running ]; then
  echo "a JACK server named $JACK_DEFAULT_SERVER is already running" >&2
  exit 1
fi

# A private display and HOME; the session's own cleanup stops Xvfb and runs after ours.
source "$(dirname "$0")/xvfb_session.sh"
session_cleanup="$(trap -p EXIT)"
session_cleanup="${session_cleanup#trap -- \'}"
session_cleanup="${session_cleanup%\' EXIT}"

work="$(mktemp -d)"
jackd_pid=""
probe_pid=""

# Stops one child started through timeout(1), which passes the signal on and kills the child itself after its
# own -k grace; waiting longer than that grace means no child is ever left without its timeout.
stop() {
  local pid="$1" grace="$2"
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
  for _ in $(seq 1 $((grace * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

cleanup_jack() {
  local status=$?
  stop "$probe_pid" 8
  # The server first: it lets its clients go at once, while a client killed under it keeps it waiting for the
  # client timeout. The Standalone outlives its server.
  stop "$jackd_pid" 20
  stop "$app_pid" 8
  app_pid=""
  if [ "$status" -ne 0 ]; then
    for log in jackd app; do
      [ -s "$work/$log.log" ] && { echo "--- $log output:" >&2; tail -n 40 "$work/$log.log" >&2; }
    done
  fi
  rm -rf "$work"
  eval "$session_cleanup"
  exit "$status"
}
trap cleanup_jack EXIT
trap 'exit 1' INT TERM

# Whether our server answers, within 10 s; false at once when it quit.
server_up() {
  local deadline=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$jackd_pid" 2>/dev/null || return 1
    [ "$(timeout 5 jack_wait -n "wait-$tag" -c 2>/dev/null)" = running ] && return 0
    sleep 0.1
  done
  return 1
}

started=$SECONDS
# A full table of servers (other builds testing at the same time) is waited out a little.
for attempt in 1 2 3 4; do
  timeout -k 15 100 jackd --no-realtime -t 4000 -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 </dev/null &
  jackd_pid=$!
  server_up && break
  stop "$jackd_pid" 20
  jackd_pid=""
  if [ "$attempt" -eq 4 ] || ! grep -q "Too many servers" "$work/jackd.log"; then
    echo "the JACK server $JACK_DEFAULT_SERVER did not start" >&2
    exit 1
  fi
  sleep 3
done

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

# The probe waits for the Standalone's ports, plays the note, records and checks, all within its own deadline.
timeout -k 5 40 "$probe" "probe-$tag" "Vamel MIDI:midi_in" "Vamel:out_1" "Vamel:out_2" 30 &
probe_pid=$!
while kill -0 "$probe_pid" 2>/dev/null; do
  if ! kill -0 "$app_pid" 2>/dev/null || ! kill -0 "$jackd_pid" 2>/dev/null; then
    echo "the Standalone or the JACK server quit during the test" >&2
    exit 1
  fi
  sleep 0.2
done
wait "$probe_pid"
result=$?
probe_pid=""
echo "Standalone JACK test took $((SECONDS - started)) s"
exit "$result"
