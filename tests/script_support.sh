# Sourced by the test scripts and the sessions they source.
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
