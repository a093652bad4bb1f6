#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace vamel
{
// exp and sin of the engine's own, made of IEEE additions, multiplications and divisions alone, so
// that a render gives the same bits on every CPU: libm's variants for different instruction sets
// differ in the last bit. Built, like the whole engine, without fused multiply-adds.

// e^x within 0.51 units in the last place over the whole range, overflow to infinity and the
// subnormal results included. Cheap enough for every sample.
double portableExp(double x) noexcept;

// sin x, correctly rounded but for ties closer than 2^-100, for |x| below 2^20. Slow: for tables and
// coefficients. Usable in constant expressions.
constexpr double portableSin(double x) noexcept;

// The sine table of stk::SineWave, tableSize + 1 entries: entry i is sin(i * 2 pi / tableSize) with
// STK's value of pi and its order of operations, each correctly rounded.
constexpr int sineTableSize = 2048;
extern const std::array<double, sineTableSize + 1> sineTable;

namespace portable_math_detail
{
// A value as the unevaluated sum hi + lo, |lo| at most half a unit in the last place of hi.
struct DoubleDouble
{
    double hi;
    double lo;
};

constexpr DoubleDouble quickTwoSum(double a, double b) noexcept
{
    const double s = a + b;
    return { s, b - (s - a) };
}

constexpr DoubleDouble twoSum(double a, double b) noexcept
{
    const double s = a + b;
    const double v = s - a;
    return { s, (a - (s - v)) + (b - v) };
}

// Dekker's product: exact as long as nothing overflows.
constexpr DoubleDouble twoProduct(double a, double b) noexcept
{
    constexpr double splitter = 134217729.0; // 2^27 + 1
    const double ta = splitter * a;
    const double aHi = ta - (ta - a);
    const double aLo = a - aHi;
    const double tb = splitter * b;
    const double bHi = tb - (tb - b);
    const double bLo = b - bHi;
    const double p = a * b;
    return { p, ((aHi * bHi - p) + aHi * bLo + aLo * bHi) + aLo * bLo };
}

constexpr DoubleDouble add(DoubleDouble a, DoubleDouble b) noexcept
{
    DoubleDouble s = twoSum(a.hi, b.hi);
    const DoubleDouble t = twoSum(a.lo, b.lo);
    s = quickTwoSum(s.hi, s.lo + t.hi);
    return quickTwoSum(s.hi, s.lo + t.lo);
}

constexpr DoubleDouble negate(DoubleDouble a) noexcept
{
    return { -a.hi, -a.lo };
}

constexpr DoubleDouble multiply(DoubleDouble a, DoubleDouble b) noexcept
{
    const DoubleDouble p = twoProduct(a.hi, b.hi);
    return quickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

constexpr DoubleDouble divide(DoubleDouble a, double b) noexcept
{
    const double q = a.hi / b;
    const DoubleDouble p = twoProduct(q, b);
    const DoubleDouble s = twoSum(a.hi, -p.hi);
    return quickTwoSum(q, ((s.hi + s.lo) - p.lo + a.lo) / b);
}

constexpr double magnitude(double x) noexcept
{
    return x < 0.0 ? -x : x;
}

// The Taylor series of sin (odd) or cos (even) at |r| <= pi/4, until its terms stop counting.
constexpr DoubleDouble taylor(DoubleDouble r, bool odd) noexcept
{
    const DoubleDouble r2 = multiply(r, r);
    DoubleDouble term = odd ? r : DoubleDouble { 1.0, 0.0 };
    DoubleDouble sum = term;
    for (int n = odd ? 3 : 2; n < 60; n += 2)
    {
        term = divide(multiply(term, r2), -static_cast<double>((n - 1) * n));
        sum = add(sum, term);
        if (magnitude(term.hi) < 0x1p-110 * magnitude(sum.hi))
            break;
    }
    return sum;
}

// e^a for |a| <= 1 in double-double; for the table of portableExp.
constexpr DoubleDouble expTaylor(DoubleDouble a) noexcept
{
    DoubleDouble term { 1.0, 0.0 };
    DoubleDouble sum = term;
    for (int n = 1; n < 60; ++n)
    {
        term = divide(multiply(term, a), static_cast<double>(n));
        sum = add(sum, term);
        if (magnitude(term.hi) < 0x1p-110)
            break;
    }
    return sum;
}

// 2^(j/256) for j = 0..255 as its nearest double and the relative rest.
struct ExpEntry
{
    double scale;
    double tail;
};
constexpr int expTableBits = 8;
constexpr int expTableSize = 1 << expTableBits;
extern const std::array<ExpEntry, expTableSize> expTable;

double expOutsideMainRange(double x) noexcept;
} // namespace portable_math_detail

constexpr double portableSin(double x) noexcept
{
    using namespace portable_math_detail;
    if (x != x || x - x != 0.0) // NaN or infinite
        return x - x;

    // pi/2 in three parts, 161 bits in all.
    constexpr double halfPi1 = 0x1.921fb54442d18p+0;
    constexpr double halfPi2 = 0x1.1a62633145c07p-54;
    constexpr double halfPi3 = -0x1.f1976b7ed8fbcp-110;
    constexpr double twoOverPi = 0x1.45f306dc9c883p-1;

    const double q = x * twoOverPi;
    const auto k = static_cast<long long>(q < 0.0 ? q - 0.5 : q + 0.5);
    const auto kd = static_cast<double>(k);
    DoubleDouble r = add({ x, 0.0 }, negate(twoProduct(kd, halfPi1)));
    r = add(r, negate(twoProduct(kd, halfPi2)));
    r = add(r, { -kd * halfPi3, 0.0 });

    const int quadrant = static_cast<int>(k & 3);
    const double value = taylor(r, quadrant % 2 == 0).hi;
    return quadrant >= 2 ? -value : value;
}

namespace portable_math_detail
{
// x = k ln2/256 + r with |r| <= ln2/512, so that e^x = 2^(k/256) e^r. Gives the bits of 2^(k/256)
// less exponentAdjustment powers of two, and e^r - 1 plus the table's rest. For |x| <= 745.2.
inline double expReduced(double x, std::int64_t exponentAdjustment, std::uint64_t& scaleBits) noexcept
{
    constexpr double inverseLn2N = 0x1.71547652b82fep+8;
    constexpr double roundingShift = 0x1.8p52;
    constexpr double negativeLn2HiN = -0x1.62e42fef80000p-9; // 34 bits: k times it is exact
    constexpr double negativeLn2LoN = -0x1.1cf79abc9e3b4p-44;

    double kd = inverseLn2N * x + roundingShift;
    std::uint64_t ki;
    std::memcpy(&ki, &kd, sizeof ki);
    kd -= roundingShift;
    const double r = (x + kd * negativeLn2HiN) + kd * negativeLn2LoN;

    const ExpEntry& entry = expTable[ki & (expTableSize - 1)];
    std::memcpy(&scaleBits, &entry.scale, sizeof scaleBits);
    scaleBits += ((ki >> expTableBits) - static_cast<std::uint64_t>(exponentAdjustment)) << 52;

    // The Taylor series of e^r - 1 to r^6.
    const double r2 = r * r;
    return (entry.tail + r) + r2 * (0.5 + r * (1.0 / 6.0)) +
           (r2 * r2) * ((1.0 / 24.0 + r * (1.0 / 120.0)) + r2 * (1.0 / 720.0));
}

inline double fromBits(std::uint64_t bits) noexcept
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
} // namespace portable_math_detail

inline double portableExp(double x) noexcept
{
    using namespace portable_math_detail;
    // Within these bounds every step of the sum is a normal number.
    if (! (x < 512.0 && x > -512.0))
        return expOutsideMainRange(x);
    std::uint64_t scaleBits;
    const double p = expReduced(x, 0, scaleBits);
    const double scale = fromBits(scaleBits);
    return scale + scale * p;
}
} // namespace vamel
