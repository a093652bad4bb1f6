#include "engine/VamelAudioProcessor.h"

namespace vamel
{
// Executables that run the processor without a display build no editor.
juce::AudioProcessorEditor* createVamelEditor(VamelAudioProcessor&)
{
    return nullptr;
}
} // namespace vamel
