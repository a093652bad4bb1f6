/*
 * Keeps a constant table with one row per rendering path, and one process-wide choice among the
 * rows. A SimdPath value is itself the row's index, which the compile-time checks enforce, so
 * lookups need no search. The choice starts at the widest row this CPU runs when it is first read
 * or set, and setSimdPath then changes it only to another row the CPU runs.
 */
#include "engine/SimdPath.h"

#include <atomic>
#include <iterator>

namespace vamel
{
namespace
{
// One SIMD path: its name, the voices each kernel call renders, the kernel, and whether this CPU
// (and its operating system) runs it.
struct PathRow
{
    SimdPath path;
    const char* name;
    int lanes;
    RhodeyLanesKernel kernel;
    bool (*cpuRuns)() noexcept;
};

bool always() noexcept
{
    return true;
}

#if defined(__x86_64__)
// GCC's checks cover the operating system's support of the registers too.
bool cpuRunsAvx2() noexcept
{
    // Fills in the CPU data the check reads, in case a static initialiser gets here before the
    // runtime has done so.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

bool cpuRunsAvx512() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f");
}
#endif

// From the narrowest to the widest, in the order of SimdPath.
constexpr PathRow paths[] = {
    { SimdPath::Scalar, "scalar", 1, &renderRhodeyLanesScalar, &always },
#if defined(__x86_64__)
    { SimdPath::Sse2, "SSE2", 2, &renderRhodeyLanesSse2, &always }, // part of x86-64
    { SimdPath::Avx2, "AVX2", 4, &renderRhodeyLanesAvx2, &cpuRunsAvx2 },
    { SimdPath::Avx512, "AVX-512", 8, &renderRhodeyLanesAvx512, &cpuRunsAvx512 },
#elif defined(__aarch64__)
    { SimdPath::Neon, "Neon", 2, &renderRhodeyLanesNeon, &always }, // part of AArch64
#endif
};

constexpr bool rowsInPathOrder() noexcept
{
    // The kernels write each frame capacity floats after the last, so a wider vector would spill
    // into the next frame.
    for (int p = 0; p < (int) std::size(paths); ++p)
        if (paths[p].path != (SimdPath) p || paths[p].lanes < 1 || paths[p].lanes > RhodeyLanes::capacity ||
            (p > 0 && paths[p].lanes < paths[p - 1].lanes))
            return false;
    return true;
}
static_assert(std::size(paths) == numSimdPaths, "one row per path");
static_assert(rowsInPathOrder(), "rows in SimdPath's order, each within the lanes' capacity, widening");

const PathRow* findRow(SimdPath path) noexcept
{
    const auto p = (int) path;
    // A value cast from outside the enum gives null, and each caller then supplies its own
    // fallback.
    return p >= 0 && p < numSimdPaths ? &paths[p] : nullptr;
}

std::atomic<int>& currentPath() noexcept
{
    static std::atomic<int> path { (int) getBestSimdPath() };
    return path;
}
} // namespace

const char* getSimdPathName(SimdPath path) noexcept
{
    const PathRow* row = findRow(path);
    return row != nullptr ? row->name : "?";
}

int getSimdPathLanes(SimdPath path) noexcept
{
    const PathRow* row = findRow(path);
    return row != nullptr ? row->lanes : 1;
}

RhodeyLanesKernel getSimdPathKernel(SimdPath path) noexcept
{
    const PathRow* row = findRow(path);
    return row != nullptr ? row->kernel : paths[0].kernel;
}

bool isSimdPathAvailable(SimdPath path) noexcept
{
    struct Available
    {
        bool path[numSimdPaths];
    };
    // The CPU is probed once, on the first call; later calls only read the array.
    static const Available available = []
    {
        Available a {};
        for (int p = 0; p < numSimdPaths; ++p)
            a.path[p] = paths[p].cpuRuns();
        return a;
    }();
    const auto p = (int) path;
    return p >= 0 && p < numSimdPaths && available.path[p];
}

SimdPath getBestSimdPath() noexcept
{
    // With AVX2 but no AVX-512, row 3 fails and row 2 is returned; row 0 needs no test.
    for (int p = numSimdPaths - 1; p > 0; --p)
        if (isSimdPathAvailable((SimdPath) p))
            return (SimdPath) p;
    return SimdPath::Scalar;
}

SimdPath getSimdPath() noexcept
{
    // Relaxed order is enough because the number only selects a constant row and publishes no
    // other data.
    return (SimdPath) currentPath().load(std::memory_order_relaxed);
}

void setSimdPath(SimdPath path) noexcept
{
    if (isSimdPathAvailable(path))
        currentPath().store((int) path, std::memory_order_relaxed);
}
} // namespace vamel
