# Cross-builds for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu. The compiler brings the arm64
# C and C++ run-times (in /usr/aarch64-linux-gnu); every other arm64 library (STK, GoogleTest) and its
# CMake package comes from the sysroot VAMEL_ARM64_SYSROOT, Debian's arm64 packages unpacked by
# tools/arm64-test.sh (build/arm64-sysroot by default), never from the machine's own folders. The
# built programs, the tests' discovery and ctest run through qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

if(NOT VAMEL_ARM64_SYSROOT)
  get_filename_component(VAMEL_ARM64_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../../build/arm64-sysroot" ABSOLUTE)
endif()
if(NOT IS_DIRECTORY "${VAMEL_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu")
  message(FATAL_ERROR "No arm64 sysroot at ${VAMEL_ARM64_SYSROOT}: tools/arm64-test.sh fetches it")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VAMEL_ARM64_SYSROOT)

set(CMAKE_FIND_ROOT_PATH "${VAMEL_ARM64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every folder of the sysroot that holds a shared library: the linker resolves the libraries that
# libstk.so needs there, and the programs' loader finds them there.
file(GLOB_RECURSE _vamel_arm64_libs LIST_DIRECTORIES false "${VAMEL_ARM64_SYSROOT}/*.so" "${VAMEL_ARM64_SYSROOT}/*.so.*")
set(_vamel_arm64_lib_dirs "")
foreach(lib IN LISTS _vamel_arm64_libs)
  get_filename_component(dir "${lib}" DIRECTORY)
  list(APPEND _vamel_arm64_lib_dirs "${dir}")
endforeach()
list(REMOVE_DUPLICATES _vamel_arm64_lib_dirs)
list(SORT _vamel_arm64_lib_dirs)
string(REPLACE ";" ":" _vamel_arm64_lib_path "${_vamel_arm64_lib_dirs}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${_vamel_arm64_lib_path}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wl,-rpath-link,${_vamel_arm64_lib_path}")

# The loader and the C and C++ run-times are the cross toolchain's; the sysroot's libraries follow.
find_program(VAMEL_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VAMEL_QEMU_AARCH64} -L /usr/aarch64-linux-gnu
    -E LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib:${_vamel_arm64_lib_path})
