#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdio>

namespace vamel
{
// The whole vamel-render command: options, MIDI file, preset, render, WAV file and summary.
struct RenderCommand
{
    static constexpr int exitSuccess = 0;
    static constexpr int exitFailure = 1; // a file could not be read, rendered or written
    static constexpr int exitUsage = 2;   // a wrong option or value
    static constexpr int exitInterrupted = 130;

    // Runs with the arguments that follow the program name. The summary and --help go to out,
    // errors and warnings (one line each) and the progress bar to err. Setting stop ends the
    // render early, without leaving a file behind.
    static int run(const juce::StringArray& arguments, const juce::File& workingDirectory, std::FILE* out,
                   std::FILE* err, const std::atomic<bool>& stop);
};
} // namespace vamel
