# Sourced by the Standalone tests: a private Xvfb display and HOME, and the cleanup that stops
# Xvfb and the app (app_pid, once set) at exit, pass or fail. Sets display, home and DISPLAY.
display=":$(( 90 + RANDOM % 200 ))"
home="$(mktemp -d)"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
export DISPLAY="$display"
sleep 1
