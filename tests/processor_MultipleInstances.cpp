// Instances share STK's process-wide state: building, preparing or destroying one must not
// change how the others sound.

#include "support/ProcessorFixture.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vamel;
using vamel::testing::ProcessorFixture;
using vamel::testing::StereoRender;

namespace
{
const std::vector<std::pair<int, juce::MidiMessage>> noteAtStart { { 0, juce::MidiMessage::noteOn(
                                                                            1, 69, (juce::uint8) 110) } };

double pitchOf(const StereoRender& r, double rate)
{
    return vamel::testing::autocorrelationFrequency(r.left, 0, r.left.size(), rate, 200.0, 1000.0);
}
} // namespace

TEST(MultipleInstancesTest, AnotherInstanceComingAndGoingLeavesAPlayingOneInTune)
{
    ProcessorFixture playing(48000.0, 256);
    playing.render(9600, noteAtStart);
    EXPECT_NEAR(pitchOf(playing.render(9600), 48000.0), 440.0, 1.0);

    {
        ProcessorFixture other(44100.0, 256); // built and prepared at another rate
        other.render(4410, noteAtStart);
        EXPECT_NEAR(pitchOf(playing.render(9600), 48000.0), 440.0, 1.0);
        EXPECT_NEAR(pitchOf(other.render(8820), 44100.0), 440.0, 1.0);
    }
    EXPECT_NEAR(pitchOf(playing.render(9600), 48000.0), 440.0, 1.0);

    // A throw-away instance, as a host makes while scanning, built and never prepared.
    std::make_unique<VamelAudioProcessor>().reset();
    EXPECT_NEAR(pitchOf(playing.render(9600), 48000.0), 440.0, 1.0);
}

TEST(MultipleInstancesTest, EveryInstanceSoundsTheSameWhateverWasBuiltBeforeIt)
{
    ProcessorFixture first(48000.0, 128);
    const auto reference = first.render(48000, noteAtStart);

    // More instances built and prepared at 48 kHz: FreeVerb's delays must not grow each time.
    std::vector<std::unique_ptr<ProcessorFixture>> crowd;
    for (int i = 0; i < 3; ++i)
        crowd.push_back(std::make_unique<ProcessorFixture>(48000.0, 128));

    ProcessorFixture last(48000.0, 128);
    const auto again = last.render(48000, noteAtStart);
    ASSERT_EQ(again.left.size(), reference.left.size());
    for (std::size_t i = 0; i < reference.left.size(); ++i)
    {
        ASSERT_EQ(again.left[i], reference.left[i]) << "sample " << i;
        ASSERT_EQ(again.right[i], reference.right[i]) << "sample " << i;
    }
}

TEST(MultipleInstancesTest, PreparingOneInstanceAtANewRateLeavesTheOthersAlone)
{
    ProcessorFixture a(48000.0, 256);
    ProcessorFixture b(48000.0, 256);
    a.render(4800, noteAtStart);
    b.render(4800, noteAtStart);
    b.processor->prepareToPlay(44100.0, 256); // b alone moves
    b.sampleRate = 44100.0;
    EXPECT_NEAR(pitchOf(a.render(9600), 48000.0), 440.0, 1.0);
    EXPECT_NEAR(pitchOf(b.render(8820, noteAtStart), 44100.0), 440.0, 1.0);
}
