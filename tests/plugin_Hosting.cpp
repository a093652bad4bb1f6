// Loads the built VST3 and LV2 bundles through JUCE's plug-in hosting, headless.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "support/SignalAnalysis.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>

namespace
{
const char* const parameterNames[] = { "Main Volume",    "Wobble Speed", "Wobble Amplitude", "Wobble L/R Phase Offset",
                                       "Sustain Length", "Air",          "Drive Low",        "Drive Mid",
                                       "Drive High" };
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
    const std::pair<const char*, float> expected[] = { { "Air", 0.9f },
                                                       { "Drive Mid", 0.55f },
                                                       { "Main Volume", 0.7f } };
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

// The host's copy of the state names the current preset. Both formats carry our state as JUCE's
// "size.base64" text inside their own chunk; the blob is found in it by the nine default values.
struct WrappedState
{
    juce::MemoryBlock chunk;
    int textStart = -1, textEnd = -1; // the base64 text within the chunk
    juce::MemoryBlock inner;          // what it decodes to
    std::size_t blob = std::string::npos;

    explicit WrappedState(const juce::MemoryBlock& c) : chunk(c)
    {
        const auto* bytes = static_cast<const char*>(chunk.getData());
        const std::string text(bytes, chunk.getSize());
        for (const char* marker : { "<IComponent>", "StateString> \"" })
            if (const auto at = text.find(marker); at != std::string::npos)
            {
                textStart = (int) (at + std::strlen(marker));
                textEnd = (int) text.find_first_of("<\"", (std::size_t) textStart);
            }
        if (textStart < 0 || textEnd <= textStart)
            return;
        inner.fromBase64Encoding(juce::String(bytes + textStart, (std::size_t)(textEnd - textStart)));

        juce::MemoryBlock defaults;
        {
            juce::MemoryOutputStream out(defaults, false);
            for (float v : parameterDefaults)
                out.writeFloat(v);
        }
        for (std::size_t i = 0; i + 52 <= inner.getSize(); ++i)
            if (std::memcmp(static_cast<const char*>(inner.getData()) + i, defaults.getData(), 36) == 0)
                blob = i;
    }

    bool found() const { return blob != std::string::npos; }
    juce::int32 word(int index) const
    {
        juce::int32 w;
        std::memcpy(&w, static_cast<const char*>(inner.getData()) + blob + 4 * (std::size_t) index, 4);
        return w;
    }
    // The chunk with two words of the blob replaced (the base64 text keeps its length).
    juce::MemoryBlock withNames(juce::int32 bankHash, juce::int32 presetHash)
    {
        std::memcpy(static_cast<char*>(inner.getData()) + blob + 44, &bankHash, 4);
        std::memcpy(static_cast<char*>(inner.getData()) + blob + 48, &presetHash, 4);
        const auto text = inner.toBase64Encoding();
        juce::MemoryBlock result(chunk);
        if (text.length() == textEnd - textStart)
            std::memcpy(static_cast<char*>(result.getData()) + textStart, text.toRawUTF8(),
                        (std::size_t) text.length());
        return result;
    }
};

TEST_P(HostingTest, StateRoundTripsTheCurrentPreset)
{
    vamel::testing::TempDataFolder data;
    ASSERT_TRUE(data.installBuiltFactoryPresets());

    auto first = create();
    ASSERT_NE(first, nullptr);
    juce::MemoryBlock chunk;
    first->getStateInformation(chunk);
    WrappedState state(chunk);
    ASSERT_TRUE(state.found());
    EXPECT_EQ(state.word(11), juce::String("Factory Presets").hashCode()); // INIT of "Factory Presets"
    EXPECT_EQ(state.word(12), juce::String("INIT").hashCode());

    const auto edited = state.withNames(juce::String("Ambient").hashCode(), juce::String("Night Drift").hashCode());
    auto second = create();
    ASSERT_NE(second, nullptr);
    second->setStateInformation(edited.getData(), (int) edited.getSize());
    juce::MemoryBlock restoredChunk;
    second->getStateInformation(restoredChunk);
    const WrappedState restored(restoredChunk);
    ASSERT_TRUE(restored.found());
    EXPECT_EQ(restored.word(11), juce::String("Ambient").hashCode());
    EXPECT_EQ(restored.word(12), juce::String("Night Drift").hashCode());
}
