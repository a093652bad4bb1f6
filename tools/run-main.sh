#!/usr/bin/env bash
# Installs what is needed, builds Vamel, renders the demo song to a WAV file and installs the
# VST3 and LV2 plug-ins and the factory presets for the user.
source "$(dirname "$0")/common.sh"
install_packages
build="$root/build/release"
configure_and_build "$build" -DCMAKE_BUILD_TYPE=Release
"$build/tools/render/vamel-render" "$build/demo/vamel-demo.mid" -o "$root/vamel-demo.wav"
"$root/tools/install.sh" "$build"
