/*
 * Checks how a SIMD path is described, ranked and chosen. The loops run over one table that lists
 * the paths from narrowest to widest with their expected names and lane counts. The chosen path is
 * shared by the whole process, so the fixture saves it before a test and puts it back afterwards.
 */
#include "engine/SimdPath.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace vamel;

namespace
{
struct PathRow
{
    SimdPath path;
    const char* name;
    int lanes;
};

const PathRow rows[] = {
    { SimdPath::Scalar, "scalar", 1 },
    { SimdPath::Sse2, "SSE2", 2 },
    { SimdPath::Avx2, "AVX2", 4 },
    { SimdPath::Avx512, "AVX-512", 8 },
};

// Restores the process-wide path after each test.
class SimdPathTest : public ::testing::Test
{
protected:
    void TearDown() override { setSimdPath(saved); }
    SimdPath saved = getSimdPath();
};
} // namespace

TEST_F(SimdPathTest, EachPathHasItsNameLanesAndAKernelOfItsOwn)
{
    std::set<RhodeyLanesKernel> kernels;
    for (const PathRow& row : rows)
    {
        EXPECT_EQ(std::string(getSimdPathName(row.path)), row.name);
        EXPECT_EQ(getSimdPathLanes(row.path), row.lanes) << row.name;
        EXPECT_LE(getSimdPathLanes(row.path), RhodeyLanes::capacity) << row.name;
        kernels.insert(getSimdPathKernel(row.path));
    }
    EXPECT_EQ(kernels.size(), std::size(rows));
}

TEST_F(SimdPathTest, ScalarAndSse2RunEverywhereAndTheBestIsTheWidestThatRuns)
{
    EXPECT_TRUE(isSimdPathAvailable(SimdPath::Scalar));
    EXPECT_TRUE(isSimdPathAvailable(SimdPath::Sse2));
    const SimdPath best = getBestSimdPath();
    EXPECT_TRUE(isSimdPathAvailable(best));
    for (const PathRow& row : rows)
    {
        // Enum values grow with the width, so a larger number means a wider path, and none beyond
        // the best may be available.
        if ((int) row.path > (int) best)
        {
            EXPECT_FALSE(isSimdPathAvailable(row.path)) << row.name;
        }
    }
}

TEST_F(SimdPathTest, APathIsChosenOnlyWhereTheCpuRunsIt)
{
    for (const PathRow& row : rows)
    {
        // Starting from Scalar makes a refused request visible: the path then simply stays Scalar.
        setSimdPath(SimdPath::Scalar);
        setSimdPath(row.path);
        EXPECT_EQ(getSimdPath(), isSimdPathAvailable(row.path) ? row.path : SimdPath::Scalar) << row.name;
    }
}
