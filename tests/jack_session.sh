# Sourced by the JACK tests: a JACK server of our own on the dummy driver, our probe on it, and the means to stop
# what they start. Usage: source jack_session.sh PREFIX KEY
# Names the server PREFIX-TAG, TAG made of the user and a checksum of KEY (the build's own path), and exits with 1
# when such a server is already running. Sets tag, work (a fresh folder, for the caller's cleanup to remove),
# jackd_pid and probe_pid (empty until started), JACK_DEFAULT_SERVER and JACK_NO_START_SERVER.
# The caller sets its EXIT trap, stopping probe_pid and jackd_pid with stop, before start_jack_server.
source "$(dirname "${BASH_SOURCE[0]}")/script_support.sh"
require_tools jackd:jackd2 jack_wait:jackd2 cksum:coreutils timeout:coreutils

# Names of our own for each build: runs from different builds never share a server, and JACK's table of servers
# (eight places for the whole machine) takes back the place of a server that died when the next run reuses its name,
# which a fresh name every run would leak. Clients need such names too: JACK names a client's socket after the
# client and the user alone, so same-named clients of two servers take each other's socket.
tag="$(id -u)-$(printf '%s' "$2" | cksum | cut -d' ' -f1)"
export JACK_DEFAULT_SERVER="$1-$tag"
export JACK_NO_START_SERVER=1
if [ "$(timeout 10 jack_wait -n "wait-$tag" -c 2>/dev/null)" = running ]; then
  echo "a JACK server named $JACK_DEFAULT_SERVER is already running" >&2
  exit 1
fi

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

# Shows the end of each named log (NAME.log in work) on standard error.
show_logs() {
  local log
  for log in "$@"; do
    [ -s "$work/$log.log" ] && { echo "--- $log output:" >&2; tail -n 40 "$work/$log.log" >&2; }
  done
}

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

# Starts the server in the background: jackd_pid, its output in work/jackd.log. Through timeout(1), so that it
# does not outlive a run that was killed outright. No sync mode: in it a client that crashes stalls every cycle
# until the client timeout, and the others' exits with it.
launch_jackd() {
  timeout -k 15 100 jackd --no-realtime -t 4000 -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 </dev/null &
  jackd_pid=$!
}

# Starts the server (launch_jackd) and returns once it answers; exits with 1 when it does not. Each child also has
# a time limit of its own, so none outlives a run that was killed outright. A full table of servers (other builds testing at the same time) is waited out a little.
start_jack_server() {
  local attempt
  for attempt in 1 2 3 4; do
    launch_jackd
    server_up && return 0
    stop "$jackd_pid" 20
    jackd_pid=""
    if [ "$attempt" -eq 4 ] || ! grep -q "Too many servers" "$work/jackd.log"; then
      echo "the JACK server $JACK_DEFAULT_SERVER did not start" >&2
      exit 1
    fi
    sleep 3
  done
}

# Runs the probe (PROBE MIDI_IN LEFT_OUT RIGHT_OUT): it waits for the host's ports, plays its take (TAKE, the
# note by default), records and checks, all within its own deadline of SECONDS (30 by default). Returns its status;
# exits with 1 when the host (HOST_PID, named HOST in the message) or the server quits first.
# Usage: run_probe PROBE MIDI_IN LEFT_OUT RIGHT_OUT HOST_PID HOST [TAKE [SECONDS]]
run_probe() {
  local host_pid="$5" host="$6" take="${7:-note}" seconds="${8:-30}" status
  timeout -k 5 $((seconds + 10)) "$1" "probe-$tag" "$2" "$3" "$4" "$seconds" "$take" &
  probe_pid=$!
  while kill -0 "$probe_pid" 2>/dev/null; do
    if ! kill -0 "$host_pid" 2>/dev/null || ! kill -0 "$jackd_pid" 2>/dev/null; then
      echo "$host or the JACK server quit during the test" >&2
      exit 1
    fi
    sleep 0.2
  done
  wait "$probe_pid"
  status=$?
  probe_pid=""
  return "$status"
}
