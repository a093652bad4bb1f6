#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace vamel
{
class PresetStore;

// The product-neutral plug-in processor: one stereo output bus, the output peaks that the
// editor's meters read, the preset store and the framework's own state operations.
class VellumAudioProcessor : public juce::AudioProcessor, public juce::ChangeBroadcaster
{
public:
    VellumAudioProcessor();
    ~VellumAudioProcessor() override;

    const juce::String getName() const override { return "Vamel"; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destData) override { saveState(destData, false); }
    void setStateInformation(const void* data, int sizeInBytes) override { loadState(data, sizeInBytes, false); }

    virtual const juce::String& getPresetFileExtension() const = 0;
    virtual const juce::String& getApplicationGroupId() const = 0;
    virtual int getLegacyPresetSize() const { return 4919; }
    virtual void saveState(juce::MemoryBlock& destination, bool forPreset);
    virtual void loadState(const void* data, int size, bool forPreset);
    virtual void noteOn(int note, float velocity);
    virtual void noteOff(int note, float velocity);

    PresetStore* presetStore = nullptr;
    // Largest absolute output sample since the editor last took the value, per side.
    std::atomic<float> peakLeft { 0.0f };
    std::atomic<float> peakRight { 0.0f };

    // Raises peak to value unless it holds more, and returns what it then holds; a value taken
    // (and zeroed) meanwhile by another thread is never written back. Lock-free.
    static float raisePeak(std::atomic<float>& peak, float value) noexcept
    {
        float current = peak.load(std::memory_order_relaxed);
        while (value > current)
            if (peak.compare_exchange_weak(current, value, std::memory_order_relaxed))
                return value;
        return current;
    }

protected:
    // Creates the preset store through the virtual accessors; called by the product's constructor.
    void initialise();
};
} // namespace vamel
