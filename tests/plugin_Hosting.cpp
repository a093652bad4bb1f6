// Loads the built VST3 and LV2 bundles through JUCE's plug-in hosting, headless.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

// The VST3 SDK that JUCE's hosting is built with: the program list is read from the plug-in's unit info.
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include "support/SignalAnalysis.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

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

// JUCE's LV2 hosting looks in ~/.lv2 and the system folders: the process's own temporary HOME
// (support/HeadlessDisplay.cpp) gets a copy of the built bundle.
Hosted findLv2()
{
    const auto lv2 = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".lv2");
    const juce::File bundle(VAMEL_LV2_BUNDLE);
    if (! lv2.getChildFile(bundle.getFileName()).isDirectory())
    {
        lv2.createDirectory();
        bundle.copyDirectoryTo(lv2.getChildFile(bundle.getFileName()));
    }

    Hosted h { std::make_unique<juce::LV2PluginFormat>(), {} };
    juce::OwnedArray<juce::PluginDescription> types;
    h.format->findAllTypesForFile(types, "urn:rudmarsen:vamel");
    if (! types.isEmpty())
        h.description = *types[0];
    return h;
}

// A plug-in bundle found through JUCE's hosting of one format, and instances of it.
class HostedPlugin
{
protected:
    void find(const std::string& format)
    {
        hosted = format == "VST3" ? findVst3() : findLv2();
        isVst3 = format == "VST3";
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
    bool isVst3 = false;
};

class HostingTest : public HostedPlugin, public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        find(GetParam());
        ASSERT_TRUE(hosted.description.fileOrIdentifier.isNotEmpty()) << "plug-in not found";
    }
};

juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName(64) == name)
            return p;
    return nullptr;
}

int parameterIndex(const char* name)
{
    for (int i = 0; i < 9; ++i)
        if (std::strcmp(parameterNames[i], name) == 0)
            return i;
    return -1;
}

