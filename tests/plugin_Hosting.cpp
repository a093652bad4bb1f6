// Loads the built VST3 and LV2 bundles through JUCE's plug-in hosting, headless.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
const char* const parameterNames[] = { "Main Volume", "Wobble Speed", "Wobble Amplitude", "Wobble L/R Phase Offset",
                                       "Sustain Length", "Air", "Drive Low", "Drive Mid", "Drive High" };
const float parameterDefaults[] = { 0.7f, 0.3f, 0.08f, 0.8f, 0.65f, 0.3f, 0.1f, 0.25f, 0.15f };

struct Hosted
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
};

Hosted findVst3()
{
    Hosted h { std::make_unique<juce::VST3PluginFormat>(), {} };
    juce::OwnedArray<juce::PluginDescription> types;
    h.format->findAllTypesForFile(types, VAMEL_VST3_BUNDLE);
    if (! types.isEmpty())
        h.description = *types[0];
    return h;
}

// JUCE's LV2 hosting looks in ~/.lv2 and the system folders: HOME becomes a temporary folder
// that holds a copy of the built bundle.
Hosted findLv2()
{
    struct TemporaryHome
    {
        ~TemporaryHome() { folder.deleteRecursively(); }
        juce::File folder = juce::File::createTempFile("vamel-home");
    };
    static const TemporaryHome home;
    const auto lv2 = home.folder.getChildFile(".lv2");
    const juce::File bundle(VAMEL_LV2_BUNDLE);
    lv2.createDirectory();
    bundle.copyDirectoryTo(lv2.getChildFile(bundle.getFileName()));
    ::setenv("HOME", home.folder.getFullPathName().toRawUTF8(), 1);

    Hosted h { std::make_unique<juce::LV2PluginFormat>(), {} };
    juce::OwnedArray<juce::PluginDescription> types;
    h.format->findAllTypesForFile(types, "urn:rudmarsen:vamel");
    if (! types.isEmpty())
        h.description = *types[0];
    return h;
}

class HostingTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        hosted = std::string(GetParam()) == "VST3" ? findVst3() : findLv2();
        ASSERT_TRUE(hosted.description.fileOrIdentifier.isNotEmpty()) << "plug-in not found";
    }

    std::unique_ptr<juce::AudioPluginInstance> create()
    {
        juce::String error;
        auto instance = hosted.format->createInstanceFromDescription(hosted.description, 48000.0, 512, error);
        EXPECT_NE(instance, nullptr) << error;
        return instance;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    Hosted hosted;
};

std::vector<double> renderNote(juce::AudioPluginInstance& plugin, int note, int blocks)
{
    plugin.setPlayConfigDetails(0, 2, 48000.0, 512);
    plugin.prepareToPlay(48000.0, 512);
    std::vector<double> left;
    juce::AudioBuffer<float> buffer(2, 512);
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (b == 2)
            midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 110), 0);
        plugin.processBlock(buffer, midi);
        for (int i = 0; i < 512; ++i)
            left.push_back(buffer.getSample(0, i));
    }
    plugin.releaseResources();
    return left;
}

// Hosts hand parameter changes to the plug-in with the next block.
void processOneBlock(juce::AudioPluginInstance& plugin)
{
    plugin.setPlayConfigDetails(0, 2, 48000.0, 512);
    plugin.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    plugin.processBlock(buffer, midi);
    plugin.releaseResources();
}
} // namespace

TEST_P(HostingTest, DescribesAStereoInstrumentByRudmarsen)
{
    EXPECT_EQ(hosted.description.name, "Vamel");
    EXPECT_EQ(hosted.description.manufacturerName, "Rudmarsen");
    EXPECT_TRUE(hosted.description.isInstrument);
    EXPECT_EQ(hosted.description.numInputChannels, 0);
    EXPECT_EQ(hosted.description.numOutputChannels, 2);

    auto plugin = create();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getTotalNumOutputChannels(), 2);
    EXPECT_EQ(plugin->getTotalNumInputChannels(), 0);
    EXPECT_TRUE(plugin->acceptsMidi());
}

TEST_P(HostingTest, ExposesTheNineParametersWithTheirDefaults)
{
    auto plugin = create();
    ASSERT_NE(plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    int found = 0;
    for (auto* p : parameters)
        for (int i = 0; i < 9; ++i)
            if (p->getName(64) == parameterNames[i])
            {
                ++found;
                EXPECT_NEAR(p->getValue(), parameterDefaults[i], 1e-6) << parameterNames[i];
                EXPECT_NEAR(p->getDefaultValue(), parameterDefaults[i], 1e-6) << parameterNames[i];
            }
    EXPECT_EQ(found, 9);
    // No hidden controller stand-ins beyond the nine (LV2 may add none, VST3 none either).
    EXPECT_LE(parameters.size(), 10);
}

TEST_P(HostingTest, ANoteRendersSoundAtItsPitch)
{
    auto plugin = create();
    ASSERT_NE(plugin, nullptr);
    const auto left = renderNote(*plugin, 69, 60);
    double silent = 0.0, sounding = 0.0;
    for (std::size_t i = 0; i < 1024; ++i)
        silent = std::max(silent, (double) std::abs(left[i]));
    for (std::size_t i = 2048; i < left.size(); ++i)
        sounding = std::max(sounding, (double) std::abs(left[i]));
    EXPECT_LT(silent, 1e-6);
    EXPECT_GT(sounding, 0.02);
    EXPECT_NEAR(vamel::testing::autocorrelationFrequency(left, 4096, 24000, 48000.0, 200.0, 1000.0), 440.0, 2.0);
}

TEST_P(HostingTest, StateRoundTripsIntoAFreshInstance)
{
    auto first = create();
    ASSERT_NE(first, nullptr);
    for (auto* p : first->getParameters())
        if (p->getName(64) == "Air")
            p->setValueNotifyingHost(0.9f);
        else if (p->getName(64) == "Drive Mid")
            p->setValueNotifyingHost(0.55f);
    processOneBlock(*first);
    juce::MemoryBlock state;
    first->getStateInformation(state);
    EXPECT_GE(state.getSize(), 44u);

    auto second = create();
    ASSERT_NE(second, nullptr);
    second->setStateInformation(state.getData(), (int) state.getSize());
    processOneBlock(*second);
    const std::pair<const char*, float> expected[] = { { "Air", 0.9f }, { "Drive Mid", 0.55f }, { "Main Volume", 0.7f } };
    int checked = 0;
    for (auto* p : second->getParameters())
        for (const auto& [name, value] : expected)
            if (p->getName(64) == name)
            {
                EXPECT_NEAR(p->getValue(), value, 1e-6) << name;
                ++checked;
            }
    EXPECT_EQ(checked, 3);
}

INSTANTIATE_TEST_SUITE_P(Formats, HostingTest, ::testing::Values("VST3", "LV2"));
