#pragma once

#include "engine/ParameterTable.h"
#include "engine/VellumAudioProcessor.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vamel
{
class RhodesChannel;

// The product's processor: the controller map, the Rhodes channel, the nine parameters
// and the block processing.
class VamelAudioProcessor : public VellumAudioProcessor
{
public:
    VamelAudioProcessor();
    ~VamelAudioProcessor() override;

    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    juce::AudioProcessorEditor* createEditor() override;
    // The one program is named after the preset a new instance starts with.
    const juce::String getProgramName(int) override { return initPresetName; }

    const juce::String& getPresetFileExtension() const override { return presetExtension; }
    const juce::String& getApplicationGroupId() const override { return appGroupId; }
    int getLegacyPresetSize() const override { return 36; }
    void saveState(juce::MemoryBlock& destination, bool forPreset) override;
    void loadState(const void* data, int size, bool forPreset) override;
    void noteOn(int note, float velocity) override;
    void noteOff(int note, float velocity) override;

    // Enters (true) or leaves (false) the callback lock of the processor given as userData.
    static void lockCallback(bool enter, void* userData);

    static constexpr const char* initPresetName = "INIT";

    RhodesChannel& getChannel() noexcept { return *channel; }
    const std::vector<juce::AudioParameterFloat*>& getParameterList() const noexcept { return parameterList; }

private:
    MidiCcMap ccMap;
    RhodesChannel* channel = nullptr;
    std::vector<juce::AudioParameterFloat*> parameterList;
    std::int32_t reservedWordA = 0;
    std::int32_t reservedWordB = 0;
    juce::String presetExtension;
    juce::String appGroupId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VamelAudioProcessor)
};

// Builds the editor that createEditor returns; the caller owns it. Defined outside the processor,
// which holds no GUI code: plugin/VamelPluginEntry.cpp builds the product editor, and
// plugin/NoEditor.cpp none, for executables without a display.
juce::AudioProcessorEditor* createVamelEditor(VamelAudioProcessor& processor);
} // namespace vamel
