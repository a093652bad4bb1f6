# Sourced by the test scripts, the sessions they source and the tools that start the Standalone or the editor.
# Plain sh: tools/screenshot.sh sources it too.
# shellcheck shell=sh

# require_tools PROGRAM:PACKAGE...
# Exits with 1 when a program is not on PATH, naming each missing one with the Debian package that has it.
require_tools() {
  local spec missing=""
  for spec in "$@"; do
    command -v "${spec%%:*}" >/dev/null 2>&1 || missing="$missing, ${spec%%:*} (Debian package ${spec#*:})"
  done
  if [ -n "$missing" ]; then
    echo "$(basename "$0"): missing ${missing#, }" >&2
    exit 1
  fi
}

# Points every JACK client started from here on at a server name that no one runs (the user, the PID and a
# random number), and keeps libjack from starting one: whatever server the caller's JACK_DEFAULT_SERVER names,
# or the default one, nothing of ours joins it. A test with a server of its own names that one afterwards.
no_jack_server() {
  JACK_DEFAULT_SERVER="vamel-none-$(id -u)-$$-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')"
  JACK_NO_START_SERVER=1
  export JACK_DEFAULT_SERVER JACK_NO_START_SERVER
}
