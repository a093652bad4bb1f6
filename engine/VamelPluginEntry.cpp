#include "engine/VamelAudioProcessor.h"

// The factory that JUCE's plug-in client calls for every instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new vamel::VamelAudioProcessor();
}
