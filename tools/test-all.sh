#!/usr/bin/env bash
# Installs what is needed, builds the normal and the sanitizer configurations and runs every test in both;
# then the engine's tests cross-built for arm64 under qemu-user, the thread test and the fuzzers.
source "$(dirname "$0")/common.sh"
install_packages
"$root/tools/check-format.sh"
configure_and_build "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DVAMEL_WERROR=ON
configure_and_build "$root/build/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAMEL_SANITIZE=ON -DVAMEL_WERROR=ON
run_tests "$root/build/release"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:suppressions=$root/tests/asan.supp" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  run_tests "$root/build/asan"
# The engine and its tests for arm64, run under qemu-user.
"$root/tools/arm64-test.sh"
# The thread test under ThreadSanitizer, and every fuzz target for a bounded time (FUZZ_SECONDS, default 60).
"$root/tools/tsan-test.sh"
"$root/tools/fuzz.sh"
