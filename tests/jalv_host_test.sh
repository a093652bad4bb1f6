#!/usr/bin/env bash
# Runs the built LV2 bundle in jalv on JACK's dummy driver, plays A4 into it and checks the recorded output.
# Usage: jalv_host_test.sh LV2_DIR PROBE   (LV2_DIR holds Vamel.lv2; PROBE is vamel_jack_note_probe)
# Exits 77 (skipped) for a sanitized build.
set -u
uri="urn:rudmarsen:vamel"

for tool in jackd jack_wait jalv cksum timeout; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool" >&2; exit 1; }
done
# lilv needs an absolute LV2_PATH: jalv crashes on a relative one.
lv2_dir="$(cd "$1" 2>/dev/null && pwd)" || { echo "no folder $1" >&2; exit 1; }
probe="$2"
[ -d "$lv2_dir/Vamel.lv2" ] || { echo "no Vamel.lv2 in $lv2_dir" >&2; exit 1; }

# jalv 1.6.6 hands the plug-in atom events on 4-byte boundaries, which UBSan stops at in JUCE's LV2 wrapper.
for so in "$lv2_dir"/Vamel.lv2/*.so; do
  if ldd "$so" 2>/dev/null | grep -Eq 'lib(a|ub|t)san|clang_rt'; then
    echo "skipped: a sanitized plug-in does not run in Debian's jalv"
    exit 77
  fi
done

# Names of our own for each build: runs from different builds never share a server, and JACK's table of servers
# (eight places for the whole machine) takes back the place of a server that died when the next run reuses its name,
# which a fresh name every run would leak. Clients need such names too: JACK names a client's socket after the
# client and the user alone, so same-named clients of two servers take each other's socket.
tag="$(id -u)-$(printf '%s' "$lv2_dir" | cksum | cut -d' ' -f1)"
export JACK_DEFAULT_SERVER="vamel-jalv-$tag"
client="vamel-$tag"
export JACK_NO_START_SERVER=1
if [ "$(timeout 10 jack_wait -n "wait-$tag" -c 2>/dev/null)" = running ]; then
  echo "a JACK server named $JACK_DEFAULT_SERVER is already running" >&2
  exit 1
fi

work="$(mktemp -d)"
jackd_pid=""
jalv_pid=""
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

cleanup() {
  local status=$?
  stop "$probe_pid" 8
  stop "$jalv_pid" 8
  stop "$jackd_pid" 20
  if [ "$status" -ne 0 ]; then
    for log in jackd jalv; do
      [ -s "$work/$log.log" ] && { echo "--- $log output:" >&2; tail -n 40 "$work/$log.log" >&2; }
    done
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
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
# Each child also has a time limit of its own, so none outlives a run that was killed outright.
# No sync mode: in it a client that crashes stalls every cycle until the client timeout, and the others' exits with it.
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

# -i: the console version ignores standard input (without it, jalv quits at the end of its input).
mkdir -p "$work/home"
HOME="$work/home" LV2_PATH="/usr/lib/lv2:$lv2_dir" timeout -k 5 90 jalv -i -x -n "$client" "$uri" \
  </dev/null >"$work/jalv.log" 2>&1 &
jalv_pid=$!

# The probe waits for jalv's ports, plays the note, records and checks, all within its own deadline.
timeout -k 5 40 "$probe" "probe-$tag" "$client:in" "$client:audio_out_1" "$client:audio_out_2" 30 &
probe_pid=$!
while kill -0 "$probe_pid" 2>/dev/null; do
  if ! kill -0 "$jalv_pid" 2>/dev/null || ! kill -0 "$jackd_pid" 2>/dev/null; then
    echo "jalv or the JACK server quit during the test" >&2
    exit 1
  fi
  sleep 0.2
done
wait "$probe_pid"
result=$?
probe_pid=""
echo "jalv host test took $((SECONDS - started)) s"
exit "$result"
