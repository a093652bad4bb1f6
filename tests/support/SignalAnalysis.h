/*
 * Reduces a rendered signal to single numbers that a test can compare with tolerances. Ranges are
 * half-open sample indices whose end is clamped to the signal's length, so a caller may pass a
 * generous end. The functions keep no state and work independently of one another.
 */
#pragma once

// Measurements on rendered test signals: level, pitch, spectrum lines, silence.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace vamel::testing
{
inline double rms(const std::vector<double>& x, std::size_t begin, std::size_t end)
{
    end = std::min(end, x.size());
    if (begin >= end)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        sum += x[i] * x[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

inline double peakMagnitude(const std::vector<double>& x, std::size_t begin, std::size_t end)
{
    end = std::min(end, x.size());
    double peak = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        peak = std::max(peak, std::abs(x[i]));
    return peak;
}

// Index of the last sample that is not exactly zero, or -1 when all are.
inline long lastNonZeroIndex(const std::vector<double>& x)
{
    // i stays one above the index examined, so the unsigned counter can stop at 0 without
    // wrapping.
    for (std::size_t i = x.size(); i > 0; --i)
        if (x[i - 1] != 0.0)
            return static_cast<long>(i - 1);
    return -1;
}

inline bool allFinite(const std::vector<double>& x)
{
    return std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
}

// Frequency from upward zero crossings, located by linear interpolation; 0 with fewer than two.
inline double zeroCrossingFrequency(const std::vector<double>& x, std::size_t begin, std::size_t end, double rate)
{
    end = std::min(end, x.size());
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t i = begin + 1; i < end; ++i)
    {
        // The strict test on one side only counts a crossing once when a sample is exactly zero,
        // and keeps the divisor below from being zero.
        if (x[i - 1] < 0.0 && x[i] >= 0.0)
        {
            // Samples -1 and 3 cross a quarter of the way: -1 / (-1 - 3) = 0.25.
            const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (crossings == 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    // Crossings enclose one period fewer than their count: 5 crossings over 400 samples at 48000
    // are 4 periods, so 480 Hz.
    return rate * (crossings - 1) / (last - first);
}

// Fundamental frequency by normalised autocorrelation between minHz and maxHz: the shortest lag
// whose correlation is a local peak within 5 % of the best one, refined by a parabola.
inline double autocorrelationFrequency(const std::vector<double>& x, std::size_t begin, std::size_t end, double rate,
                                       double minHz, double maxHz)
{
    end = std::min(end, x.size());
    // High frequencies mean short lags: 100 to 1000 Hz at 48000 searches lags 48 to 480.
    const auto minLag = static_cast<std::size_t>(std::floor(rate / maxHz));
    const auto maxLag = static_cast<std::size_t>(std::ceil(rate / minHz));
    // Guarantees at least two samples to correlate without unsigned wrap-around, and that minLag -
    // 1 is a valid index.
    if (end <= begin + maxLag + 2 || minLag < 1)
        return 0.0;

    // The same n serves every lag; the longest, maxLag + 1, reads up to end - 1. One extra lag at
    // each side gives the peak test its neighbours.
    const std::size_t n = end - begin - maxLag - 1;
    std::vector<double> r(maxLag + 2, 0.0);
    for (std::size_t lag = minLag - 1; lag <= maxLag + 1; ++lag)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (std::size_t i = 0; i < n; ++i)
        {
            const double a = x[begin + i];
            const double b = x[begin + i + lag];
            xy += a * b;
            xx += a * a;
            yy += b * b;
        }
        r[lag] = (xx > 0.0 && yy > 0.0) ? xy / std::sqrt(xx * yy) : 0.0;
    }

    // Below any normalised correlation, which cannot go under -1.
    double best = -2.0;
    for (std::size_t lag = minLag; lag <= maxLag; ++lag)
        best = std::max(best, r[lag]);

    for (std::size_t lag = minLag; lag <= maxLag; ++lag)
    {
        // Multiples of the period correlate almost as well, so taking the highest peak could
        // report an octave too low.
        if (r[lag] >= 0.95 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1])
        {
            const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
            const double denominator = a - 2.0 * b + c;
            // Neighbours 0.8 and 0.9 around 1.0 give -0.05 / -0.3, a shift of about 0.17 lags
            // towards the higher one. Three equal values have no vertex and keep the whole lag.
            const double shift = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
            return rate / (static_cast<double>(lag) + shift);
        }
    }
    return 0.0;
}

// Amplitude of the component at frequency hz (Goertzel over a Hann window).
inline double toneAmplitude(const std::vector<double>& x, std::size_t begin, std::size_t end, double rate, double hz)
{
    end = std::min(end, x.size());
    if (begin >= end)
        return 0.0;
    const double pi = 3.141592653589793;
    const double w = 2.0 * pi * hz / rate;
    const std::size_t n = end - begin;
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        // The window tapers both ends, which limits leakage from other partials when the range is
        // not a whole number of periods.
        const double window = 0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(i) / static_cast<double>(n));
        const double v = x[begin + i] * window;
        re += v * std::cos(w * static_cast<double>(i));
        im -= v * std::sin(w * static_cast<double>(i));
        windowSum += window;
    }
    // A sine correlates to half its amplitude times the window sum, hence the 2. At 0 Hz that
    // factor would double a constant level.
    return 2.0 * std::sqrt(re * re + im * im) / windowSum;
}
} // namespace vamel::testing
