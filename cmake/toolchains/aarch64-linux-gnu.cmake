# Cross-builds for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu, against the arm64 packages of
# Debian's multiarch (libstk-dev:arm64, libgtest-dev:arm64): headers from /usr/include, libraries and
# CMake packages from the arm64 folders, /usr/lib/aarch64-linux-gnu. The built programs, the tests'
# discovery and ctest run through qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The programs run on the arm64 C library of Debian's multiarch (libc6:arm64, in the machine's own
# root, beside the arm64 STK), as on an arm64 Debian: its loader, libm and libstdc++ all from one build.
find_program(VAMEL_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VAMEL_QEMU_AARCH64} -L /)
