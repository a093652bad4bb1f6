#include "engine/PortableMath.h"

#include <limits>

namespace vamel
{
namespace portable_math_detail
{
namespace
{
constexpr std::array<ExpEntry, expTableSize> makeExpTable() noexcept
{
    constexpr DoubleDouble ln2 { 0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56 };
    std::array<ExpEntry, expTableSize> table {};
    for (int j = 0; j < expTableSize; ++j)
    {
        const DoubleDouble power = expTaylor(multiply({ j / static_cast<double>(expTableSize), 0.0 }, ln2));
        table[static_cast<std::size_t>(j)] = { power.hi, power.lo / power.hi };
    }
    return table;
}
} // namespace

constexpr std::array<ExpEntry, expTableSize> expTable = makeExpTable();

double expOutsideMainRange(double x) noexcept
{
    if (x != x)
        return x + x;
    if (x > 709.8)
        return std::numeric_limits<double>::infinity();
    if (x < -745.2)
        return 0.0;

    std::uint64_t scaleBits;
    if (x > 0.0)
    {
        // 2^(k/256) itself would overflow: scale by 2^1009 after the sum.
        const double p = expReduced(x, 1009, scaleBits);
        const double scale = fromBits(scaleBits);
        return 0x1p1009 * (scale + scale * p);
    }

    // The result may be subnormal: round the sum once, to the spacing it will have there.
    const double p = expReduced(x, -1022, scaleBits);
    const double scale = fromBits(scaleBits);
    double y = scale + scale * p;
    if (y < 1.0)
    {
        double lo = scale - y + scale * p;
        const double hi = 1.0 + y;
        lo = 1.0 - hi + y + lo;
        y = (hi + lo) - 1.0;
        if (y == 0.0)
            y = 0.0; // not -0
    }
    return 0x1p-1022 * y;
}
} // namespace portable_math_detail

namespace
{
constexpr std::array<double, sineTableSize + 1> makeSineTable() noexcept
{
    // STK's pi, to fifteen digits, and its arithmetic.
    constexpr double twoPi = 2 * 3.14159265358979;
    constexpr double step = 1.0 / sineTableSize;
    std::array<double, sineTableSize + 1> table {};
    for (int i = 0; i <= sineTableSize; ++i)
        table[static_cast<std::size_t>(i)] = portableSin(twoPi * static_cast<double>(i) * step);
    return table;
}
} // namespace

constexpr std::array<double, sineTableSize + 1> sineTable = makeSineTable();
} // namespace vamel
