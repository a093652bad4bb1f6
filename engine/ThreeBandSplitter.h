#pragma once

#include "engine/PortableMath.h"

namespace vamel
{
// Splits a signal into a low band (four-stage low-pass at 1500 Hz), a high band
// (the input delayed by three samples minus a four-stage low-pass at 2100 Hz) and
// the mid band that remains. With unity gains the bands add up to the delayed input.
struct ThreeBandSplitter
{
    struct Bands
    {
        double low;
        double mid;
        double high;
    };

    // Denormal guard added to the first stage of each cascade at every sample.
    static constexpr double epsilon = 1.0 / 4294967295.0;

    static constexpr double lowFrequency = 1500.0;
    static constexpr double highFrequency = 2100.0;

    double lowCoefficient;
    double lowStages[4];
    double highCoefficient;
    double highStages[4];
    double history[3];
    double lowGain;
    double midGain;
    double highGain;

    // Clears every stage, sets unity gains and the coefficients for rate.
    void init(int rate) noexcept;

    // Recomputes the coefficients only; a rate of 0 or below leaves them as they are.
    void setSampleRate(int rate) noexcept;

    Bands process(double x) noexcept;

    static double coefficientFor(double frequency, int rate) noexcept;
};

static_assert(sizeof(ThreeBandSplitter) == 16 * sizeof(double), "a plain record of sixteen doubles");

inline ThreeBandSplitter::Bands ThreeBandSplitter::process(double x) noexcept
{
    const double c = lowCoefficient;
    const double h = highCoefficient;

    lowStages[0] = (x - lowStages[0]) * c + epsilon + lowStages[0];
    lowStages[1] = (lowStages[0] - lowStages[1]) * c + lowStages[1];
    lowStages[2] = (lowStages[1] - lowStages[2]) * c + lowStages[2];
    lowStages[3] = (lowStages[2] - lowStages[3]) * c + lowStages[3];
    const double low = lowStages[3];

    highStages[0] = (x - highStages[0]) * h + epsilon + highStages[0];
    highStages[1] = (highStages[0] - highStages[1]) * h + highStages[1];
    highStages[2] = (highStages[1] - highStages[2]) * h + highStages[2];
    highStages[3] = (highStages[2] - highStages[3]) * h + highStages[3];

    const double high = history[2] - highStages[3];
    const double mid = history[2] - (high + low);

    history[2] = history[1];
    history[1] = history[0];
    history[0] = x;

    return { low * lowGain, mid * midGain, high * highGain };
}

// e^u - 1 for u >= 0, 1 - e^-u below: odd, slope 1 at 0, no clipping.
inline double driveCurve(double u) noexcept
{
    return u >= 0.0 ? portableExp(u) - 1.0 : 1.0 - portableExp(-u);
}

// Drives x by d; from d = 1 on small signals keep unity gain.
inline double applyDrive(double x, double d) noexcept
{
    const double y = driveCurve(d * x);
    return d >= 1.0 ? y / d : y;
}

// The low band at half weight.
inline double mixBands(double low, double mid, double high) noexcept
{
    return (0.5 * low + mid) + high;
}
} // namespace vamel
