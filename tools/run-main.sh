#!/usr/bin/env bash
# Installs what is needed, builds Vamel and runs its test suite.
source "$(dirname "$0")/common.sh"
install_packages
configure_and_build "$root/build/release" -DCMAKE_BUILD_TYPE=Release
run_tests "$root/build/release"
