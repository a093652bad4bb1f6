#include "engine/VamelAudioProcessor.h"
#include "ui/editor/VamelAudioProcessorEditor.h"

// The factory that JUCE's plug-in client calls for every instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new vamel::VamelAudioProcessor();
}

namespace vamel
{
juce::AudioProcessorEditor* createVamelEditor(VamelAudioProcessor& processor)
{
    return new VamelAudioProcessorEditor(processor);
}
} // namespace vamel
