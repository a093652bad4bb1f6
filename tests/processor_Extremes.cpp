// Every parameter at its ends with 32 notes and the pedal: nothing but finite samples reaches the
// host, and the instrument falls back to its silent floor once the notes are released.

#include "support/ProcessorFixture.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace vamel;
using vamel::testing::ProcessorFixture;

namespace
{
struct Extreme
{
    const char* name;
    float value;
    // Main Volume at 0 is an output gain of 0: nothing but exact zeros once its ramp has ended.
    bool silent;
};

void PrintTo(const Extreme& extreme, std::ostream* os)
{
    *os << extreme.name;
}

class ExtremesTest : public ::testing::TestWithParam<Extreme>
{
};

// 32 loud notes struck over two octaves with the pedal down, held, then released.
std::vector<std::pair<int, juce::MidiMessage>> pedalledCluster(int rate)
{
    std::vector<std::pair<int, juce::MidiMessage>> events;
    events.push_back({ 0, juce::MidiMessage::controllerEvent(1, 64, 127) });
    for (int i = 0; i < 32; ++i)
        events.push_back({ 100 + i * 37, juce::MidiMessage::noteOn(1, 36 + i * 2, (juce::uint8) 127) });
    for (int i = 0; i < 32; ++i)
        events.push_back({ rate * 20 + i, juce::MidiMessage::noteOff(1, 36 + i * 2) });
    events.push_back({ rate * 40, juce::MidiMessage::controllerEvent(1, 64, 0) });
    return events;
}

// The loudest sum: 32 voices of one low note, restruck under the pedal two samples apart.
std::vector<std::pair<int, juce::MidiMessage>> pedalledUnison(int rate)
{
    std::vector<std::pair<int, juce::MidiMessage>> events;
    events.push_back({ 0, juce::MidiMessage::controllerEvent(1, 64, 127) });
    for (int i = 0; i < 32; ++i)
    {
        events.push_back({ 100 + i * 2, juce::MidiMessage::noteOn(1, 40, (juce::uint8) 127) });
        events.push_back({ 101 + i * 2, juce::MidiMessage::noteOff(1, 40) });
    }
    events.push_back({ rate * 40, juce::MidiMessage::controllerEvent(1, 64, 0) });
    return events;
}
} // namespace

TEST_P(ExtremesTest, AMinuteOfThirtyTwoPedalledNotesStaysFiniteAndEndsSilent)
{
    ProcessorFixture f(48000.0, 512);
    for (int i = 0; i < numParameters; ++i)
        f.parameter(i).setValue(GetParam().value);
    const int rate = 48000;
    auto events = pedalledCluster(rate);
    for (auto& e : pedalledUnison(rate))
        events.push_back({ e.first + rate * 2, e.second });
    const auto out = f.render(rate * 60, events);

    std::size_t nonFinite = 0;
    for (std::size_t i = 0; i < out.left.size(); ++i)
        for (double s : { out.left[i], out.right[i] })
            if (! std::isfinite(s))
                ++nonFinite;
    EXPECT_EQ(nonFinite, 0u);

    // The last five seconds: the reverb tail has gone and only the splitters' tiny offsets remain.
    const std::size_t tail = out.left.size() - (std::size_t) rate * 5;
    EXPECT_LT(vamel::testing::peakMagnitude(out.left, tail, out.left.size()), 1e-6);
    EXPECT_LT(vamel::testing::peakMagnitude(out.right, tail, out.right.size()), 1e-6);

    // The first block ramps from the defaults to the extremes; from the second block on they hold.
    const std::size_t held = (std::size_t) f.blockSize;
    if (GetParam().silent)
    {
        EXPECT_EQ(vamel::testing::peakMagnitude(out.left, held, out.left.size()), 0.0);
        EXPECT_EQ(vamel::testing::peakMagnitude(out.right, held, out.right.size()), 0.0);
    }
    else
    {
        EXPECT_GT(vamel::testing::peakMagnitude(out.left, (std::size_t) rate, (std::size_t) rate * 2), 0.01);
        EXPECT_GT(vamel::testing::peakMagnitude(out.right, (std::size_t) rate, (std::size_t) rate * 2), 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(AllParameters, ExtremesTest,
                         ::testing::Values(Extreme { "AllAtZero", 0.0f, true }, Extreme { "AllAtOne", 1.0f, false }),
                         [](const auto& info) { return std::string(info.param.name); });
