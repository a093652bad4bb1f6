# Sourced by the Standalone tests: a private Xvfb display and HOME, and the cleanup that stops
# Xvfb and the app (app_pid, once set) at exit, pass or fail. Sets display, home and DISPLAY.
# Xvfb chooses a free display itself; sourcing returns once the display answers, and exits with 1
# when it does not within ten seconds.
home="$(mktemp -d)"
app_pid=""
xvfb=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT

# Xvfb writes the number of the display it took to the file once it is listening.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$home/.xvfb-display" >/dev/null 2>&1 &
xvfb=$!
display=""
for _ in $(seq 1 100); do
  if [ -s "$home/.xvfb-display" ]; then
    display=":$(head -n 1 "$home/.xvfb-display")"
    DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break
  fi
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb stopped before its display answered" >&2; exit 1; }
  display=""
  sleep 0.1
done
[ -n "$display" ] || { echo "Xvfb's display did not answer within ten seconds" >&2; exit 1; }
rm -f "$home/.xvfb-display"
export DISPLAY="$display"
