/*
 * Checks that FreeVerbSpan, rendering a block at a time, gives exactly the samples stk::FreeVerb
 * gives tick by tick, and leaves the reverb in the same state. Two reverbs with equal settings get
 * the same noise, one through process and one through tick. Single ticks on both between blocks
 * bring out differences in the state left behind.
 */
#include "engine/FreeVerbSpan.h"

#include <gtest/gtest.h>

#include <stk/FreeVerb.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

using namespace vamel;

namespace
{
// A repeatable noise in -1..1, with silent stretches.
class Noise
{
public:
    float next() noexcept
    {
        // Unsigned arithmetic wraps, so the sequence is the same on every run. It advances during
        // the silent stretches too.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        ++count;
        // Of every 2100 calls the last 700 or so give zero, which lets the reverb's tail be
        // compared without input.
        if ((count / 700) % 3 == 2)
            return 0.0f;
        // The top 24 bits divided by 2^24 give 0 up to just below 1, then -1 up to just below 1.
        return (float) ((double) (state >> 40) / (double) (1ull << 24) * 2.0 - 1.0);
    }

private:
    std::uint64_t state = 12345;
    std::uint64_t count = 0;
};

struct Settings
{
    double rate;
    double roomSize;
    double damping;
    double mix;
    double width;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Settings.
void PrintTo(const Settings& s, std::ostream* out)
{
    *out << s.rate << " Hz, room " << s.roomSize << ", damping " << s.damping << ", mix " << s.mix << ", width "
         << s.width;
}

class FreeVerbSpanTest : public ::testing::TestWithParam<Settings>
{
};
} // namespace

TEST_P(FreeVerbSpanTest, RendersAndLeavesTheReverbAsItsTicksDo)
{
    const Settings s = GetParam();
    // Must precede construction, because FreeVerb sizes its delay lines from the current STK rate.
    stk::Stk::setSampleRate(s.rate);
    auto ticked = std::make_unique<stk::FreeVerb>();
    auto spanned = std::make_unique<stk::FreeVerb>();
    for (stk::FreeVerb* r : { ticked.get(), spanned.get() })
    {
        r->setRoomSize(s.roomSize);
        r->setDamping(s.damping);
        r->setEffectMix(s.mix);
        r->setWidth(s.width);
    }

    auto span = std::make_unique<FreeVerbSpan>();
    Noise noise;
    std::vector<float> left(FreeVerbSpan::maxFrames), right(FreeVerbSpan::maxFrames);
    double sumSquares = 0.0;
    int frames = 0;
    for (int block = 0; frames < 20000; ++block)
    {
        // Lengths vary from 1 to maxFrames, so the buffers are never overrun; block 0 has one
        // frame.
        const int n = 1 + (block * 37) % FreeVerbSpan::maxFrames;
        for (int i = 0; i < n; ++i)
        {
            left[(std::size_t) i] = noise.next();
            right[(std::size_t) i] = noise.next() * 0.5f;
        }
        // The ticked reverb reads these buffers afterwards, so process must leave the input
        // unchanged.
        span->process(*spanned, left.data(), right.data(), n);
        for (int i = 0; i < n; ++i)
        {
            ticked->tick((double) left[(std::size_t) i], (double) right[(std::size_t) i]);
            ASSERT_EQ(span->wetLeft[i], ticked->lastOut(0)) << "frame " << frames + i;
            ASSERT_EQ(span->wetRight[i], ticked->lastOut(1)) << "frame " << frames + i;
            sumSquares += ticked->lastOut(0) * ticked->lastOut(0);
        }
        ASSERT_EQ(spanned->lastOut(0), ticked->lastOut(0));
        ASSERT_EQ(spanned->lastOut(1), ticked->lastOut(1));
        frames += n;

        // Every other block the span-rendered reverb is ticked on as STK ticks it.
        if (block % 2 == 1)
            for (int i = 0; i < 50; ++i)
            {
                const float x = noise.next();
                ticked->tick((double) x, 0.0);
                spanned->tick((double) x, 0.0);
                ASSERT_EQ(spanned->lastOut(0), ticked->lastOut(0)) << "tick " << i << " after block " << block;
                ASSERT_EQ(spanned->lastOut(1), ticked->lastOut(1)) << "tick " << i << " after block " << block;
            }
    }
    // A mean square above 1e-4 rules out a match between two silent outputs.
    EXPECT_GT(sumSquares / frames, 1e-4);
}

// The last case takes the extremes: mix 1 removes the dry signal and width 0 makes both wet sides
// equal.
INSTANTIATE_TEST_SUITE_P(Settings, FreeVerbSpanTest,
                         ::testing::Values(Settings { 44100.0, (double) 0.001f, (double) 0.99999f, 0.245, 0.5 },
                                           Settings { 44100.0, 0.75, 0.25, 0.75, 1.0 },
                                           Settings { 44100.0, 0.9, 0.1, 1.0, 0.0 }));
