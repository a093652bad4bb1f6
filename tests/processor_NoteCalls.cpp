// The processor's own noteOn and noteOff take any int and float: what no MIDI note can be is ignored.

#include "support/ProcessorFixture.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <limits>

using vamel::testing::ProcessorFixture;

namespace
{
double loudest(const vamel::testing::StereoRender& r)
{
    return std::max(vamel::testing::peakMagnitude(r.left, 0, r.left.size()),
                    vamel::testing::peakMagnitude(r.right, 0, r.right.size()));
}
} // namespace

TEST(ProcessorNoteCallsTest, NotesOutsideTheMidiRangeAndNonFiniteVelocitiesAreIgnored)
{
    ProcessorFixture f(48000.0, 256);
    auto& p = *f.processor;

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (int note : { -1, 128, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        p.noteOn(note, 0.8f);
        p.noteOff(note, 0.8f);
    }
    p.noteOn(60, nan);
    p.noteOn(62, inf);
    p.noteOn(64, -inf);

    const auto ignored = f.render(4800);
    EXPECT_TRUE(vamel::testing::allFinite(ignored.left) && vamel::testing::allFinite(ignored.right));
    EXPECT_LT(loudest(ignored), 1.0e-4);

    // The instance is unharmed: a proper note still sounds, at its pitch.
    p.noteOn(69, 0.8f);
    const auto played = f.render(9600);
    EXPECT_TRUE(vamel::testing::allFinite(played.left) && vamel::testing::allFinite(played.right));
    EXPECT_GT(loudest(played), 0.01);
    EXPECT_NEAR(vamel::testing::autocorrelationFrequency(played.left, 2400, 9600, 48000.0, 200.0, 1000.0), 440.0, 1.0);
}
