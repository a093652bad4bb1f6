/*
 * Owns the preset store, which initialise() allocates and the destructor deletes; the state and
 * note handlers do nothing unless a derived class overrides them.
 */
#include "engine/VellumAudioProcessor.h"

#include "presets/PresetStore.h"

namespace vamel
{
VellumAudioProcessor::VellumAudioProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
}

VellumAudioProcessor::~VellumAudioProcessor()
{
    delete presetStore;
}

void VellumAudioProcessor::initialise()
{
    // Two of these accessors are pure virtual, so this cannot run from the base constructor.
    presetStore = new PresetStore(getPresetFileExtension(), getLegacyPresetSize(), getApplicationGroupId(),
                                  "Factory Presets", "User Presets");
}

void VellumAudioProcessor::saveState(juce::MemoryBlock&, bool) {}
void VellumAudioProcessor::loadState(const void*, int, bool) {}
void VellumAudioProcessor::noteOn(int, float) {}
void VellumAudioProcessor::noteOff(int, float) {}
} // namespace vamel
