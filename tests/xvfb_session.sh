# Sourced by the Standalone tests and the editor benchmark: a private Xvfb display and HOME, and the cleanup
# that stops Xvfb and the app (app_pid, once set) at exit, pass or fail, within five seconds. Sets home, xvfb
# (Xvfb's PID), display and DISPLAY, and points JACK at a server that no one runs (no_jack_server), so that
# nothing started here joins the user's. Sourcing returns once the display answers, and exits with 1 when it
# does not within ten seconds, or at once when Xvfb or xdpyinfo is missing.
source "$(dirname "${BASH_SOURCE[0]}")/script_support.sh"
require_tools Xvfb:xvfb xdpyinfo:x11-utils
no_jack_server
home="$(mktemp -d)"
app_pid=""
xvfb=""
cleanup() {
  local pid
  for pid in $app_pid $xvfb; do
    kill "$pid" 2>/dev/null || true
  done
  # Bounded: what has not quit within five seconds is killed.
  for _ in $(seq 1 50); do
    kill -0 $app_pid $xvfb 2>/dev/null || break
    sleep 0.1
  done
  for pid in $app_pid $xvfb; do
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$home"
}
trap cleanup EXIT

# A display number of our own from a high range, never :0 nor the low numbers that Xvfb -displayfd takes first:
# a program that names no display (JUCE then opens :0.0) would find our server there and quit when it stops.
# Xvfb's lock on the number settles a race with another server: the one that loses exits, and we try another.
# With a number given, -displayfd writes it once Xvfb listens on it.
display=""
for _ in $(seq 1 20); do
  number=$((1000 + RANDOM % 30000))
  [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
  rm -f "$home/.xvfb-display"
  Xvfb ":$number" -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$home/.xvfb-display" \
    >"$home/.xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 1 100); do
    if [ -s "$home/.xvfb-display" ] && DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
      display=":$number"
      break
    fi
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$display" ] && break
  if kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb's display :$number did not answer within ten seconds" >&2
    exit 1
  fi
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
done
if [ -z "$display" ]; then
  echo "Xvfb found no free display; its last output:" >&2
  cat "$home/.xvfb.log" >&2 2>/dev/null
  exit 1
fi
rm -f "$home/.xvfb-display" "$home/.xvfb.log"
export DISPLAY="$display"
