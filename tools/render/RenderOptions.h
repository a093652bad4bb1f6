#pragma once

#include <juce_core/juce_core.h>

namespace vamel
{
// What one run of the renderer is asked to do, as read from its command line.
struct RenderOptions
{
    static constexpr int minimumRate = 8000;
    static constexpr int maximumRate = 384000;
    static constexpr int maximumBlockSize = 65536;
    static constexpr double maximumTailSeconds = 600.0;

    juce::File input;
    juce::File output; // the input with the extension ".wav" when not given
    juce::File preset; // none when it is the default File
    int sampleRate = 48000;
    int blockSize = 512;
    double tailSeconds = 2.0;
    int bitsPerSample = 24; // 24 (integer) or 32 (float)
    bool showHelp = false;

    // Reads the arguments that follow the program name. Relative paths resolve against
    // workingDirectory. False with a one-line message when an option or value is wrong.
    static bool parse(const juce::StringArray& arguments, const juce::File& workingDirectory, RenderOptions& result,
                      juce::String& error);

    // The text that -h prints.
    static juce::String getUsage(const juce::String& programName);
};
} // namespace vamel
