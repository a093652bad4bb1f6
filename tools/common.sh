# Shared by the top-level scripts: set-up, configure and build one configuration.
# shellcheck shell=bash
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 4)"

install_packages() {
  if [ "$(id -u)" -eq 0 ]; then
    "$root/tools/setup-debian.sh"
  else
    sudo "$root/tools/setup-debian.sh"
  fi
  "$root/tools/install-fonts.sh"
}

# configure_and_build <build dir> [cmake options...]
configure_and_build() {
  local dir="$1"
  shift
  cmake -S "$root" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
}

run_tests() {
  ctest --test-dir "$1" --output-on-failure -j "$jobs"
}
