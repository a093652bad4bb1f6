#!/usr/bin/env bash
# Runs the Standalone's window tests (standalone_smoke.sh, standalone_save_as.sh) as a user's shell would while
# the user's JACK server runs: a server of our own on the dummy driver, named in JACK_DEFAULT_SERVER, without
# JACK_NO_START_SERVER. Nothing they start may join it: jack_lsp, asked all the while they run and after, lists
# only the server's own ports; jack_evmon sees no client register but ours; and every Standalone they start runs
# with JACK_NO_START_SERVER=1 and the name of another server.
# Usage: standalone_isolation_test.sh STANDALONE [DATA_DIR]   (DATA_DIR as for standalone_save_as.sh)
set -u
app="$1"
data="${2:-}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/script_support.sh"
require_tools jack_lsp:jackd2 jack_evmon:jackd2 stdbuf:coreutils
[ -x "$app" ] || { echo "no Standalone at $app" >&2; exit 1; }
app="$(readlink -f "$app")"

# The "user's" server, for each build.
source "$here/jack_session.sh" vamel-caller "$app"
caller="$JACK_DEFAULT_SERVER"
evmon_pid=""
test_pid=""

cleanup() {
  local status=$?
  # A test still running stops itself, its Xvfb and its Standalone at its own exit.
  stop "$test_pid" 15
  stop "$evmon_pid" 8
  stop "$jackd_pid" 20
  [ -s "$work/failures" ] && awk '!seen[$0]++' "$work/failures" >&2
  [ "$status" -ne 0 ] && show_logs jackd evmon
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

start_jack_server

# The event monitor is listening once it reports our own jack_lsp.
timeout -k 5 100 stdbuf -oL jack_evmon </dev/null >"$work/evmon.log" 2>&1 &
evmon_pid=$!
for _ in $(seq 1 50); do
  timeout 5 jack_lsp >/dev/null 2>&1
  grep -q '^Client lsp[-0-9]* registered' "$work/evmon.log" && break
  sleep 0.2
done
grep -q '^Client lsp[-0-9]* registered' "$work/evmon.log" || { echo "jack_evmon saw nothing on $caller" >&2; exit 1; }

# What the test finds wrong is written to work/failures, shown at exit; the test goes on to see all of it.
found() { echo "$*" >>"$work/failures"; }

# Ports on the caller's server that are not the server's own; fails when the server does not answer.
foreign_ports() {
  local ports
  ports="$(timeout 5 jack_lsp 2>/dev/null)" || {
    # jack_lsp's client name is shared by every user of jack_lsp: it may lose its socket to another one.
    server_up || { echo "the JACK server $caller stopped answering" >&2; return 1; }
    return 0
  }
  printf '%s\n' "$ports" | grep -v '^system:' || true
}

# The processes below PID: each process's parent from /proc, then the parents' chains walked up.
descendants() {
  local stat line rest pid
  declare -A parent=()
  for stat in /proc/[0-9]*/stat; do
    read -r line 2>/dev/null <"$stat" || continue
    pid="${line%% *}"
    rest="${line##*) }" # past the command's name, which may hold spaces: the state, then the parent
    rest="${rest#* }"
    parent[$pid]="${rest%% *}"
  done
  for pid in "${!parent[@]}"; do
    local up="${parent[$pid]}"
    while [ -n "$up" ] && [ "$up" != "$1" ] && [ "$up" != 0 ]; do up="${parent[$up]:-}"; done
    [ "$up" = "$1" ] && echo "$pid"
  done
}

# The Standalones below PID (of the test NAME), each checked for its JACK environment; prints their PIDs.
check_standalones() {
  local pid env server
  for pid in $(descendants "$1"); do
    [ "$(readlink -f "/proc/$pid/exe" 2>/dev/null)" = "$app" ] || continue
    env="$({ tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null)" || continue
    echo "$pid"
    server="$(printf '%s\n' "$env" | sed -n 's/^JACK_DEFAULT_SERVER=//p')"
    if [ -z "$server" ] || [ "$server" = "$caller" ] || [ "$server" = default ]; then
      found "the Standalone of $2 runs for the JACK server ${server:-default}"
    fi
    printf '%s\n' "$env" | grep -qx 'JACK_NO_START_SERVER=1' || found "the Standalone of $2 runs without JACK_NO_START_SERVER=1"
  done
}

# Runs one test script with the caller's environment, less JACK_NO_START_SERVER, watching the caller's server
# until it ends and once after.
run_watched() {
  local name="$1" ports checked seen="" status polls=0
  shift
  env -u JACK_NO_START_SERVER timeout -k 10 60 "$here/$name" "$@" >"$work/test.log" 2>&1 &
  test_pid=$!
  while kill -0 "$test_pid" 2>/dev/null; do
    checked="$(check_standalones "$test_pid" "$name")"
    seen="$(printf '%s\n' $seen $checked | sort -u)"
    ports="$(foreign_ports)" || exit 1
    polls=$((polls + 1))
    [ -z "$ports" ] || found "ports of $name on $caller:" $ports
    sleep 0.05
  done
  wait "$test_pid"
  status=$?
  test_pid=""
  [ "$status" -eq 0 ] || { echo "$name failed ($status):" >&2; cat "$work/test.log" >&2; exit 1; }
  ports="$(foreign_ports)" || exit 1
  [ -z "$ports" ] || found "ports left by $name on $caller:" $ports
  [ -n "$seen" ] || found "no Standalone of $name was seen running"
  echo "$name passed; jack_lsp looked at $caller $polls times; Standalone's JACK environment checked (PID" $seen")"
}

run_watched standalone_smoke.sh "$app"
run_watched standalone_save_as.sh "$app" ${data:+"$data"}

# What registered on the server all the while: only our own jack_lsp and jack_wait.
kill -0 "$evmon_pid" 2>/dev/null || found "jack_evmon quit while the tests ran"
stop "$evmon_pid" 8
evmon_pid=""
joined="$(sed -n 's/^Client \(.*\) registered$/\1/p' "$work/evmon.log" | grep -Ev "^(lsp(-[0-9]+)?|wait-$tag)$" | sort -u)"
[ -z "$joined" ] || found "clients that joined $caller:" $joined
[ -s "$work/failures" ] && exit 1
echo "no client of the Standalone's tests joined $caller"
