#!/usr/bin/env bash
# Cross-builds the engine and its tests for arm64 (AArch64) in build/arm64 with Debian's
# g++-aarch64-linux-gnu and runs them under qemu-user. Installs what it needs first (as root, or
# through sudo): the arm64 architecture in dpkg, the cross compiler, qemu and the arm64 STK and
# GoogleTest. Idempotent.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build="$root/build/arm64"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}"
packages=(cmake ninja-build ccache g++-aarch64-linux-gnu qemu-user libc6:arm64 libstk-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64)

started=$SECONDS
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  dpkg --print-foreign-architectures | grep -qx arm64 || as_root dpkg --add-architecture arm64
  as_root apt-get update -q
  # --no-remove: the arm64 packages must sit beside the machine's own, never replace one.
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends --no-remove "${missing[@]}"
fi
installed=$SECONDS

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVAMEL_ENGINE_ONLY=ON -DVAMEL_WERROR=ON
cmake --build "$build" -j "$jobs"
built=$SECONDS

# ctest runs every test program, and gtest's discovery, through the toolchain's qemu-aarch64.
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs"
echo "arm64: install $((installed - started)) s, build $((built - installed)) s, tests $((SECONDS - built)) s"
