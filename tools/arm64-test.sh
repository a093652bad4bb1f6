#!/usr/bin/env bash
# Cross-builds the engine and its tests for arm64 (AArch64) in build/arm64 with Debian's
# g++-aarch64-linux-gnu and runs them under qemu-user (both from tools/setup-debian.sh).
#
# The arm64 STK and GoogleTest come from Debian's arm64 archive into a sysroot of the tree's own,
# build/arm64-sysroot, through an apt with its own configuration, lists, cache and status in
# build/arm64-apt: nothing is installed, dpkg's database and architectures stay as they are, and
# nothing outside build/ changes. The sysroot is fetched again only when the wanted packages change.
#
# VAMEL_ARM64_SOURCES names an apt sources file (one-line .list or deb822 .sources) to fetch from
# instead of the machine's own.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build="$root/build/arm64"
sysroot="$root/build/arm64-sysroot"
apt_dir="$root/build/arm64-apt"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}"

# What the engine's tests link, with what apt brings along for them.
wanted=(libstk-dev libgtest-dev libgmock-dev)
# Taken as already there: the RtAudio and RtMidi development files that libstk-dev asks for (the
# engine includes neither, and they would bring PulseAudio's and GLib's); the C and C++ run-times
# come from the cross toolchain's *-arm64-cross packages, listed from dpkg below.
left_out=(librtaudio-dev librtmidi-dev)

fail() {
  echo "arm64-test.sh: $*" >&2
  echo "arm64-test.sh: nothing outside build/ was changed; once the cause is fixed, run tools/arm64-test.sh again." >&2
  exit 1
}

for tool in aarch64-linux-gnu-g++ qemu-aarch64 dpkg-deb apt-get; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run tools/setup-debian.sh (as root) first."
done

# An earlier version of this script enabled arm64 in dpkg and installed :arm64 packages; neither is
# needed any more, and the private apt below does not read them.
if dpkg --print-foreign-architectures | grep -qx arm64; then
  foreign=$(dpkg-query -W -f='${binary:Package} ${db:Status-Status}\n' '*:arm64' 2>/dev/null | awk '$2 != "not-installed" {print $1}' | tr '\n' ' ' || true)
  {
    echo "arm64-test.sh: note: dpkg has the arm64 architecture enabled, which this stage no longer uses;"
    echo "  every apt-get update fetches arm64 lists for it. To remove it, as root:"
    if [ -n "$foreign" ]; then echo "    apt-get purge $foreign"; fi
    echo "    dpkg --remove-architecture arm64"
    echo "    apt-get update"
  } >&2
fi

# The sysroot's stamp: the wanted packages, then every package unpacked, one a line.
stamp="$sysroot/.packages"
stamp_key="wanted: ${wanted[*]}"

apt_private() {
  apt-get -c "$apt_dir/apt.conf" -q "$@"
}

