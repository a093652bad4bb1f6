/*
 * Prepares the splitter for process: init clears the filter memory, sets unity gains and ends in
 * setSampleRate, which alone can later retune both cascades.
 */
#include "engine/ThreeBandSplitter.h"

namespace vamel
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr int defaultRate = 44100;
} // namespace

double ThreeBandSplitter::coefficientFor(double frequency, int rate) noexcept
{
    // The share of the remaining distance a stage moves per sample: 1500 Hz at 44100 gives 2 *
    // sin(0.1069), about 0.213.
    return 2.0 * portableSin((frequency / static_cast<double>(rate)) * pi);
}

void ThreeBandSplitter::init(int rate) noexcept
{
    lowCoefficient = 0.0;
    highCoefficient = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        lowStages[i] = 0.0;
        highStages[i] = 0.0;
    }
    for (int i = 0; i < 3; ++i)
        history[i] = 0.0;

    lowGain = 1.0;
    midGain = 1.0;
    highGain = 1.0;

    // Without the fallback, setSampleRate would return early and the zero coefficients would keep
    // the input out of both cascades.
    setSampleRate(rate > 0 ? rate : defaultRate);
}

void ThreeBandSplitter::setSampleRate(int rate) noexcept
{
    // A rate of zero or below would make the cascades NaN for good.
    if (rate <= 0)
        return;

    lowCoefficient = coefficientFor(lowFrequency, rate);
    highCoefficient = coefficientFor(highFrequency, rate);
}
} // namespace vamel
