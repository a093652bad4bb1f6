#!/bin/sh
# Installs every Debian package that building, testing and the tools need.
# Idempotent; run as root on Debian 12.
set -eu
packages="
  build-essential cmake ninja-build ccache pkg-config git procps
  juce-modules-source libstk-dev stk libjack-jackd2-dev
  libasound2-dev libfreetype-dev libfontconfig1-dev libpng-dev zlib1g-dev libjpeg-dev
  libflac-dev libvorbis-dev libogg-dev
  libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxrender-dev
  libgtest-dev libgmock-dev googletest
  clang clang-format libclang-rt-14-dev
  xvfb xauth x11-apps x11-utils xdotool fonts-dejavu-core
  lv2-dev lilv-utils jalv jackd2
  g++-aarch64-linux-gnu qemu-user
"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
# npm fetches the fonts; any Node.js with npm serves (Debian's or the machine's own).
command -v npm >/dev/null 2>&1 || missing="$missing nodejs npm"
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  echo "jackd2 jackd/tweak_rt_limits boolean false" | debconf-set-selections 2>/dev/null || true
  apt-get update -q
  apt-get install -y -q --no-install-recommends $missing
fi