// Runs the host's message-thread work (parameter changes that the plug-in reports travel through it) until done()
// holds or the given number of 10 ms rounds has passed; returns done().
template <typename Done>
bool runMessagesUntil(Done done, int rounds = 300)
{
    for (int i = 0; i < rounds && ! done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    return done();
}

constexpr int blockSize = 512;

// One MIDI message, given to the plug-in in the block of that index at that sample.
struct TimedMessage
{
    int block;
    int sample;
    juce::MidiMessage message;
};

struct StereoRender
{
    std::vector<double> left, right;
};

void prepare(juce::AudioPluginInstance& plugin)
{
    plugin.setPlayConfigDetails(0, 2, 48000.0, blockSize);
    plugin.prepareToPlay(48000.0, blockSize);
}

// Renders blocks of 512 samples at 48 kHz on a prepared plug-in.
StereoRender renderBlocks(juce::AudioPluginInstance& plugin, const std::vector<TimedMessage>& events, int blocks)
{
    StereoRender out;
    juce::AudioBuffer<float> buffer(2, blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        for (const auto& e : events)
            if (e.block == b)
                midi.addEvent(e.message, e.sample);
        plugin.processBlock(buffer, midi);
        for (int i = 0; i < blockSize; ++i)
        {
            out.left.push_back(buffer.getSample(0, i));
            out.right.push_back(buffer.getSample(1, i));
        }
    }
    return out;
}

// Level in dB of a stretch of blocks, both sides together.
double levelDb(const StereoRender& r, int firstBlock, int endBlock)
{
    const auto begin = (std::size_t)(firstBlock * blockSize), end = (std::size_t)(endBlock * blockSize);
    const double level = std::hypot(vamel::testing::rms(r.left, begin, end), vamel::testing::rms(r.right, begin, end));
    return 20.0 * std::log10(std::max(level, 1e-12));
}

std::vector<double> renderNote(juce::AudioPluginInstance& plugin, int note, int blocks)
{
    prepare(plugin);
    auto left = renderBlocks(plugin, { { 2, 0, juce::MidiMessage::noteOn(1, note, (juce::uint8) 110) } }, blocks).left;
    plugin.releaseResources();
    return left;
}

// Hosts hand parameter changes to the plug-in with the next block.
void processOneBlock(juce::AudioPluginInstance& plugin)
{
    prepare(plugin);
    renderBlocks(plugin, {}, 1);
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

    // The host's automation list: the nine and the wrapper's bypass. VST3 adds JUCE's stand-ins for the MIDI
    // controllers, which hosts cannot automate.
    juce::StringArray automatable;
    for (auto* p : parameters)
        if (p->isAutomatable())
            automatable.add(p->getName(64));
    EXPECT_EQ(automatable.size(), 10) << automatable.joinIntoString(", ").toStdString();
    for (const char* name : parameterNames)
        EXPECT_TRUE(automatable.contains(name)) << name;
    EXPECT_TRUE(automatable.contains("Bypass")) << automatable.joinIntoString(", ").toStdString();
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

    // values: the nine parameter values that the blob starts with.
    explicit WrappedState(const juce::MemoryBlock& c, const float* values = parameterDefaults) : chunk(c)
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

        juce::MemoryBlock wanted;
        {
            juce::MemoryOutputStream out(wanted, false);
            for (int i = 0; i < 9; ++i)
                out.writeFloat(values[i]);
        }
        for (std::size_t i = 0; i + 52 <= inner.getSize(); ++i)
            if (std::memcmp(static_cast<const char*>(inner.getData()) + i, wanted.getData(), 36) == 0)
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

// ---- Controllers --------------------------------------------------------------------------------

TEST_P(HostingTest, SustainPedalHoldsAReleasedNoteUntilItIsLifted)
{
    // Blocks of 512 samples: the note from block 2; the key up at block 10; the pedal down from block 4 to 60.
    const auto on = juce::MidiMessage::noteOn(1, 69, (juce::uint8) 110);
    const auto off = juce::MidiMessage::noteOff(1, 69);
    const auto pedal = [](int value) { return juce::MidiMessage::controllerEvent(1, 64, value); };
    const std::vector<TimedMessage> held = { { 2, 100, on } };
    const std::vector<TimedMessage> released = { { 2, 100, on }, { 10, 200, off } };
    const std::vector<TimedMessage> pedalled = {
        { 2, 100, on }, { 4, 0, pedal(127) }, { 10, 200, off }, { 60, 0, pedal(0) }
    };

    auto render = [&](const std::vector<TimedMessage>& events)
    {
        auto plugin = create();
        if (plugin == nullptr)
            return StereoRender {};
        prepare(*plugin);
        auto out = renderBlocks(*plugin, events, 120);
        plugin->releaseResources();
        return out;
    };
    const auto keyHeld = render(held), keyUp = render(released), withPedal = render(pedalled);
    ASSERT_EQ(withPedal.left.size(), (std::size_t) 120 * blockSize);
    ASSERT_EQ(keyHeld.left.size(), withPedal.left.size());
    ASSERT_EQ(keyUp.left.size(), withPedal.left.size());
    EXPECT_TRUE(vamel::testing::allFinite(withPedal.left) && vamel::testing::allFinite(withPedal.right));

    const double keyHeldLevel = levelDb(keyHeld, 20, 58);
    EXPECT_GT(keyHeldLevel, -40.0); // the note sounds
    // Without the pedal the key's release ends the note; under it the note goes on as if the key were held.
    EXPECT_LT(levelDb(keyUp, 20, 58), keyHeldLevel - 20.0);
    EXPECT_NEAR(levelDb(withPedal, 20, 58), keyHeldLevel, 3.0);
    EXPECT_NEAR(levelDb(withPedal, 50, 58), levelDb(keyHeld, 50, 58), 3.0);
    // Lifting the pedal releases it like the key.
    EXPECT_LT(levelDb(withPedal, 80, 120), levelDb(keyHeld, 80, 120) - 20.0);
    EXPECT_LT(levelDb(withPedal, 80, 120), levelDb(withPedal, 50, 58) - 20.0);
    // What the pedal holds is the note itself.
    EXPECT_NEAR(vamel::testing::autocorrelationFrequency(withPedal.left, 20 * blockSize, 58 * blockSize, 48000.0, 200.0,
                                                         1000.0),
                440.0, 2.0);
}

// One controller message on a fresh instance, and the parameter it sets (none: every parameter stays at its default).
struct ControllerCase
{
    const char* name;
    int midiChannel;
    int controller;
    int value;
    const char* parameter;
    float expected;
};

const ControllerCase controllerCases[] = {
    { "MainVolumeFromController7", 1, 7, 127, "Main Volume", 1.0f },
    { "AirFromController91", 1, 91, 0, "Air", 0.0f },
    { "DriveMidFromController80OnChannel16", 16, 80, 64, "Drive Mid", 64.0f / 127.0f },
    { "WobbleSpeedFromController75OnChannel5", 5, 75, 100, "Wobble Speed", 100.0f / 127.0f },
    { "NothingFromUnmappedController1", 1, 1, 100, nullptr, 0.0f },
    { "NothingFromThePedal", 1, 64, 127, nullptr, 0.0f },
};

class HostedControllerTest : public HostedPlugin,
                             public ::testing::TestWithParam<std::tuple<const char*, ControllerCase>>
{
protected:
    void SetUp() override
    {
        find(std::get<0>(GetParam()));
        ASSERT_TRUE(hosted.description.fileOrIdentifier.isNotEmpty()) << "plug-in not found";
        ASSERT_TRUE(data.installBuiltFactoryPresets()); // so that the state blob carries its preset names
    }

    vamel::testing::TempDataFolder data;
};

TEST_P(HostedControllerTest, ControllerSetsOnlyItsParameter)
{
    const auto& c = std::get<1>(GetParam());
    auto plugin = create();
    ASSERT_NE(plugin, nullptr);
    prepare(*plugin);
    renderBlocks(*plugin, { { 1, 0, juce::MidiMessage::controllerEvent(c.midiChannel, c.controller, c.value) } }, 3);
    plugin->releaseResources();

    float expected[9];
    std::copy(std::begin(parameterDefaults), std::end(parameterDefaults), expected);
    if (c.parameter != nullptr)
        expected[parameterIndex(c.parameter)] = c.expected;

    // The processor's own values, as its state gives them to the host.
    juce::MemoryBlock chunk;
    plugin->getStateInformation(chunk);
    EXPECT_TRUE(WrappedState(chunk, expected).found()) << "the state does not hold the expected nine values";

    // The host's view, once the change the plug-in reported has reached it. JUCE's VST3 hosting hands the changes a
    // plug-in reports only to that plug-in's edit controller and keeps its own copy of the values as it was.
    if (isVst3)
        return;
    if (c.parameter != nullptr)
    {
        auto* moved = findParameter(*plugin, c.parameter);
        ASSERT_NE(moved, nullptr);
        EXPECT_TRUE(runMessagesUntil([&] { return std::abs(moved->getValue() - c.expected) < 1e-6f; }))
            << c.parameter << " is " << moved->getValue();
    }
    else
        runMessagesUntil([] { return false; }, 20);
    for (int i = 0; i < 9; ++i)
    {
        auto* p = findParameter(*plugin, parameterNames[i]);
        ASSERT_NE(p, nullptr) << parameterNames[i];
        EXPECT_NEAR(p->getValue(), expected[i], 1e-6) << parameterNames[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, HostedControllerTest,
                         ::testing::Combine(::testing::Values("VST3", "LV2"), ::testing::ValuesIn(controllerCases)),
                         [](const auto& info)
                         { return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name; });

// The pedal, mapped and unmapped controllers and notes on two channels: both formats play them alike, to the bit.
// JUCE's VST3 hosting hands a mapped controller to the plug-in at the start of its block, so the controllers here
// come at block starts and the notes elsewhere.
TEST(HostedFormatsTest, ControllersPlayTheSameOverVst3AndLv2)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto cc = [](int channel, int controller, int value)
    { return juce::MidiMessage::controllerEvent(channel, controller, value); };
    const std::vector<TimedMessage> song = {
        { 2, 100, juce::MidiMessage::noteOn(1, 69, (juce::uint8) 100) },
        { 3, 300, juce::MidiMessage::noteOn(2, 76, (juce::uint8) 90) },
        { 4, 0, cc(1, 64, 127) },
        { 6, 0, cc(1, 7, 100) },
        { 8, 0, cc(3, 91, 20) },
        { 10, 200, juce::MidiMessage::noteOff(1, 69) },
        { 11, 50, juce::MidiMessage::noteOff(2, 76) },
        { 12, 0, cc(16, 80, 90) },
        { 14, 0, cc(1, 1, 64) },
        { 16, 0, cc(2, 75, 127) },
        { 30, 0, cc(1, 64, 0) },
    };
    auto render = [&](Hosted h, const std::vector<TimedMessage>& events)
    {
        juce::String error;
        auto plugin = h.format->createInstanceFromDescription(h.description, 48000.0, blockSize, error);
        EXPECT_NE(plugin, nullptr) << error;
        if (plugin == nullptr)
            return StereoRender {};
        prepare(*plugin);
        auto out = renderBlocks(*plugin, events, 60);
        plugin->releaseResources();
        return out;
    };
    const auto vst3 = render(findVst3(), song);
    const auto lv2 = render(findLv2(), song);
    ASSERT_EQ(vst3.left.size(), (std::size_t) 60 * blockSize);
    ASSERT_EQ(lv2.left.size(), vst3.left.size());
    EXPECT_TRUE(vst3.left == lv2.left);
    EXPECT_TRUE(vst3.right == lv2.right);

    // and the controllers made a difference to the sound.
    std::vector<TimedMessage> notesOnly;
    for (const auto& e : song)
        if (! e.message.isController())
            notesOnly.push_back(e);
    const auto plain = render(findVst3(), notesOnly);
    EXPECT_GT(levelDb(vst3, 20, 30), levelDb(plain, 20, 30) + 20.0); // the pedal holds the notes
}

// ---- Programs -----------------------------------------------------------------------------------

// The names in the plug-in's program lists. JUCE's VST3 hosting lists no programs for a plug-in with just one, so
// the VST3 plug-in's own unit info is asked; JUCE's LV2 hosting lists the bundle's presets.
juce::StringArray programNames(juce::AudioPluginInstance& plugin, bool isVst3)
{
    juce::StringArray names;
    if (! isVst3)
    {
        for (int i = 0; i < plugin.getNumPrograms(); ++i)
            names.add(plugin.getProgramName(i));
        return names;
    }

    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin.getExtensions(visitor);
    if (visitor.component == nullptr)
        return names;
    Steinberg::Vst::IUnitInfo* units = nullptr;
    if (visitor.component->queryInterface(Steinberg::Vst::IUnitInfo::iid, (void**) &units) != Steinberg::kResultOk ||
        units == nullptr)
        return names;
    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info {};
        if (units->getProgramListInfo(list, info) != Steinberg::kResultOk)
            continue;
        for (Steinberg::int32 k = 0; k < info.programCount; ++k)
        {
            Steinberg::Vst::String128 name {};
            if (units->getProgramName(info.id, k, name) == Steinberg::kResultOk)
                names.add(juce::String(
                    juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(name))));
        }
    }
    units->release();
    return names;
}

TEST_P(HostingTest, TheOneProgramIsNamedInit)
{
    auto plugin = create();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(programNames(*plugin, isVst3), juce::StringArray("INIT"));
}

// ---- Songs saved before -------------------------------------------------------------------------

// Host state and parameter identifiers as the build before the VST3 controller mapping gave them to hosts, with
// "Air" at 0.9 and "Drive Mid" at 0.55 and no current preset.
struct SavedSong
{
    const char* format;
    const char* chunk;
    std::array<const char*, 9> parameterIds;
};

const SavedSong savedSongs[] = {
    { "VST3",
      "251.VMjLgHO....O+fWarAhckI2bo8la8HRLt.iHfTlai8FYo41Y8HRUTYTK3HxO9.BOVMEUy.Ea0cVZtMEcgQWY9vSRC8Vav8la"
      "k4Fc9DCLz3RdLkGSq3VVrkUMoIzUOo0SMkGSSsBVrkEa2jVVrkULO0TdLkGN5wTdLcSZrkEam8jKt3hKt3hKt3hKt3hKt3hKt3hK"
      "t3haTU0PUQDU3sFaicVTWkEQEYzXmEDTtDDRTQlcEEiX4EDTtDDSt3xXt3hKt3hKt3hKlIUUMQUTPkzUZESQFM1ZQQEV5UjQ77RR"
      "C8Vav8lak4Fc9vyKVMEUy.Ea0cVZtMEcgQWY9..",
      { "21474145", "1611527160", "761483188", "1144944600", "1343871939", "65834", "635214718", "635215474",
        "364178104" } },
    { "LV2",
      "324.7Tmbtoib0QVagI2bk4lN1EVakw1KyElckQ1TzEFck4iBIDFHvMWYzoCTxU1bkQGH6nPBrYmL5DFbvwVZkMGUuABO0Ima5HWc"
      "j0VXxMWYtoicg0VYr4CH6nPBrYmL5.2axQGHaoPBIvlcxnyb40lXuwFHhTlagIFakQlHfriBIj.byUFc5XWXrUWYfDiKvnPBcABK"
      "frkBIj.a1IiNykWah8FafHhYxUVYWgVYkwVZtclHfriBIj.byUFc5XWXrUWYf.iKvnPBcAxNJjvbzEFckoybzEFckAxVJjPB7Tmb"
      "toib0QVagI2bk4lN1EVakwlNSQWXzU1TzIWZtclOfHBMz3RdLkGSq3VVrkUMoIzUOo0SMkGSSsBVrkEa2jVVrkULO0TdLkGN5wTd"
      "LcSZrkEam8jKt3hKt3hKt3hKtHhBIzEHtnfB",
      { "des:urn:rudmarsen:vamel:Main_20Volume", "des:urn:rudmarsen:vamel:Wobble_20Speed",
        "des:urn:rudmarsen:vamel:Wobble_20Amplitude", "des:urn:rudmarsen:vamel:Wobble_20L_2FR_20Phase_20Offset",
        "des:urn:rudmarsen:vamel:Sustain_20Length", "des:urn:rudmarsen:vamel:Air",
        "des:urn:rudmarsen:vamel:Drive_20Low", "des:urn:rudmarsen:vamel:Drive_20Mid",
        "des:urn:rudmarsen:vamel:Drive_20High" } },
};

TEST_P(HostingTest, SongsSavedBeforeLoadWithTheSameParameters)
{
    const SavedSong* song = nullptr;
    for (const auto& s : savedSongs)
        if (std::strcmp(s.format, GetParam()) == 0)
            song = &s;
    ASSERT_NE(song, nullptr);
    juce::MemoryBlock saved;
    ASSERT_TRUE(saved.fromBase64Encoding(song->chunk));

    auto plugin = create();
    ASSERT_NE(plugin, nullptr);
    for (int i = 0; i < 9; ++i)
    {
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*>(findParameter(*plugin, parameterNames[i]));
        ASSERT_NE(p, nullptr) << parameterNames[i];
        EXPECT_EQ(p->getParameterID(), song->parameterIds[(std::size_t) i]) << parameterNames[i];
    }

    plugin->setStateInformation(saved.getData(), (int) saved.getSize());
    processOneBlock(*plugin);
    const float expected[9] = { 0.7f, 0.3f, 0.08f, 0.8f, 0.65f, 0.9f, 0.1f, 0.55f, 0.15f };
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(findParameter(*plugin, parameterNames[i])->getValue(), expected[i], 1e-6) << parameterNames[i];
    // and the state goes back to the host as it came.
    juce::MemoryBlock again;
    plugin->getStateInformation(again);
    EXPECT_EQ(again, saved);
}
