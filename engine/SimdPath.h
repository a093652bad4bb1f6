#pragma once

#include "engine/RhodeyLanes.h"

namespace vamel
{
// The ways the voices can be rendered: one at a time, or side by side in vector registers. The
// paths are those of the processor the engine is built for, the narrowest first. Every path
// renders the same samples, bit for bit. SimdPath.cpp holds one table row per path.
enum class SimdPath : int
{
    Scalar = 0,
#if defined(__x86_64__)
    Sse2 = 1,
    Avx2 = 2,
    Avx512 = 3,
#elif defined(__aarch64__)
    Neon = 1,
#endif
};

#if defined(__x86_64__)
inline constexpr int numSimdPaths = 4;
#elif defined(__aarch64__)
inline constexpr int numSimdPaths = 2;
#else
inline constexpr int numSimdPaths = 1;
#endif

const char* getSimdPathName(SimdPath path) noexcept;
// Voices per kernel call.
int getSimdPathLanes(SimdPath path) noexcept;
RhodeyLanesKernel getSimdPathKernel(SimdPath path) noexcept;
// Whether this CPU (and its operating system) runs the path.
bool isSimdPathAvailable(SimdPath path) noexcept;
// The widest path available.
SimdPath getBestSimdPath() noexcept;

// The path every channel renders its voices through; at first the best available. Setting a
// path this CPU lacks changes nothing. For tests and the benchmark.
SimdPath getSimdPath() noexcept;
void setSimdPath(SimdPath path) noexcept;
} // namespace vamel
