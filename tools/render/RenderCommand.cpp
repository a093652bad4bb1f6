/*
 * Runs one render from arguments to exit code. Options, score, output and preset are dealt with in
 * turn before rendering starts, and the first failure ends the run. Each rendered block then goes
 * to the statistics and to the WAV writer. The target file is replaced only in finish(), so every
 * earlier return leaves it as it was. The stop flag belongs to the caller and is read for each
 * block.
 */
#include "tools/render/RenderCommand.h"

#include "engine/VamelAudioProcessor.h"
#include "tools/render/MidiScore.h"
#include "tools/render/OfflineRenderer.h"
#include "tools/render/PresetFileLoader.h"
#include "tools/render/ProgressBar.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/SignalStats.h"
#include "tools/render/WavFileWriter.h"

#include <cmath>
#include <memory>

namespace vamel
{
namespace
{
constexpr const char* programName = "vamel-render";

juce::String decibels(double gain)
{
    // A gain of 1.0 is 0.0 dBFS and 0.5 is -6.0 dBFS; silence is handled apart because the
    // logarithm of 0 is not finite.
    return gain > 0.0 ? juce::String(20.0 * std::log10(gain), 1) + " dBFS" : juce::String("-inf dBFS");
}

void printLine(std::FILE* stream, const juce::String& kind, const juce::String& message)
{
    std::fprintf(stream, "%s: %s%s\n", programName, kind.toRawUTF8(), message.toRawUTF8());
    std::fflush(stream);
}
} // namespace

int RenderCommand::run(const juce::StringArray& arguments, const juce::File& workingDirectory, std::FILE* out,
                       std::FILE* err, const std::atomic<bool>& stop)
{
    auto fail = [err](const juce::String& message, int code)
    {
        printLine(err, "error: ", message);
        return code;
    };

    RenderOptions options;
    juce::String error;
    if (! RenderOptions::parse(arguments, workingDirectory, options, error))
        return fail(error, exitUsage);
    if (options.showHelp)
    {
        std::fputs(RenderOptions::getUsage(programName).toRawUTF8(), out);
        std::fflush(out);
        return exitSuccess;
    }

    MidiScore score;
    if (! MidiScore::loadFile(options.input, score, error))
        return fail(error, exitFailure);
    // Only a warning: the score is still rendered, for the time of its last event plus the tail.
    if (score.getNumNotes() == 0)
        printLine(err, "warning: ", options.input.getFullPathName() + " holds no notes");

    // The output is checked before any rendering starts.
    WavFileWriter wav;
    if (! wav.open(options.output, options.sampleRate, options.bitsPerSample, error))
        return fail(error, exitFailure);

    auto processor = std::make_unique<VamelAudioProcessor>();
    if (options.preset != juce::File() && ! PresetFileLoader::load(*processor, options.preset, error))
        return fail(error, exitFailure);

    OfflineRenderer::Settings settings;
    settings.sampleRate = options.sampleRate;
    settings.blockSize = options.blockSize;
    settings.tailSeconds = options.tailSeconds;
    OfflineRenderer renderer(*processor, settings);

    SignalStats stats;
    juce::String writeError;
    bool rendered = false;
    {
        // The inner scope destroys the bar, which ends its line before any message below goes to
        // the same stream.
        ProgressBar progressBar(err);
        rendered = renderer.render(
            score,
            [&](const juce::AudioBuffer<float>& block, int n)
            {
                stats.add(block, n);
                // On a stop request write() is not called, so writeError stays empty and the two
                // causes can be told apart afterwards.
                return ! stop.load() && wav.write(block, n, writeError);
            },
            [&](std::int64_t done, std::int64_t total) { progressBar.update(done, total); });
    }
    processor.reset();

    // render() returns false without a reason, so the order of these tests finds it: a stop, then
    // a write error, and what remains is settings or a channel layout it refused. A stop set after
    // the last block counts too, and the writer's destructor then deletes the temporary file.
    if (stop.load())
        return fail("interrupted; nothing was written", exitInterrupted);
    if (writeError.isNotEmpty())
        return fail(writeError, exitFailure);
    if (! rendered)
        return fail("the processor cannot render stereo at " + juce::String(options.sampleRate) + " Hz", exitFailure);
    if (! wav.finish(error))
        return fail(error, exitFailure);

    const double seconds = (double) stats.getNumFrames() / options.sampleRate;
    std::fprintf(out, "%s: wrote %s: %.2f s, %d Hz, %s, %d notes; peak %s, RMS %s\n", programName,
                 options.output.getFullPathName().toRawUTF8(), seconds, options.sampleRate,
                 options.bitsPerSample == 32 ? "32-bit float" : "24-bit", score.getNumNotes(),
                 decibels(stats.getPeak()).toRawUTF8(), decibels(stats.getRms()).toRawUTF8());
    std::fflush(out);

    if (stats.getNumNonFinite() > 0)
        printLine(err, "warning: ", juce::String(stats.getNumNonFinite()) + " samples were not finite numbers");
    // Integer samples cannot hold values beyond full scale, while 32-bit float keeps them, hence
    // the two wordings.
    if (stats.getNumClipped() > 0)
        printLine(err, "warning: ",
                  juce::String(stats.getNumClipped()) + " samples are over full scale" +
                      (options.bitsPerSample == 24 ? " and were clipped" : ""));
    return exitSuccess;
}
} // namespace vamel
