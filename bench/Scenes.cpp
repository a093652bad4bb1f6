#include "bench/Scenes.h"

#include "engine/RhodesChannel.h"
#include "engine/VamelAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace vamel::bench
{
namespace
{
SceneEvent message(double seconds, int b0, int b1, int b2)
{
    SceneEvent e;
    e.seconds = seconds;
    e.bytes[0] = (std::uint8_t) b0;
    e.bytes[1] = (std::uint8_t) b1;
    e.bytes[2] = (std::uint8_t) b2;
    e.numBytes = 3;
    return e;
}

SceneEvent noteOn(double seconds, int note, int velocity)
{
    return message(seconds, 0x90, note, velocity);
}
SceneEvent noteOff(double seconds, int note)
{
    return message(seconds, 0x80, note, 64);
}
SceneEvent controller(double seconds, int number, int value)
{
    return message(seconds, 0xB0, number, value);
}

// Notes are struck 0.3 ms apart, so that a chord spreads over a few samples, not one.
constexpr double strikeSpacing = 0.0003;
// Mid-range notes: the shortest decay among them is far longer than a scene.
constexpr int lowestNote = 36;

Scene heldChord(const std::string& name, const std::string& id, const std::vector<int>& notes)
{
    Scene s;
    s.name = name;
    s.id = id;
    s.sounding = (int) notes.size();
    for (std::size_t i = 0; i < notes.size(); ++i)
        s.events.push_back(noteOn((double) i * strikeSpacing, notes[i], 90 + (int) (i % 3) * 10));
    return s;
}

std::vector<int> noteRange(int first, int count)
{
    std::vector<int> notes;
    for (int i = 0; i < count; ++i)
        notes.push_back(first + i);
    return notes;
}

// A function, not a namespace-scope vector: scenes may be made during another file's static
// initialisation.
std::vector<int> eightNoteChord()
{
    return { 48, 52, 55, 59, 60, 64, 67, 71 };
}

// Pedal down, 32 notes struck and let go, then 24 more, one every 75 ms: every one of
// those takes a voice from an older pedalled note.
Scene pedalledWithStealing()
{
    Scene s;
    s.name = "32 pedalled + stealing";
    s.id = "PedalledVoices32Stealing";
    s.sounding = 32;
    s.events.push_back(controller(0.0, 64, 127));
    for (int i = 0; i < 32; ++i)
    {
        const double t = 0.0001 + i * strikeSpacing;
        s.events.push_back(noteOn(t, lowestNote + i, 100));
        s.events.push_back(noteOff(t + 0.05, lowestNote + i));
    }
    for (int i = 0; i < 24; ++i)
    {
        const double t = 0.2 + i * 0.075;
        s.events.push_back(noteOn(t, lowestNote + 32 + i, 100));
        s.events.push_back(noteOff(t + 0.05, lowestNote + 32 + i));
    }
    return s;
}

// Eight held notes while all nine mapped controllers sweep every 10 ms, the pedal goes
// down and up every 250 ms and the pitch wheel and an unmapped controller move.
Scene controllerMoves()
{
    Scene s = heldChord("8 voices + controllers", "Voices8ControllerMoves", eightNoteChord());
    const int mapped[] = { 7, 75, 76, 77, 78, 91, 79, 80, 81 };
    int step = 0;
    for (double t = 0.01; t < s.lengthSeconds; t += 0.01, ++step)
    {
        for (int k = 0; k < 9; ++k)
        {
            // A triangle per controller, each a little out of step with the others.
            const int phase = (step * 3 + k * 14) % 254;
            int value = phase < 127 ? phase : 253 - phase;
            if (mapped[k] == 7)
                value = 40 + value * 87 / 127; // keep the output audible
            s.events.push_back(controller(t + k * 0.0001, mapped[k], value));
        }
        if (step % 5 == 0)
            s.events.push_back(message(t, 0xE0, 0, 64 + (step / 5) % 16 - 8));
        if (step % 7 == 0)
            s.events.push_back(controller(t, 1, (step * 5) % 128));
        if (step % 25 == 0)
            s.events.push_back(controller(t, 64, (step / 25) % 2 == 0 ? 127 : 0));
    }
    return s;
}

// 32 held notes, pedal down, while the three wobble controllers sweep every 2 ms: the wobble
// parameters ramp across every block, so they change at every frame.
Scene wobbleMoves()
{
    Scene s = heldChord("32 voices + wobble", "HeldVoices32WobbleMoves", noteRange(lowestNote, 32));
    s.events.insert(s.events.begin(), controller(0.0, 64, 127));
    int step = 0;
    for (double t = 0.002; t < s.lengthSeconds; t += 0.002, ++step)
        for (int k = 0; k < 3; ++k)
        {
            const int phase = (step * 5 + k * 40) % 254;
            s.events.push_back(controller(t + k * 0.0001, 75 + k, phase < 127 ? phase : 253 - phase));
        }
    return s;
}

std::vector<Scene> makeScenes()
{
    std::vector<Scene> scenes;
    Scene silence;
    silence.name = "silence";
    silence.id = "Silence";
    scenes.push_back(silence);
    scenes.push_back(heldChord("1 voice", "Voice1", { 60 }));
    scenes.push_back(heldChord("8 voices", "Voices8", eightNoteChord()));
    scenes.push_back(heldChord("32 held voices", "HeldVoices32", noteRange(lowestNote, 32)));
    scenes.push_back(pedalledWithStealing());
    scenes.push_back(controllerMoves());
    scenes.push_back(wobbleMoves());
    return scenes;
}
} // namespace

std::string RenderConfig::id() const
{
    return std::to_string((int) sampleRate) + "Hz_Block" + std::to_string(blockSize);
}

const std::vector<Scene>& getScenes()
{
    static const std::vector<Scene> scenes = makeScenes();
    return scenes;
}

const std::vector<RenderConfig>& getRenderConfigs()
{
    static const std::vector<RenderConfig> configs {
        { 44100.0, 32 }, { 44100.0, 512 }, { 48000.0, 32 }, { 48000.0, 512 }, { 96000.0, 512 }
    };
    return configs;
}

SceneBlocks::SceneBlocks(const Scene& scene, const RenderConfig& config) : blockSize(std::max(1, config.blockSize))
{
    const int length = (int) std::ceil(scene.lengthSeconds * config.sampleRate);
    const int numBlocks = (length + blockSize - 1) / blockSize;
    midi.resize((std::size_t) numBlocks);

    for (const SceneEvent& e : scene.events)
    {
        TimedEvent t;
        t.sample = std::clamp((int) std::lround(e.seconds * config.sampleRate), 0, numBlocks * blockSize - 1);
        std::copy(std::begin(e.bytes), std::end(e.bytes), std::begin(t.bytes));
        t.numBytes = e.numBytes;
        timed.push_back(t);
    }
    std::stable_sort(timed.begin(), timed.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.sample < b.sample; });

    for (const TimedEvent& t : timed)
        midi[(std::size_t)(t.sample / blockSize)].addEvent(t.bytes, t.numBytes, t.sample % blockSize);
}

void prepareProcessor(juce::AudioProcessor& processor, const RenderConfig& config)
{
    processor.setRateAndBufferSizeDetails(config.sampleRate, config.blockSize);
    processor.prepareToPlay(config.sampleRate, config.blockSize);
}

void renderBlock(juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedLock lock(processor.getCallbackLock());
    processor.processBlock(buffer, midi);
}

int countSoundingVoices(VamelAudioProcessor& processor)
{
    int count = 0;
    for (const SynthBase::Voice* v = processor.getChannel().getVoicePool().activeHead; v != nullptr; v = v->next)
        ++count;
    return count;
}
} // namespace vamel::bench
