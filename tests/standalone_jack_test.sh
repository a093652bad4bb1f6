#!/usr/bin/env bash
# Runs the built Standalone under Xvfb with JACK (the dummy driver) as its audio device, plays into its JACK MIDI
# input from our probe and checks what its two outputs play.
# Usage: standalone_jack_test.sh STANDALONE PROBE [TAKE [KILLER]]
#   (PROBE is vamel_jack_note_probe, KILLER vamel_jack_server_killer)
#   note (the default), chords, malformed: the probe's take, on a server started before the Standalone; after the
#   malformed take the Standalone's log must tell of the events it dropped.
#   reconnect: the Standalone starts first; then the server starts, and a note must play; then the server stops
#   and starts again, and a note must play again.
#   killed-reopen: the Standalone starts first; each of five servers is killed (SIGKILL, as in a crash) a moment
#   after the Standalone's audio client registers on it, while JUCE's device opens; then on a server that lives a note
#   must play.
set -u
app="$1"
probe="$2"
take="${3:-note}"
killer="${4:-}"
case "$take" in
  note | chords | malformed | reconnect) ;;
  killed-reopen) [ -x "$killer" ] || { echo "the killed-reopen take needs the killer" >&2; exit 1; } ;;
  *) echo "unknown take $take" >&2; exit 1 ;;
esac

# jack_session.sh and xvfb_session.sh check the programs they run.
source "$(dirname "$0")/script_support.sh"
require_tools xwininfo:x11-utils timeout:coreutils ps:procps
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
  stop "$killer_pid" 8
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

# Starts the Standalone with no server running and waits for its window; its checks then find no server for a while.
start_app_alone() {
  start_app
  for _ in $(seq 1 40); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Vamel"' && break
    kill -0 "$app_pid" 2>/dev/null || { echo "the Standalone quit" >&2; exit 1; }
    sleep 0.25
  done
  xwininfo -root -tree 2>/dev/null | grep -q '"Vamel"' || { echo "no Vamel window appeared" >&2; exit 1; }
  sleep 2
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

killer_pid=""
# Starts a server as start_jack_server does, with the killer watching it from its first moment, and waits for the
# killer: it kills the server kill_delay_us after kill_on (the Standalone's audio client, "Vamel") registers. Returns
# the killer's status: 0 when it killed the server (jackd_pid is then empty); 3 when the Standalone was there before
# the killer could watch, 1 when the Standalone's audio client did not appear within kill_wait seconds, with the server
# running; 4 when no server answered.
start_server_to_kill() {
  local server="" status
  launch_jackd
  # The server itself, not the timeout(1) that started it.
  for _ in $(seq 1 200); do
    server="$(ps -o pid= --ppid "$jackd_pid" 2>/dev/null | tr -d ' ')"
    [ -n "$server" ] && break
    sleep 0.005
  done
  [ -n "$server" ] || { echo "no JACK server process appeared" >&2; exit 1; }
  timeout -k 5 $((kill_wait + 15)) "$killer" "killer-$tag" "$server" "$kill_on" "$kill_delay_us" "$kill_wait" &
  killer_pid=$!
  wait "$killer_pid"
  status=$?
  killer_pid=""
  if [ "$status" -eq 0 ]; then
    wait "$jackd_pid" 2>/dev/null
    jackd_pid=""
  fi
  return "$status"
}

started=$SECONDS
if [ "$take" = killed-reopen ]; then
  # One to a few milliseconds after the audio client "Vamel" registers, JUCE's device is still registering its ports:
  # its shutdown callback is not yet set, and the device stays open without a server when JUCE's code alone runs (in
  # about three of four kills here). Each server is killed at another of these moments.
  kill_on=Vamel
  kill_delays_us=(1500 2500 2000 3500 1000)
  kill_wait=6
  kills=0
  start_app_alone
  for attempt in $(seq 1 10); do
    kill_delay_us="${kill_delays_us[$((kills % ${#kill_delays_us[@]}))]}"
    start_server_to_kill
    case $? in
      0) kills=$((kills + 1)) ;;
      3)
        echo "the Standalone reached the server before the killer; once more"
        stop "$jackd_pid" 20
        jackd_pid=""
        ;;
      4)
        # A full table of servers (other builds testing at the same time) is waited out a little.
        grep -q "Too many servers" "$work/jackd.log" || { echo "the JACK server did not start" >&2; exit 1; }
        stop "$jackd_pid" 20
        jackd_pid=""
        sleep 3
        continue
        ;;
      *)
        # No audio client came on the server: the note below shows what that means.
        stop "$jackd_pid" 20
        jackd_pid=""
        break
        ;;
    esac
    kill -0 "$app_pid" 2>/dev/null || { echo "the Standalone quit when its server was killed" >&2; exit 1; }
    [ "$kills" -ge "${#kill_delays_us[@]}" ] && break
    sleep 1.5
  done
  echo "$kills servers killed while the Standalone opened its audio on them"
  [ "$kills" -gt 0 ] || { echo "no server was killed while the Standalone opened its audio" >&2; exit 1; }
  sleep 1.5
  start_server_timed
  probe_app note
  result=$?
  [ "$result" -eq 0 ] && echo "a note played on the server after the killed ones"
elif [ "$take" != reconnect ]; then
  start_jack_server
  start_app
  probe_app "$take"
  result=$?
  if [ "$result" -eq 0 ] && [ "$take" = malformed ]; then
    # The Standalone logs its count of dropped events within a second of its growth: the probe's sixteen in all.
    for _ in $(seq 1 30); do
      grep -q '^JACK MIDI input dropped .* in all$' "$work/app.log" && break
      sleep 0.1
    done
    reported="$(grep '^JACK MIDI input dropped .* in all$' "$work/app.log" | tail -n 1)"
    echo "the Standalone's log: ${reported:-nothing of dropped events}"
    [ "${reported##*; }" = "16 in all" ] || { echo "the log does not tell of the 16 dropped events" >&2; result=1; }
  fi
else
  start_app_alone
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
