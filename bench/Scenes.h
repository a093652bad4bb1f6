#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vamel
{
class VamelAudioProcessor;
}

namespace vamel::bench
{
// One MIDI message at a time from the start of the scene.
struct SceneEvent
{
    double seconds = 0.0;
    std::uint8_t bytes[3] {};
    int numBytes = 3;
};

// A fixed piece of playing: what is struck, held, pedalled and moved, and for how long.
struct Scene
{
    std::string name; // for tables: "32 held voices"
    std::string id;   // letters, digits and underscores: "HeldVoices32"
    double lengthSeconds = 2.0;
    int sounding = 0; // voices meant to sound once every note is struck
    std::vector<SceneEvent> events;
};

// A host's rate and block size.
struct RenderConfig
{
    double sampleRate = 48000.0;
    int blockSize = 512;

    std::string id() const; // "48000Hz_Block512"
};

// silence, 1 voice, 8 voices, 32 held, 32 pedalled with stealing, 8 voices with every mapped
// controller and the pedal moving, 32 pedalled voices with the wobble moving.
const std::vector<Scene>& getScenes();
// 44.1 and 48 kHz, blocks of 32 and 512; 96 kHz, blocks of 512.
const std::vector<RenderConfig>& getRenderConfigs();

// A scene cut into host blocks at one rate and block size, every MIDI buffer built ahead of
// rendering, so that playing it back allocates nothing outside the processor.
class SceneBlocks
{
public:
    struct TimedEvent
    {
        int sample = 0; // from the start of the scene
        std::uint8_t bytes[3] {};
        int numBytes = 3;
    };

    SceneBlocks(const Scene& scene, const RenderConfig& config);

    int getNumBlocks() const noexcept { return (int) midi.size(); }
    int getBlockSize() const noexcept { return blockSize; }
    int getNumSamples() const noexcept { return getNumBlocks() * blockSize; }
    juce::MidiBuffer& getMidi(int block) noexcept { return midi[(std::size_t) block]; }
    // The same messages in time order, for instruments that are not plug-ins.
    const std::vector<TimedEvent>& getTimedEvents() const noexcept { return timed; }

private:
    int blockSize;
    std::vector<juce::MidiBuffer> midi;
    std::vector<TimedEvent> timed;
};

// What a host does before the first block.
void prepareProcessor(juce::AudioProcessor& processor, const RenderConfig& config);
// One block as a host calls it: with the processor's callback lock held.
void renderBlock(juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
// Voices on the channel's active list.
int countSoundingVoices(VamelAudioProcessor& processor);
} // namespace vamel::bench
