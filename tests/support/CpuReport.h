#pragma once

// Which SIMD paths this CPU runs, found apart from the engine's own check: on x86-64 from the
// flags Linux lists in /proc/cpuinfo (which it lists only where the kernel also keeps the
// registers), elsewhere from what the architecture always has.

#include "engine/SimdPath.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vamel::testing
{
// The flags of the first processor in /proc/cpuinfo; empty when it cannot be read.
inline std::set<std::string> cpuInfoFlags()
{
    std::ifstream file("/proc/cpuinfo");
    std::string line;
    while (std::getline(file, line))
        if (line.rfind("flags", 0) == 0 && line.find(':') != std::string::npos)
        {
            std::istringstream words(line.substr(line.find(':') + 1));
            return { std::istream_iterator<std::string>(words), std::istream_iterator<std::string>() };
        }
    return {};
}

struct CpuReport
{
    bool runs = false;
    std::string why;
};

// Whether this CPU runs the path, and why, by the path's name.
inline CpuReport reportCpu(SimdPath path)
{
    const std::string name = getSimdPathName(path);
    if (name == "scalar")
        return { true, "the scalar path runs everywhere" };
#if defined(__x86_64__)
    struct Needs
    {
        const char* path;
        std::vector<std::string> flags;
    };
    static const Needs needs[] = {
        { "SSE2", { "sse2" } },
        { "AVX2", { "avx2" } },
        { "AVX-512", { "avx2", "avx512f" } },
    };
    static const std::set<std::string> flags = cpuInfoFlags();
    if (flags.empty())
        return { false, "/proc/cpuinfo lists no flags" };
    for (const Needs& n : needs)
        if (name == n.path)
        {
            std::string listed;
            for (const std::string& flag : n.flags)
            {
                if (flags.count(flag) == 0)
                    return { false, name + " is not on this CPU: /proc/cpuinfo lists no " + flag };
                listed += " " + flag;
            }
            return { true, name + " is on this CPU: /proc/cpuinfo lists" + listed };
        }
#elif defined(__aarch64__)
    if (name == "Neon")
        return { true, "Neon is part of AArch64" };
#endif
    return { false, "no CPU report for the path " + name };
}

// For a test of one path, in its body: fails where the engine and the CPU's report disagree on the
// path, and skips, saying why, where the CPU lacks it.
#define VAMEL_SKIP_UNLESS_THE_CPU_RUNS(path)                                                                           \
    do                                                                                                                 \
    {                                                                                                                  \
        const vamel::testing::CpuReport cpuReport = vamel::testing::reportCpu(path);                                   \
        ASSERT_EQ(isSimdPathAvailable(path), cpuReport.runs) << cpuReport.why;                                         \
        if (! cpuReport.runs)                                                                                          \
            GTEST_SKIP() << cpuReport.why;                                                                             \
    } while (false)

// A test name for a path given by its number: its name without the hyphen ("AVX512").
inline std::string simdPathTestName(int path)
{
    std::string name = getSimdPathName((SimdPath) path);
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name;
}

// How many paths this CPU runs.
inline int countPathsTheCpuRuns()
{
    int count = 0;
    for (int p = 0; p < numSimdPaths; ++p)
        count += reportCpu((SimdPath) p).runs ? 1 : 0;
    return count;
}
} // namespace vamel::testing
