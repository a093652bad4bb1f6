/*
 * Chooses which lane kernel renders the voices and maps each path to its name, width and function.
 * What the CPU can run is tested once and cached; the widest such path becomes the initial choice,
 * held in one atomic that the getter and setter share. A caller should take the width and the
 * kernel from the same path value, as the setter may change the choice between two reads.
 */
#include "engine/SimdPath.h"

#include <atomic>

namespace vamel
{
namespace
{
// A local static is built on first use, so the choice is ready even for a caller running during
// static initialisation.
std::atomic<int>& currentPath() noexcept
{
    static std::atomic<int> path { (int) getBestSimdPath() };
    return path;
}
} // namespace

const char* getSimdPathName(SimdPath path) noexcept
{
    switch (path)
    {
        case SimdPath::Scalar:
            return "scalar";
        case SimdPath::Sse2:
            return "SSE2";
        case SimdPath::Avx2:
            return "AVX2";
        case SimdPath::Avx512:
            return "AVX-512";
    }
    return "?";
}

// These widths must match the W each kernel passes to Lanes; the fallback of 1 goes with the
// scalar fallback of getSimdPathKernel.
int getSimdPathLanes(SimdPath path) noexcept
{
    switch (path)
    {
        case SimdPath::Scalar:
            return 1;
        case SimdPath::Sse2:
            return 2;
        case SimdPath::Avx2:
            return 4;
        case SimdPath::Avx512:
            return 8;
    }
    return 1;
}

RhodeyLanesKernel getSimdPathKernel(SimdPath path) noexcept
{
    switch (path)
    {
        case SimdPath::Scalar:
            return &renderRhodeyLanesScalar;
        case SimdPath::Sse2:
            return &renderRhodeyLanesSse2;
        case SimdPath::Avx2:
            return &renderRhodeyLanesAvx2;
        case SimdPath::Avx512:
            return &renderRhodeyLanesAvx512;
    }
    return &renderRhodeyLanesScalar;
}

namespace
{
bool cpuRuns(SimdPath path) noexcept
{
    // Fills in the data that __builtin_cpu_supports reads, which matters if this runs before
    // static constructors have; repeating it is harmless.
    __builtin_cpu_init();
    switch (path)
    {
        case SimdPath::Scalar:
        case SimdPath::Sse2:
            return true; // part of x86-64
        case SimdPath::Avx2:
            // GCC's check covers the operating system's support of the registers too.
            return __builtin_cpu_supports("avx2");
        case SimdPath::Avx512:
            // The eight-lane table lookup also uses 256-bit instructions, so both features are
            // required.
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f");
    }
    return false;
}
} // namespace

bool isSimdPathAvailable(SimdPath path) noexcept
{
    // Listed in the order of the enum's values, since the path's number is the index.
    static const bool available[numSimdPaths] = { cpuRuns(SimdPath::Scalar), cpuRuns(SimdPath::Sse2),
                                                  cpuRuns(SimdPath::Avx2), cpuRuns(SimdPath::Avx512) };
    const auto p = (int) path;
    // The range is tested first, so a number cast from outside the enum gives false without
    // reading the array.
    return p >= 0 && p < numSimdPaths && available[p];
}

SimdPath getBestSimdPath() noexcept
{
    // Counts down because higher numbers mean wider paths; Scalar needs no test and is what
    // remains.
    for (int p = numSimdPaths - 1; p > 0; --p)
        if (isSimdPathAvailable((SimdPath) p))
            return (SimdPath) p;
    return SimdPath::Scalar;
}

SimdPath getSimdPath() noexcept
{
    // Relaxed order is enough, as the number stands alone and no other data is published with it.
    return (SimdPath) currentPath().load(std::memory_order_relaxed);
}

void setSimdPath(SimdPath path) noexcept
{
    if (isSimdPathAvailable(path))
        currentPath().store((int) path, std::memory_order_relaxed);
}
} // namespace vamel
