/*
 * Redraws one terminal line in place with a bar, a percentage and the estimated time left. The
 * constructor decides once whether to draw and starts the clock, so it belongs right before the
 * work being timed. update() can then be called after every block.
 */
#include "tools/render/ProgressBar.h"

#include <juce_core/juce_core.h>

#include <unistd.h>

namespace vamel
{
ProgressBar::ProgressBar(std::FILE* streamToUse)
    : stream(streamToUse),
      enabled(stream != nullptr && ::isatty(::fileno(stream)) != 0),
      startMs(juce::Time::getMillisecondCounterHiRes())
{
}

ProgressBar::~ProgressBar()
{
    if (drawn)
    {
        std::fputc('\n', stream);
        std::fflush(stream);
    }
}

void ProgressBar::update(std::int64_t done, std::int64_t total)
{
    if (! enabled || total <= 0)
        return;

    const double elapsedMs = juce::Time::getMillisecondCounterHiRes() - startMs;
    if (elapsedMs < 500.0)
        return;

    const int permille = (int) juce::jlimit<std::int64_t>(0, 1000, done * 1000 / total);
    // Redraws only when the shown tenth of a percent changes, however small the blocks are.
    if (permille == lastPermille)
        return;
    lastPermille = permille;

    constexpr int width = 40;
    const int filled = permille * width / 1000;
    char bar[width + 1];
    for (int i = 0; i < width; ++i)
        bar[i] = i < filled ? '#' : '-';
    bar[width] = '\0';

    const double fraction = (double) permille / 1000.0;
    // At 25% after 10 s this gives 10 * 0.75 / 0.25 = 30 s; at 0 there is no speed to judge by
    // yet.
    const double remainingSeconds = fraction > 0.0 ? elapsedMs / 1000.0 * (1.0 - fraction) / fraction : 0.0;
    std::fprintf(stream, "\rrendering [%s] %5.1f%%  %4.0f s left ", bar, fraction * 100.0, remainingSeconds);
    std::fflush(stream);
    drawn = true;
}
} // namespace vamel
