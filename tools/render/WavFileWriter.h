#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace vamel
{
// Writes a stereo WAV file through a temporary file beside it, so that a failed or stopped
// render never leaves a half-written file in the target's place.
class WavFileWriter
{
public:
    WavFileWriter() = default;
    ~WavFileWriter(); // drops the temporary file unless finish succeeded

    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // bitsPerSample 24 writes integers, 32 writes floats. False with a one-line message when the
    // target is a folder, its folder is missing or nothing can be written there.
    bool open(const juce::File& target, double sampleRate, int bitsPerSample, juce::String& error);

    // Writes the first numSamples of channels 0 and 1.
    bool write(const juce::AudioBuffer<float>& block, int numSamples, juce::String& error);

    // Completes the file and moves it into the target's place.
    bool finish(juce::String& error);

private:
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::int64 framesWritten = 0;
};
} // namespace vamel