# Writes the private apt's configuration, sources and status into build/arm64-apt.
prepare_apt() {
  # Lists from an earlier fetch would hide one that fails now.
  rm -rf "$apt_dir/state/lists"
  mkdir -p "$apt_dir"/{etc/sources.list.d,etc/preferences.d,state/lists/partial,cache/archives/partial,log}
  rm -f "$apt_dir"/etc/sources.list "$apt_dir"/etc/sources.list.d/*
  local sources
  if [ -n "${VAMEL_ARM64_SOURCES:-}" ]; then
    sources="$VAMEL_ARM64_SOURCES"
    [ -f "$sources" ] || fail "VAMEL_ARM64_SOURCES names no file: $sources"
    cp "$sources" "$apt_dir/etc/sources.list.d/"
  else
    sources="/etc/apt/sources.list /etc/apt/sources.list.d/"
    if [ -f /etc/apt/sources.list ]; then cp /etc/apt/sources.list "$apt_dir/etc/sources.list"; fi
    find /etc/apt/sources.list.d -maxdepth 1 \( -name '*.list' -o -name '*.sources' \) -exec cp {} "$apt_dir/etc/sources.list.d/" \;
  fi
  apt_sources="$sources"
  # Read after the machine's own configuration: keeps its Acquire settings (proxies, checks) and
  # drops its hooks, which would act on the machine.
  cat >"$apt_dir/apt.conf" <<EOF
#clear APT::Update::Pre-Invoke;
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
#clear DPkg::Pre-Invoke;
#clear DPkg::Post-Invoke;
#clear DPkg::Pre-Install-Pkgs;
#clear APT::Architectures;
APT::Architecture "arm64";
APT::Architectures { "arm64"; };
APT::Install-Recommends "false";
APT::Update::Error-Mode "any";
Acquire::Languages "none";
Dir::State "$apt_dir/state";
Dir::State::status "$apt_dir/state/status";
Dir::Cache "$apt_dir/cache";
Dir::Log "$apt_dir/log";
Dir::Etc::sourcelist "$apt_dir/etc/sources.list";
Dir::Etc::sourceparts "$apt_dir/etc/sources.list.d";
Dir::Etc::preferences "$apt_dir/etc/preferences";
Dir::Etc::preferencesparts "$apt_dir/etc/preferences.d";
EOF
  # The status: packages taken as installed, and held so that apt neither fetches nor replaces them.
  : >"$apt_dir/state/status"
  local name version
  while read -r name version; do
    printf 'Package: %s\nStatus: hold ok installed\nArchitecture: arm64\nMulti-Arch: same\nVersion: %s\nDescription: from %s-arm64-cross\n\n' \
      "$name" "$version" "$name" >>"$apt_dir/state/status"
  done < <(dpkg-query -W -f='${Package} ${Version} ${db:Status-Status}\n' '*-arm64-cross' | awk '$3 == "installed" {sub(/-arm64-cross$/, "", $1); print $1, $2}')
  grep -qx 'Package: libc6' "$apt_dir/state/status" || fail "libc6-arm64-cross is not installed: run tools/setup-debian.sh (as root) first."
  for name in "${left_out[@]}"; do
    printf 'Package: %s\nStatus: hold ok installed\nArchitecture: arm64\nMulti-Arch: same\nVersion: 0\nDescription: not needed\n\n' \
      "$name" >>"$apt_dir/state/status"
  done
}

# Prints apt's errors and warnings from a log, indented.
apt_errors() {
  grep -E '^(E: |W: |Err:)' "$1" | sed 's/^/  /' | head -20 >&2 || true
}

fetch_sysroot() {
  prepare_apt
  local log="$apt_dir/log/fetch.log"

  # apt-get update also exits 0 when a list could not be fetched: Error-Mode any makes that an
  # error, and the arm64 Packages lists must be there afterwards.
  if ! apt_private update >"$log" 2>&1 || ! compgen -G "$apt_dir/state/lists/*_binary-arm64_Packages*" >/dev/null; then
    apt_errors "$log"
    fail "step 'lists update': could not fetch Debian's arm64 package lists from the sources in $apt_sources (see $log)."
  fi

  # The packages apt picks, as "name version arch" lines.
  local picked
  if ! apt_private install -s "${wanted[@]}" >"$log" 2>&1; then
    apt_errors "$log"
    fail "step 'download': apt could not pick the arm64 packages for ${wanted[*]} from the sources in $apt_sources (see $log)."
  fi
  # "Inst name [old version] (version origins [arch])": one with an old version would replace a
  # package taken as there.
  if grep -q '^Inst [^ ]* \[' "$log"; then
    grep '^Inst [^ ]* \[' "$log" | sed 's/^/  /' >&2
    fail "step 'download': apt would replace packages taken as there (see $log)."
  fi
  picked=$(sed -En 's/^Inst ([^ ]+) \(([^ ]+) [^[]*\[([^]]+)\].*/\1 \2 \3/p' "$log")
  [ -n "$picked" ] || fail "step 'download': apt picked no package for ${wanted[*]} (see $log)."
  if ! apt_private install -y -d "${wanted[@]}" >"$log" 2>&1; then
    apt_errors "$log"
    fail "step 'download': could not download the arm64 packages for ${wanted[*]} from the sources in $apt_sources (see $log)."
  fi

  rm -rf "$sysroot.new"
  mkdir -p "$sysroot.new"
  local name version arch deb
  while read -r name version arch; do
    deb="$apt_dir/cache/archives/${name}_${version//:/%3a}_${arch}.deb"
    [ -f "$deb" ] || fail "step 'unpack': $name $version ($arch) was not downloaded to $deb."
    dpkg-deb -x "$deb" "$sysroot.new" || fail "step 'unpack': could not unpack $deb into $sysroot.new."
  done <<<"$picked"
  if [ ! -e "$sysroot.new/usr/lib/aarch64-linux-gnu/libstk.so" ] || [ ! -d "$sysroot.new/usr/lib/aarch64-linux-gnu/cmake/GTest" ]; then
    fail "step 'unpack': the unpacked packages hold no arm64 libstk.so or GTest CMake package."
  fi
  printf '%s\n%s\n' "$stamp_key" "$picked" >"$sysroot.new/.packages"
  rm -rf "$sysroot"
  mv "$sysroot.new" "$sysroot"
  # The unpacked files keep the packages' times, which need not be newer than the objects built
  # against the sysroot before: that build starts anew.
  rm -rf "$build"
  echo "arm64: sysroot $sysroot holds $(wc -l <<<"$picked") packages"
}

started=$SECONDS
if [ -f "$stamp" ] && [ "$(head -n 1 "$stamp")" = "$stamp_key" ]; then
  echo "arm64: reusing the sysroot $sysroot ($(($(wc -l <"$stamp") - 1)) packages)"
else
  fetch_sysroot
fi
fetched=$SECONDS

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux-gnu.cmake" \
  -DVAMEL_ARM64_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=Release -DVAMEL_ENGINE_ONLY=ON -DVAMEL_WERROR=ON
cmake --build "$build" -j "$jobs"
built=$SECONDS

# ctest runs every test program, and gtest's discovery, through the toolchain's qemu-aarch64.
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs"
echo "arm64: fetch $((fetched - started)) s, build $((built - fetched)) s, tests $((SECONDS - built)) s"
