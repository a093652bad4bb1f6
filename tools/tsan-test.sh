#!/usr/bin/env bash
# Builds the processor and JACK MIDI queue tests with ThreadSanitizer in build/tsan and runs the thread
# tests, with the suppressions of tests/tsan.supp. Any data race report fails the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/tsan"
jobs="$(nproc 2>/dev/null || echo 4)"
[ "$jobs" -gt 8 ] && jobs=8

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAMEL_SANITIZE_THREAD=ON -DVAMEL_BUILD_PLUGIN=OFF
cmake --build "$build" -j "$jobs" --target vamel_processor_tests vamel_jack_midi_tests vamel_factory_presets

# halt_on_error: the first report ends the test process, so the test fails.
TSAN_OPTIONS="suppressions=$root/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  ctest --test-dir "$build" --output-on-failure --no-tests=error -R '^(ProcessorThreadsTest|JackMidiQueueTest)\.'
