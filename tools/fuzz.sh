#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build/fuzz, then runs all of them side by side for a bounded time, starting from the generated seeds.
#
#   tools/fuzz.sh [SECONDS]     seconds per target (default FUZZ_SECONDS, else 60)
#   FUZZ_TARGETS="host_state midi_stream" tools/fuzz.sh    only these targets
#   FUZZ_JOBS=4 tools/fuzz.sh   build jobs (default: the processors, at most 8)
#
# Exits non-zero when any target crashes, leaks, times out or breaks one of its checks; the input is
# kept in build/fuzz/findings/<target>/ and the log in build/fuzz/logs/<target>.log. A finding is
# replayed with: ASAN_OPTIONS=suppressions=tests/asan.supp build/fuzz/fuzz/vamel_fuzz_<target> \
#   build/fuzz/findings/<target>/crash-...  (JUCE's faults that ASan leaves alone, each with why)
# The corpora grow in build/fuzz/corpus/<target>/ from run to run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"
seconds="${1:-${FUZZ_SECONDS:-60}}"
targets="${FUZZ_TARGETS:-host_state preset_file asset_archive midi_stream}"
jobs="${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 4)}"

case "$seconds" in
  '' | *[!0-9]*) echo "fuzz.sh: seconds must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac
case "$jobs" in
  '' | *[!0-9]* | 0) echo "fuzz.sh: FUZZ_JOBS must be a positive whole number, not '$jobs'" >&2; exit 2 ;;
esac
[ "$jobs" -gt 8 ] && jobs=8

# Seed folder and longest input of each target.
seeds_of() {
  case "$1" in
    host_state) echo "host-state 256" ;;
    preset_file) echo "preset-file 256" ;;
    asset_archive) echo "asset-archive 8192" ;;
    midi_stream) echo "midi-stream 2048" ;;
    *) echo "fuzz.sh: no target '$1'" >&2; return 1 ;;
  esac
}

build_targets=(vamel_fuzz_seed_corpora)
for t in $targets; do
  seeds_of "$t" > /dev/null
  build_targets+=("vamel_fuzz_$t")
done

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVAMEL_FUZZ=ON -DVAMEL_BUILD_PLUGIN=OFF -DVAMEL_BUILD_TESTS=OFF -DVAMEL_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs" --target "${build_targets[@]}"

# Every fuzzer still running is stopped by its PID when the script ends, however it ends: TERM,
# then KILL after 10 s. A PID is dropped once waited for, so no other process is ever signalled.
declare -A pids=()
stop_fuzzers() {
  local status=$? t pid state i
  trap - EXIT INT TERM HUP
  for t in "${!pids[@]}"; do
    kill -TERM "${pids[$t]}" 2> /dev/null || true
  done
  for t in "${!pids[@]}"; do
    pid="${pids[$t]}"
    for ((i = 0; i < 50; i++)); do
      state="$(ps -o stat= -p "$pid" 2> /dev/null || true)"
      [[ -z "$state" || "$state" == Z* ]] && break
      sleep 0.2
    done
    kill -KILL "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    echo "fuzz: stopped $t (PID $pid)" >&2
    unset "pids[$t]"
  done
  exit "$status"
}
trap stop_fuzzers EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

mkdir -p "$build/logs" "$build/findings"
for t in $targets; do
  read -r seeds max_len <<< "$(seeds_of "$t")"
  corpus="$build/corpus/$t"
  tmp="$build/tmp/$t" # the targets' own data folders go here
  rm -rf "$tmp"
  mkdir -p "$corpus" "$tmp" "$build/findings/$t"
  echo "fuzz: $t for ${seconds}s"
  TMPDIR="$tmp" ASAN_OPTIONS="suppressions=$root/tests/asan.supp:${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    "$build/fuzz/vamel_fuzz_$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len="$max_len" \
      -print_final_stats=1 -artifact_prefix="$build/findings/$t/" "$corpus" "$build/fuzz/seeds/$seeds" \
      > "$build/logs/$t.log" 2>&1 &
  pids[$t]=$!
done

passed=0
failed=0
for t in $targets; do
  status=0
  wait "${pids[$t]}" || status=$?
  unset "pids[$t]"
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$t.log")"
    echo "fuzz: $t passed (${runs:-?} inputs)"
  else
    failed=$((failed + 1))
    echo "fuzz: $t FAILED; log $build/logs/$t.log, input in $build/findings/$t/"
    grep -E -A40 '^==[0-9]+==|check failed|Test unit written|ERROR: libFuzzer' "$build/logs/$t.log" | head -80 || true
  fi
  rm -rf "$build/tmp/$t"
done

echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
