/*
 * Holds portableExp, portableSin and sineTable to long double results, measured in units in the
 * last place, and to exact values at edges. Random arguments from fixed seeds feed ulpError, and
 * the largest error is judged after each loop, so one bad argument shows up as the worst case.
 * Exact comparisons cover what an error figure handles badly: infinities, NaN, signed zero and the
 * smallest results. The table test also builds an STK oscillator first, because its constructor
 * fills the static table that is compared.
 */
#include "engine/PortableMath.h"

#include <gtest/gtest.h>
#include <stk/SineWave.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
using vamel::portableExp;
using vamel::portableSin;
using vamel::sineTable;

// The distance of x from the true value, in units in the last place of the double nearest that
// value; long double's wider mantissa stands in for the true value.
double ulpError(double x, long double truth)
{
    // frexp gives truth as m * 2^exponent with m in [0.5, 1), so a 53-digit double has spacing
    // 2^(exponent - 53) there. For truth 1.0 the exponent is 1 and the unit 2^-52.
    int exponent = 0;
    std::frexp(static_cast<double>(truth), &exponent);
    // This is -1021 - 53 = -1074, the spacing of the subnormals. Without this floor, the unit
    // would go on shrinking below the normal range and a correctly rounded subnormal would count
    // as a huge error.
    const int lowest = std::numeric_limits<double>::min_exponent - std::numeric_limits<double>::digits;
    const long double ulp = std::ldexp(1.0L, std::max(exponent - std::numeric_limits<double>::digits, lowest));
    return static_cast<double>(std::fabs(static_cast<long double>(x) - truth) / ulp);
}

struct Range
{
    const char* use;
    double from, to;
};

// Random arguments over each range the engine uses, and the edges beyond it. libm's figure is shown,
// not judged: it varies by CPU, which is why the engine has its own.
TEST(PortableExpTest, StaysWithinAFractionOverHalfAUnitInTheLastPlace)
{
    // The last four ranges join end to end from -745.13 to 709.78. The first three lie inside the
    // main range and put 20000 samples each into narrower stretches.
    const Range ranges[] = {
        { "drive (|d x|)", 0.0, 64.0 },
        { "low-pass pole", -80.0, 0.0 },
        { "small", -1e-3, 1e-3 },
        { "main range", -512.0, 512.0 },
        { "towards overflow", 512.0, 709.78 },
        { "towards the subnormals", -708.4, -512.0 },
        { "subnormal results", -745.13, -708.4 },
    };
    std::mt19937_64 random(7);
    for (const Range& range : ranges)
    {
        std::uniform_real_distribution<double> argument(range.from, range.to);
        double worst = 0.0, worstLibm = 0.0, worstAt = 0.0;
        for (int i = 0; i < 20000; ++i)
        {
            const double x = argument(random);
            // Widening x to long double is exact, so both functions see the same argument and the
            // error is the function's alone.
            const long double truth = std::exp(static_cast<long double>(x));
            const double error = ulpError(portableExp(x), truth);
            if (error > worst)
            {
                worst = error;
                worstAt = x;
            }
            worstLibm = std::max(worstLibm, ulpError(std::exp(x), truth));
        }
        // Rounding alone can cost 0.5, so 0.505 leaves 0.005 for the calculation itself.
        EXPECT_LE(worst, 0.505) << range.use << ", at " << std::hexfloat << worstAt;
        std::printf("%-24s ours %.4f, libm %.4f units in the last place\n", range.use, worst, worstLibm);
    }
}

TEST(PortableExpTest, EdgesOfTheRangeAndSpecialValues)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double largest = std::numeric_limits<double>::max();
    const double tiniest = std::numeric_limits<double>::denorm_min();
    struct Case
    {
        double x, expected;
    };
    const Case cases[] = {
        { 0.0, 1.0 },
        { -0.0, 1.0 },
        { 1.0, 0x1.5bf0a8b145769p+1 },
        { -1.0, 0x1.78b56362cef38p-2 },
        { 0x1p-60, 1.0 },
        { 0x1.62e42fefa39efp+9, 0x1.fffffffffff2ap+1023 }, // the largest argument with a finite result
        { 709.79, infinity },
        { 1e300, infinity },
        { infinity, infinity },
        { -708.5, 0x0.e6cf6d08897acp-1022 }, // subnormal
        { -745.13, tiniest },
        { -745.14, 0.0 },
        { -1e300, 0.0 },
        { -infinity, 0.0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(portableExp(c.x), c.expected) << std::hexfloat << c.x;
    // The table above accepts infinity for slightly larger arguments, so this makes sure the last
    // finite case stays below the largest double.
    EXPECT_LT(portableExp(0x1.62e42fefa39efp+9), largest);
    EXPECT_TRUE(std::isnan(portableExp(std::numeric_limits<double>::quiet_NaN())));
    // -0.0 == 0.0 holds, so the equality check above would let a negative zero through.
    EXPECT_FALSE(std::signbit(portableExp(-745.14)));
}

TEST(PortableSinTest, IsCorrectlyRoundedAndOddWithNaNForNonFiniteArguments)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> argument(-1000.0, 1000.0);
    double worst = 0.0;
    for (int i = 0; i < 20000; ++i)
    {
        // The first 10000 arguments lie within -1 to 1, the rest within -1000 to 1000, where the
        // argument must first be reduced by many periods.
        const double x = i < 10000 ? argument(random) / 1000.0 : argument(random);
        worst = std::max(worst, ulpError(portableSin(x), std::sin(static_cast<long double>(x))));
        ASSERT_EQ(portableSin(-x), -portableSin(x)) << std::hexfloat << x;
    }
    EXPECT_LE(worst, 0.5 + 1e-3);

    EXPECT_EQ(portableSin(0.0), 0.0);
    EXPECT_EQ(portableSin(3.141592653589793), 0x1.1a62633145c07p-53); // pi less its double
    EXPECT_TRUE(std::isnan(portableSin(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(portableSin(std::numeric_limits<double>::quiet_NaN())));
}

// The engine's sine table is STK's, each entry rounded correctly where libm may miss by one unit.
TEST(SineTableTest, HoldsStksEntriesCorrectlyRounded)
{
    struct Shown : stk::SineWave
    {
        static const stk::StkFrames& table() { return table_; }
    };
    const Shown oscillator; // fills STK's table
    const stk::StkFrames& stkTable = Shown::table();
    // Stops the test here on a mismatch, since the loop below indexes both tables with one
    // counter.
    ASSERT_EQ(stkTable.size(), sineTable.size());

    double worst = 0.0;
    int differing = 0;
    for (std::size_t i = 0; i < sineTable.size(); ++i)
    {
        // The argument is rounded as a double before the sine is taken, so the truth is the sine
        // of this x, not of the ideal fraction of a period.
        const double x = stk::TWO_PI * static_cast<double>(i) * (1.0 / vamel::sineTableSize);
        worst = std::max(worst, ulpError(sineTable[i], std::sin(static_cast<long double>(x))));
        if (sineTable[i] != stkTable[i])
        {
            ++differing;
            // nextafter moves one representable double towards our entry, so this passes when the
            // two tables differ by exactly one step.
            EXPECT_EQ(std::nextafter(stkTable[i], sineTable[i]), sineTable[i]) << "entry " << i;
        }
    }
    EXPECT_LE(worst, 0.5 + 1e-3);
    EXPECT_LE(differing, 8);
    EXPECT_EQ(sineTable[0], 0.0);
    // Entry 512 of 2048 is a quarter period, where the sine peaks.
    EXPECT_EQ(sineTable[512], 1.0);
}
} // namespace
