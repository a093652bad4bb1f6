#!/usr/bin/env bash
# Runs the built LV2 bundle in jalv on JACK's dummy driver, plays A4 into it and checks the recorded output.
# Usage: jalv_host_test.sh LV2_DIR PROBE   (LV2_DIR holds Vamel.lv2; PROBE is vamel_jack_note_probe)
# Exits 77 (skipped) for a sanitized build.
set -u
uri="urn:rudmarsen:vamel"

# jack_session.sh checks the programs it runs.
source "$(dirname "$0")/script_support.sh"
require_tools jalv:jalv ldd:libc-bin timeout:coreutils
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

# A server of our own for each build, and a client name of our own on it.
source "$(dirname "$0")/jack_session.sh" vamel-jalv "$lv2_dir"
client="vamel-$tag"
jalv_pid=""

cleanup() {
  local status=$?
  stop "$probe_pid" 8
  stop "$jalv_pid" 8
  stop "$jackd_pid" 20
  [ "$status" -ne 0 ] && show_logs jackd jalv
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

started=$SECONDS
start_jack_server

# -i: the console version ignores standard input (without it, jalv quits at the end of its input).
# DISPLAY=none: the plug-in needs no display, and with none named JUCE would open :0.0, another program's
# server, and quit when that server stops.
mkdir -p "$work/home"
DISPLAY=none HOME="$work/home" LV2_PATH="/usr/lib/lv2:$lv2_dir" timeout -k 5 90 jalv -i -x -n "$client" "$uri" \
  </dev/null >"$work/jalv.log" 2>&1 &
jalv_pid=$!

run_probe "$probe" "$client:in" "$client:audio_out_1" "$client:audio_out_2" "$jalv_pid" jalv
result=$?
echo "jalv host test took $((SECONDS - started)) s"
exit "$result"
