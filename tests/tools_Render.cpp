/*
 * Tests an offline MIDI-to-WAV renderer from its option parser and file readers up to the whole
 * command. Songs are built in memory, turned into Standard MIDI File bytes, loaded back as a score
 * and pushed block by block through an audio processor into a sink callback. A recording processor
 * that outputs sample indices makes timing checks exact, while the tests with the real synthesiser
 * measure silence, pitch and level. The writer and command tests work in temporary folders and
 * list the folder afterwards, so a stray partial file fails them as surely as a wrong exit code.
 */
#include "engine/ParameterTable.h"
#include "engine/VamelAudioProcessor.h"
#include "presets/PresetFileHeader.h"
#include "support/SignalAnalysis.h"
#include "support/TempDataFolder.h"
#include "tools/render/MidiScore.h"
#include "tools/render/OfflineRenderer.h"
#include "tools/render/PresetFileLoader.h"
#include "tools/render/RenderCommand.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/SignalStats.h"
#include "tools/render/WavFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace vamel;
using vamel::testing::TempDataFolder;

namespace
{
// The rate behind the fixed sample positions in the tests, such as 24000 for 0.5 s. It equals the
// parser's default rate, which the command test needs when it compares a WAV file written without
// --rate with a render made by renderWith.
constexpr double rate = 48000.0;

// ---- MIDI files made in memory -----------------------------------------------------------------

juce::MemoryBlock bytesOf(const juce::MidiFile& file)
{
    juce::MemoryBlock block;
    // False makes the stream start at the beginning of the block instead of appending to it.
    juce::MemoryOutputStream out(block, false);
    // The 1 selects a type 1 file, whose tracks play at the same time, as the tests with two
    // tracks need.
    file.writeTo(out, 1);
    // The stream may grow the block beyond what it has written, and flush cuts it back to the
    // written size. This has to come before the return, as spare bytes at the end would count as
    // trailing data, which the loader must refuse.
    out.flush();
    return block;
}

// One track at 120 bpm (0.5 s per quarter, 480 ticks per quarter) holding the given events.
juce::MidiFile fileWithTrack(const std::vector<std::pair<double, juce::MidiMessage>>& eventsInSeconds)
{
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0.0);
    // 480 ticks in 0.5 s make 960 ticks a second, so an event at 0.25 s goes to tick 240. The
    // factor holds only together with the tempo event above and the division set below; change one
    // and the others must follow.
    for (const auto& [seconds, message] : eventsInSeconds)
        track.addEvent(message, seconds * 960.0);
    track.sort();
    juce::MidiFile file;
    file.setTicksPerQuarterNote(480);
    file.addTrack(track);
    return file;
}

// Takes the file through its byte form, so the score comes out of the same parser that loadData
// gives real files. EXPECT is used because a fatal ASSERT can't stand in a function that returns a
// value: after a failed load the calling test is marked as failed but goes on with whatever the
// score holds.
MidiScore scoreOf(const juce::MidiFile& file)
{
    MidiScore score;
    juce::String error;
    const juce::MemoryBlock bytes = bytesOf(file);
    EXPECT_TRUE(MidiScore::loadData(bytes.getData(), bytes.getSize(), score, error)) << error;
    return score;
}

// The note-off fixes the length of the score, so a render lasts until offSeconds plus the tail.
// Both events are on channel 1.
MidiScore noteScore(int note, double onSeconds, double offSeconds, int velocity = 100)
{
    return scoreOf(fileWithTrack({ { onSeconds, juce::MidiMessage::noteOn(1, note, (juce::uint8) velocity) },
                                   { offSeconds, juce::MidiMessage::noteOff(1, note) } }));
}

// ---- A processor that records what a host gives it ---------------------------------------------

class RecordingProcessor : public juce::AudioProcessor
{
public:
    struct Event
    {
        // Position counted from the start of the render, not of the block: after 128 processed
        // samples, an event at offset 5 is stored as 133.
        std::int64_t sample;
        // Kept with blockLength so that a test can check that the event lay inside the block it
        // came with, which the absolute position alone can't show.
        int offsetInBlock;
        int blockLength;
        juce::MidiMessage message;
    };

    // The output layout can be chosen so that a test can hand the renderer a mono processor. There
    // is no input bus, as for an instrument.
    explicit RecordingProcessor(const juce::AudioChannelSet& output = juce::AudioChannelSet::stereo())
        : juce::AudioProcessor(BusesProperties().withOutput("Output", output, true))
    {
    }

    const juce::String getName() const override { return "Recorder"; }
    void prepareToPlay(double sampleRate, int block) override
    {
        // Stored apart from the base class's own sample rate, so a test can tell whether the
        // renderer set both.
        preparedRate = sampleRate;
        preparedBlock = block;
        ++prepareCount;
    }
    void releaseResources() override { ++releaseCount; }
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        const int n = buffer.getNumSamples();
        // Runs before processed moves on, since the sum of processed and the offset is the
        // absolute position only while processed still marks the start of this block.
        for (const auto metadata : midi)
            events.push_back(
                { processed + metadata.samplePosition, metadata.samplePosition, n, metadata.getMessage() });
        // Each sample carries its own index, so that the receiver can check the order.
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample(c, i, (float) (processed + i));
        // Advances by the length of this block rather than the prepared size, so positions stay
        // right when a block is short, as the last one of a render can be.
        processed += n;
        ++blockCount;
    }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    std::vector<Event> events;
    std::int64_t processed = 0;
    int blockCount = 0;
    double preparedRate = 0.0;
    int preparedBlock = 0;
    int prepareCount = 0;
    int releaseCount = 0;
};

// ---- Rendering through the real processor ------------------------------------------------------

struct Render
{
    // Widening a float to double loses nothing, so casting a value back gives the very sample that
    // was rendered. The exact comparison with the WAV file depends on that.
    std::vector<double> left, right;
    // What render returned. When it is false, the vectors hold just the blocks delivered up to
    // that point.
    bool ok = false;
};

// Renders at the fixed rate and gathers both channels. The sink reads channel 1 without a check,
// so the processor must have at least two output channels.
Render renderWith(juce::AudioProcessor& processor, const MidiScore& score, int block = 512, double tail = 1.0)
{
    Render result;
    OfflineRenderer::Settings settings;
    settings.sampleRate = rate;
    settings.blockSize = block;
    settings.tailSeconds = tail;
    OfflineRenderer renderer(processor, settings);
    result.ok = renderer.render(score,
                                [&](const juce::AudioBuffer<float>& buffer, int n)
                                {
                                    // Takes the n frames that the renderer declares valid and not
                                    // the buffer's own length, which may be larger.
                                    for (int i = 0; i < n; ++i)
                                    {
                                        result.left.push_back(buffer.getSample(0, i));
                                        result.right.push_back(buffer.getSample(1, i));
                                    }
                                    // True asks for the next block; false would end the render and
                                    // make it fail.
                                    return true;
                                });
    return result;
}

// The nine values, Main Volume given, the others at their defaults.
juce::MemoryBlock stateWithVolume(float mainVolume, bool withReservedWords)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    // The values go out in table order as 4-byte floats, so nine of them make 36 bytes. The
    // position is the only thing that names a parameter here, so the order must match what the
    // processor reads.
    for (int i = 0; i < numParameters; ++i)
        out.writeFloat(i == vamel::mainVolume ? mainVolume : getParameterTableInfo(i).defaultValue);
    // Two more 4-byte words take the state from 36 to 44 bytes. The preset cases use both sizes:
    // 36 bytes are accepted without a header, 44 are not.
    if (withReservedWords)
    {
        out.writeInt(0);
        out.writeInt(0);
    }
    out.flush();
    return block;
}

// Puts a header in front of the payload. With the right product code and no adjustment the result
// is a valid preset; another code or a non-zero sizeAdjust spoils just that field, so a rejected
// case has a single cause.
juce::MemoryBlock withHeader(const juce::MemoryBlock& payload, std::uint32_t productCode, int sizeAdjust = 0)
{
    PresetFileHeader header = PresetFileHeader::forPayload(0x01000000, payload.getSize());
    // Both fields are set after forPayload, which fills the header, and before writeTo, which
    // copies it into the file; a later change would not reach the bytes.
    header.productCode = productCode;
    // The sum is made in signed arithmetic so that an adjustment of -1 gives a length one byte too
    // small.
    header.totalSize = (std::uint32_t)((int) header.totalSize + sizeAdjust);
    juce::MemoryBlock file(PresetFileHeader::size);
    header.writeTo(file.getData());
    file.append(payload.getData(), payload.getSize());
    return file;
}

// ---- Running the whole command -----------------------------------------------------------------

struct CommandResult
{
    int exitCode = -1;
    std::string out, err;
};

// Reads the stream from its start and closes it, so the caller must not use f again. A file made
// by tmpfile is deleted when it is closed.
std::string readAll(std::FILE* f)
{
    std::string text;
    // Writing has left the position at the end, where a read would return nothing. C also demands
    // a repositioning or a flush between writing to a stream and reading from it.
    std::rewind(f);
    char buffer[512];
    // fread returns 0 at the end or on an error, and either one ends the loop. Each append uses
    // the returned count, so a short last piece is right and the buffer needs no terminator.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

// Runs the command inside the test process, with temporary files in place of standard output and
// standard error. Relative names in the arguments are looked up in folder.
CommandResult runCommand(const juce::StringArray& arguments, const juce::File& folder, bool stop = false)
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // Without both streams no result would mean anything, and a fatal assertion can't be used here
    // because the function returns a value.
    if (out == nullptr || err == nullptr)
        std::abort();
    // The flag has its value before the run begins and never changes, so a true value tests a stop
    // request that is already there at the start, without threads or timing.
    const std::atomic<bool> stopFlag { stop };
    CommandResult result;
    result.exitCode = RenderCommand::run(arguments, folder, out, err, stopFlag);
    result.out = readAll(out);
    result.err = readAll(err);
    return result;
}

// Lists the folder in two passes, because a writer's leftover temporary file might have a hidden
// name. The first pass skips hidden entries, so on systems where a leading dot hides a file, the
// second adds those names without repeating one.
juce::StringArray namesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator(
             folder, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        names.add(entry.getFile().getFileName());
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, ".*", juce::File::findFiles))
        names.add(entry.getFile().getFileName());
    // Directory order depends on the file system; sorting lets the tests compare the result with a
    // fixed list.
    names.sort(false);
    return names;
}

std::unique_ptr<juce::AudioFormatReader> readWav(const juce::File& file)
{
    juce::WavAudioFormat format;
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return nullptr;
    // The reader takes over the stream, and true has the stream deleted if it can't be opened as
    // WAV. The result is null in that case, just as for a file that can't be read, so callers
    // check it before use.
    return std::unique_ptr<juce::AudioFormatReader>(format.createReaderFor(stream.release(), true));
}
} // namespace

// ================================================================================================
// Options

TEST(RenderOptionsTest, DefaultsNeedOnlyTheMidiFile)
{
    const juce::File folder("/tmp/work");
    RenderOptions options;
    juce::String error;
    ASSERT_TRUE(RenderOptions::parse({ "song.mid" }, folder, options, error)) << error;
    EXPECT_EQ(options.input, folder.getChildFile("song.mid"));
    // With no -o, the output takes the input's name with the extension changed, in the same
    // folder.
    EXPECT_EQ(options.output, folder.getChildFile("song.wav"));
    EXPECT_EQ(options.preset, juce::File());
    EXPECT_EQ(options.sampleRate, 48000);
    EXPECT_EQ(options.blockSize, 512);
    EXPECT_EQ(options.tailSeconds, 2.0);
    EXPECT_EQ(options.bitsPerSample, 24);
    EXPECT_FALSE(options.showHelp);
}

TEST(RenderOptionsTest, ReadsEveryOptionInBothSpellings)
{
    const juce::File folder("/tmp/work");
    // The three lists must give equal options. Between them they cover the short -o, values given
    // as the next argument or after an equals sign, the input first or last, an exponent (5e-1 is
    // 0.5), and an input that follows the "--" marker.
    const std::vector<juce::StringArray> spellings {
        { "-o", "out/x.wav", "--rate", "96000", "--block", "64", "--tail", "0.5", "--bits", "32", "--preset",
          "/p/a.vamelpreset", "in.mid" },
        { "in.mid", "--output=out/x.wav", "--rate=96000", "--block=64", "--tail=0.5", "--bits=32",
          "--preset=/p/a.vamelpreset" },
        { "--output", "out/x.wav", "--rate", "96000", "--block", "64", "--tail", "5e-1", "--bits", "32", "--preset",
          "/p/a.vamelpreset", "--", "in.mid" },
    };
    for (const auto& arguments : spellings)
    {
        SCOPED_TRACE(arguments.joinIntoString(" "));
        RenderOptions options;
        juce::String error;
        ASSERT_TRUE(RenderOptions::parse(arguments, folder, options, error)) << error;
        EXPECT_EQ(options.input, folder.getChildFile("in.mid"));
        EXPECT_EQ(options.output, folder.getChildFile("out/x.wav"));
        EXPECT_EQ(options.preset, juce::File("/p/a.vamelpreset"));
        EXPECT_EQ(options.sampleRate, 96000);
        EXPECT_EQ(options.blockSize, 64);
        // 0.5 has an exact binary form, so equality is a fair test here.
        EXPECT_EQ(options.tailSeconds, 0.5);
        EXPECT_EQ(options.bitsPerSample, 32);
    }
}

TEST(RenderOptionsTest, RejectsBadOptionsAndValuesWithAMessage)
{
    struct Case
    {
        juce::StringArray arguments;
        // A part of the message, enough to tell which check refused the input while leaving the
        // rest of the wording free.
        const char* inMessage;
    };
    // The expected text separates two stages. Something that can't be read as a number, such as
    // 44.1k, an empty value or a figure too big for an integer, must fail as "needs a whole
    // number", while -48000 is read as a value and then fails the range. nan and inf count as no
    // number, as a comparison with nan could slip through a range check.
    const std::vector<Case> cases {
        { {}, "no MIDI file" },
        { { "a.mid", "b.mid" }, "only one MIDI file" },
        { { "a.mid", "--frobnicate" }, "unknown option" },
        { { "a.mid", "-x" }, "unknown option" },
        { { "a.mid", "--rate" }, "--rate needs a value" },
        { { "a.mid", "--rate", "0" }, "--rate must be from 8000" },
        { { "a.mid", "--rate", "-48000" }, "--rate must be from 8000" },
        { { "a.mid", "--rate", "100000000000000000000" }, "--rate needs a whole number" },
        { { "a.mid", "--rate", "384001" }, "--rate must be from 8000" },
        { { "a.mid", "--rate", "44.1k" }, "--rate needs a whole number" },
        { { "a.mid", "--rate=" }, "--rate needs a whole number" },
        { { "a.mid", "--block", "0" }, "--block must be from 1" },
        { { "a.mid", "--block", "65537" }, "--block must be from 1" },
        { { "a.mid", "--block", " 64" }, "--block needs a whole number" },
        { { "a.mid", "--tail", "-0.1" }, "--tail must be from 0" },
        { { "a.mid", "--tail", "601" }, "--tail must be from 0" },
        { { "a.mid", "--tail", "nan" }, "--tail needs a number" },
        { { "a.mid", "--tail", "inf" }, "--tail needs a number" },
        { { "a.mid", "--tail", "2s" }, "--tail needs a number" },
        { { "a.mid", "--bits", "16" }, "--bits must be 24 or 32" },
        { { "a.mid", "--bits", "25" }, "--bits must be 24 or 32" },
        { { "a.mid", "-o", "" }, "-o needs a file name" },
        { { "a.mid", "--preset=" }, "--preset needs a file name" },
        { { "a.mid", "-o", "a.mid" }, "would replace the MIDI file" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.joinIntoString(" "));
        RenderOptions options;
        juce::String error;
        EXPECT_FALSE(RenderOptions::parse(c.arguments, juce::File("/tmp/work"), options, error));
        EXPECT_TRUE(error.contains(c.inMessage)) << error;
        // The command promises a single error line on standard error, so a message must not bring
        // a line break of its own.
        EXPECT_FALSE(error.containsChar('\n'));
    }
}

TEST(RenderOptionsTest, HelpNeedsNoInputAndNamesEveryOption)
{
    RenderOptions options;
    juce::String error;
    // An empty argument list is an error, yet --help alone has to succeed: the missing MIDI file
    // must not be reported when help is asked for.
    ASSERT_TRUE(RenderOptions::parse({ "--help" }, juce::File("/tmp"), options, error));
    EXPECT_TRUE(options.showHelp);
    ASSERT_TRUE(RenderOptions::parse({ "-h", "x.mid" }, juce::File("/tmp"), options, error));
    EXPECT_TRUE(options.showHelp);

    const juce::String usage = RenderOptions::getUsage("vamel-render");
    for (const char* option : { "--output", "--rate", "--block", "--tail", "--bits", "--preset", "--help" })
        EXPECT_TRUE(usage.contains(option)) << option;
}

// ================================================================================================
// MIDI files

TEST(MidiScoreTest, RejectsDataThatIsNotAStandardMidiFile)
{
    const juce::MemoryBlock good =
        bytesOf(fileWithTrack({ { 0.0, juce::MidiMessage::noteOn(1, 60, (juce::uint8) 90) } }));
    // Losing the last three bytes leaves the track chunk shorter than the length it declares.
    juce::MemoryBlock truncated(good.getData(), good.getSize() - 3);
    // 14 bytes are the whole header chunk: a 4-byte tag, a 4-byte length and 6 bytes of data. The
    // header still announces one track, which then never comes.
    juce::MemoryBlock headerOnly(good.getData(), 14);
    juce::MemoryBlock trailing(good);
    trailing.append("junk", 4);
    juce::MemoryBlock garbage(1000);
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    juce::Random random(7);
    for (std::size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) random.nextInt(256);
    // Starts with the tag of a real header, so a loader that looked at the first four bytes alone
    // would be fooled.
    const char* text = "MThd is how it starts, but this is text";

    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "empty", juce::MemoryBlock() },
        { "garbage", garbage },
        { "text", juce::MemoryBlock(text, std::strlen(text)) },
        { "truncated track", truncated },
        { "header without its track", headerOnly },
        { "trailing bytes", trailing },
    };
    for (const auto& [name, data] : cases)
    {
        SCOPED_TRACE(name);
        MidiScore score;
        juce::String error;
        EXPECT_FALSE(MidiScore::loadData(data.getData(), data.getSize(), score, error));
        EXPECT_FALSE(error.isEmpty());
    }

    // The undamaged bytes must load; otherwise the refusals above could come from a fault in the
    // common source of the damaged copies.
    MidiScore score;
    juce::String error;
    EXPECT_TRUE(MidiScore::loadData(good.getData(), good.getSize(), score, error)) << error;
}

TEST(MidiScoreTest, LoadFileNamesTheProblemWithThePath)
{
    TempDataFolder folder;
    const juce::File empty = folder.writeFile("empty.mid", nullptr, 0);
    // The folder has a .mid name, so the loader must look at what the path is and not at its
    // extension.
    const juce::File directory = folder.makeFolder("folder.mid");
    const juce::File missing = folder.file("missing.mid");

    for (const auto& [file, inMessage] : { std::pair { empty, "is empty" }, std::pair { directory, "is a folder" },
                                           std::pair { missing, "no such MIDI file" } })
    {
        MidiScore score;
        juce::String error;
        EXPECT_FALSE(MidiScore::loadFile(file, score, error));
        EXPECT_TRUE(error.contains(inMessage)) << error;
        // The full path must be in the message, so that a user who typed a relative name sees
        // where the program looked.
        EXPECT_TRUE(error.contains(file.getFullPathName())) << error;
    }
}

TEST(MidiScoreTest, TempoChangesOnOneTrackTimeTheEventsOfAnother)
{
    // The tempo events are on a track without notes, so the loader has to join the tempo changes
    // of the whole file before it times any track.
    juce::MidiMessageSequence conductor;
    conductor.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0.0);    // 120 bpm
    conductor.addEvent(juce::MidiMessage::tempoMetaEvent(1000000), 960.0); // 60 bpm from beat 3
    juce::MidiMessageSequence piano;
    piano.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 480.0);
    piano.addEvent(juce::MidiMessage::noteOff(1, 60), 1440.0);
    piano.addEvent(juce::MidiMessage::noteOn(1, 62, (juce::uint8) 100), 1920.0);
    // Placed one beat after the last note-on, so that the length of the score differs from the
    // time of its last event.
    piano.addEvent(juce::MidiMessage::endOfTrack(), 2400.0);
    juce::MidiFile file;
    file.setTicksPerQuarterNote(480);
    file.addTrack(conductor);
    file.addTrack(piano);

    const MidiScore score = scoreOf(file);
    ASSERT_EQ(score.getEvents().size(), 3u); // the meta events are not played
    EXPECT_DOUBLE_EQ(score.getEvents()[0].seconds, 0.5);
    // Tick 1440 is 960 ticks at 0.5 s a quarter, giving 1.0 s, plus 480 ticks at 1 s a quarter.
    // With the first tempo throughout it would come out as 1.5 s.
    EXPECT_DOUBLE_EQ(score.getEvents()[1].seconds, 2.0);
    EXPECT_DOUBLE_EQ(score.getEvents()[2].seconds, 3.0);
    EXPECT_DOUBLE_EQ(score.getLengthSeconds(), 4.0); // up to the end-of-track marker
    // The two note-ons are counted; the note-off is an event but not a note.
    EXPECT_EQ(score.getNumNotes(), 2);
}

TEST(MidiScoreTest, SmpteDivisionCountsTicksPerSecond)
{
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 1500.0);
    juce::MidiFile file;
    // 25 frames of 40 ticks: 1000 ticks a second. The division word is set whole (0xe728), as
    // JUCE's setSmpteTimeFormat shifts a negative number.
    file.setTicksPerQuarterNote((short) 0xe728);
    file.addTrack(track);

    const MidiScore score = scoreOf(file);
    ASSERT_EQ(score.getEvents().size(), 1u);
    // As a signed byte 0xe7 is -25 and 0x28 is 40, so tick 1500 divided by 1000 ticks a second is
    // 1.5 s. Tempo plays no part with this kind of division.
    EXPECT_DOUBLE_EQ(score.getEvents()[0].seconds, 1.5);
}

TEST(MidiScoreTest, AtEqualTimesNoteOffsComeFirstThenTrackOrder)
{
    // Both tracks have events at tick 480, and this track comes first in the file. It starts note
    // 60 at the moment when the second track ends an earlier note 60. If the note-on went first,
    // the note-off after it would cut the new note at once.
    juce::MidiMessageSequence first;
    first.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 480.0);
    first.addEvent(juce::MidiMessage::controllerEvent(1, 64, 127), 480.0);
    juce::MidiMessageSequence second;
    second.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 90), 0.0);
    second.addEvent(juce::MidiMessage::noteOff(1, 60), 480.0);
    second.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 480.0);
    juce::MidiFile file;
    file.setTicksPerQuarterNote(480);
    file.addTrack(first);
    file.addTrack(second);

    const MidiScore score = scoreOf(file);
    const auto& e = score.getEvents();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_TRUE(e[0].message.isNoteOn());
    EXPECT_TRUE(e[1].message.isNoteOff()); // the second track's note-off, moved first
    EXPECT_TRUE(e[2].message.isNoteOn());  // then the first track in file order
    EXPECT_EQ(e[3].message.getControllerNumber(), 64);
    EXPECT_EQ(e[4].message.getControllerNumber(), 7);
    // No tempo event is in the file, so the standard's default of 120 bpm applies: 480 ticks are
    // 0.5 s.
    EXPECT_DOUBLE_EQ(e[1].seconds, 0.5);
}

TEST(MidiScoreTest, RefusesAZeroDivisionAndScoresLongerThanAnHour)
{
    juce::MidiMessageSequence track;
    // The event is at tick 10 and not 0, so its time can't be worked out without dividing by the
    // division.
    track.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 10.0);
    juce::MidiFile zeroDivision;
    zeroDivision.setTicksPerQuarterNote(0);
    zeroDivision.addTrack(track);

    juce::MidiMessageSequence slow;
    slow.addEvent(juce::MidiMessage::tempoMetaEvent(0xffffff), 0.0); // 16.8 s a quarter
    // At one tick a quarter, tick 300 comes after about 300 x 16.777 = 5033 s. A file of a few
    // bytes can thus ask for a very long render, which the limit of 3600 s stops at loading.
    slow.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 300.0);
    juce::MidiFile tooLong;
    tooLong.setTicksPerQuarterNote(1);
    tooLong.addTrack(slow);

    for (const auto& [file, inMessage] :
         { std::pair { &zeroDivision, "no usable time division" }, std::pair { &tooLong, "longer than 3600 seconds" } })
    {
        const juce::MemoryBlock bytes = bytesOf(*file);
        MidiScore score;
        juce::String error;
        EXPECT_FALSE(MidiScore::loadData(bytes.getData(), bytes.getSize(), score, error));
        EXPECT_TRUE(error.contains(inMessage)) << error;
    }
}

// ================================================================================================
// Offline rendering, seen from the processor

TEST(OfflineRendererTest, EventsLandOnTheirRoundedSamplesWhateverTheBlockSize)
{
    // 960 ticks a second at 44100 Hz: 45.9375 samples a tick.
    const std::vector<std::pair<int, std::int64_t>> ticksToSamples {
        { 0, 0 }, { 1, 46 }, { 8, 368 } /* 367.5 */, { 960, 44100 }, { 961, 44146 }, { 9601, 441046 },
    };
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0.0);
    // The controller value is the event's index, so the check below can tell that the events
    // arrived in order and that none was swapped.
    for (std::size_t i = 0; i < ticksToSamples.size(); ++i)
        track.addEvent(juce::MidiMessage::controllerEvent(1, 20, (int) i), (double) ticksToSamples[i].first);
    juce::MidiFile file;
    file.setTicksPerQuarterNote(480);
    file.addTrack(track);
    const MidiScore score = scoreOf(file);

    // The sizes put block boundaries in different places. With full blocks of 64, the event at
    // sample 441046 has offset 22 in its block; with 7 it has offset 4, and with 1 each event is
    // alone in its block. The absolute positions must not change.
    for (const int block : { 1, 7, 64, 512, 4096, 65536 })
    {
        SCOPED_TRACE(block);
        RecordingProcessor processor;
        const OfflineRenderer::Settings settings { 44100.0, block, 0.01 };
        OfflineRenderer renderer(processor, settings);
        std::int64_t received = 0;
        ASSERT_TRUE(renderer.render(score,
                                    [&](const juce::AudioBuffer<float>& buffer, int n)
                                    {
                                        EXPECT_LE(n, block);
                                        EXPECT_EQ(buffer.getNumChannels(), 2);
                                        // The processor writes each sample's index, so the first
                                        // sample of a block must equal the count received so far.
                                        // A float holds whole numbers exactly up to 16777216, far
                                        // above the 441488 samples rendered here.
                                        EXPECT_EQ(buffer.getSample(1, 0), (float) received); // contiguous, in order
                                        received += n;
                                        return true;
                                    }));

        EXPECT_EQ(processor.preparedRate, 44100.0);
        EXPECT_EQ(processor.preparedBlock, block);
        // The recorder's prepareToPlay does not touch the base class, so this value is right only
        // if the renderer also tells the base class its rate. A processor that calls getSampleRate
        // while it renders depends on that.
        EXPECT_EQ(processor.getSampleRate(), 44100.0);
        EXPECT_EQ(processor.releaseCount, 1);
        EXPECT_TRUE(processor.isNonRealtime());
        ASSERT_EQ(processor.events.size(), ticksToSamples.size());
        for (std::size_t i = 0; i < ticksToSamples.size(); ++i)
        {
            const auto& e = processor.events[i];
            // Positions come from the absolute time, not from adding up rounded steps: tick 9601
            // is 441045.94 and rounds to 441046, while 9601 steps of 46 would land 600 samples
            // late. Tick 8 falls on 367.5 and must round up.
            EXPECT_EQ(e.sample, ticksToSamples[i].second) << "event " << i;
            EXPECT_EQ(e.message.getControllerValue(), (int) i);
            EXPECT_GE(e.offsetInBlock, 0);
            EXPECT_LT(e.offsetInBlock, e.blockLength);
        }
        // The last event's sample, then 0.01 s of tail (441 samples).
        EXPECT_EQ(received, 441046 + 1 + 441);
        // The sink got as many samples as the processor made. The total is no multiple of 64, so
        // the render must end with a short block there and not round up to a full one.
        EXPECT_EQ(received, processor.processed);
    }
}

TEST(OfflineRendererTest, SinkCanStopTheRenderAndMonoProcessorsAreRefused)
{
    const MidiScore score = noteScore(60, 0.0, 1.0);

    RecordingProcessor processor;
    OfflineRenderer renderer(processor, { rate, 256, 1.0 });
    int blocks = 0;
    // The sink returns false on its third call. The render must then report failure and process no
    // fourth block.
    EXPECT_FALSE(renderer.render(score, [&](const juce::AudioBuffer<float>&, int) { return ++blocks < 3; }));
    EXPECT_EQ(blocks, 3);
    EXPECT_EQ(processor.blockCount, 3);
    // Resources are released on an early stop too, and just once.
    EXPECT_EQ(processor.releaseCount, 1);

    RecordingProcessor mono(juce::AudioChannelSet::mono());
    OfflineRenderer monoRenderer(mono, { rate, 256, 1.0 });
    EXPECT_FALSE(monoRenderer.render(score, [&](const juce::AudioBuffer<float>&, int) { return true; }));
    // The refusal has to come before any audio is processed, since sinks such as the one in
    // renderWith read a second channel.
    EXPECT_EQ(mono.blockCount, 0);
}

// ================================================================================================
// Rendering through Vamel

TEST(VamelRenderTest, NoteSoundsAtItsPitchOnItsSampleAndNotBefore)
{
    struct Case
    {
        int note;
        double hz;
        int block;
    };
    // The notes follow 440 x 2^((note - 69) / 12): 57 is an octave below 440 Hz, and 76 is seven
    // semitones above it, about 659.255 Hz. Block sizes of 37 and 4096 put the note-on at a
    // different place within its block each time.
    for (const Case c : { Case { 57, 220.0, 512 }, Case { 69, 440.0, 37 }, Case { 76, 659.255, 4096 } })
    {
        SCOPED_TRACE(c.note);
        TempDataFolder folder;
        VamelAudioProcessor processor;
        const Render r = renderWith(processor, noteScore(c.note, 0.5, 1.5), c.block);
        ASSERT_TRUE(r.ok);

        const std::size_t onset = 24000; // 0.5 s
        // The note-off at 1.5 s is sample 72000. One sample for the event itself and 1 s of tail
        // follow it.
        ASSERT_EQ(r.left.size(), (std::size_t)(72000 + 1 + 48000));
        EXPECT_TRUE(vamel::testing::allFinite(r.left) && vamel::testing::allFinite(r.right));
        // Silence (below -120 dBFS) before it.
        EXPECT_LT(vamel::testing::peakMagnitude(r.left, 0, onset), 1.0e-6);
        // The two ranges meet at the note-on: silence is required up to sample 23999 and sound
        // within the 240 samples (5 ms) from 24000, so a note that is early or late by more than
        // that fails.
        EXPECT_LT(vamel::testing::peakMagnitude(r.right, 0, onset), 1.0e-6);
        // Sound within a few milliseconds of the note-on, on both sides.
        EXPECT_GT(vamel::testing::peakMagnitude(r.left, onset, onset + 240), 1.0e-3);
        EXPECT_GT(vamel::testing::peakMagnitude(r.right, onset, onset + 240), 1.0e-3);

        // The window from 0.625 s to 0.875 s leaves out both the attack and the release, where the
        // pitch would be harder to measure.
        const double pitch = vamel::testing::autocorrelationFrequency(r.left, 30000, 42000, rate, 100.0, 1000.0);
        // One percent is well inside a semitone, which is about 6 %, so a neighbouring note can't
        // pass.
        EXPECT_NEAR(pitch, c.hz, c.hz * 0.01);
        const double peak = std::max(vamel::testing::peakMagnitude(r.left, 0, r.left.size()),
                                     vamel::testing::peakMagnitude(r.right, 0, r.right.size()));
        // Full scale is 1.0, so a single note must leave the output unclipped.
        EXPECT_LT(peak, 1.0);
    }
}

TEST(VamelRenderTest, ControllersInTheFileReachTheProcessor)
{
    // Main Volume (CC 7) down to 0 before the note: nothing sounds.
    const MidiScore quiet = scoreOf(fileWithTrack({ { 0.0, juce::MidiMessage::controllerEvent(1, 7, 0) },
                                                    { 0.5, juce::MidiMessage::noteOn(1, 69, (juce::uint8) 100) },
                                                    { 1.5, juce::MidiMessage::noteOff(1, 69) } }));
    TempDataFolder folder;
    VamelAudioProcessor processor;
    const Render r = renderWith(processor, quiet);
    ASSERT_TRUE(r.ok);
    // The parameter itself must have moved, which shows that the silence below comes from the
    // controller and not from a note that was lost.
    EXPECT_EQ(processor.getParameters()[vamel::mainVolume]->getValue(), 0.0f);
    EXPECT_LT(vamel::testing::peakMagnitude(r.left, 24000, r.left.size()), 1.0e-6);

    // The counter-check: the same note without the controller must be heard. It takes a second
    // processor because the first one still has its volume at 0.
    VamelAudioProcessor loud;
    const Render reference = renderWith(loud, noteScore(69, 0.5, 1.5));
    EXPECT_GT(vamel::testing::peakMagnitude(reference.left, 24000, reference.left.size()), 1.0e-2);
}

TEST(VamelRenderTest, PresetFilesAreCheckedBeforeTheyChangeTheProcessor)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool accepted;
    };
    // One thing changes at a time. A header around the 44-byte state is accepted, as is the bare
    // 36-byte state; the same 44 bytes without a header are refused, and so are a foreign product
    // code, a length one byte short, and a header with nothing after it.
    const std::vector<Case> cases {
        { "header and preset state", withHeader(stateWithVolume(0.25f, true), PresetFileHeader::vamlCode), true },
        { "bare state of the legacy size", stateWithVolume(0.25f, false), true },
        { "bare state with reserved words", stateWithVolume(0.25f, true), false },
        { "another product", withHeader(stateWithVolume(0.25f, true), 0x4f746872), false },
        { "length word too short", withHeader(stateWithVolume(0.25f, true), PresetFileHeader::vamlCode, -1), false },
        { "header only", withHeader(juce::MemoryBlock(), PresetFileHeader::vamlCode), false },
        { "empty", juce::MemoryBlock(), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDataFolder folder;
        const juce::File file = folder.writeFile("test.vamelpreset", c.bytes);
        // Each case gets a new processor, so the volume read afterwards shows what this load did
        // and not what an earlier one left behind.
        VamelAudioProcessor processor;
        juce::String error;
        EXPECT_EQ(PresetFileLoader::load(processor, file, error), c.accepted) << error;
        const float volume = processor.getParameters()[vamel::mainVolume]->getValue();
        if (c.accepted)
        {
            EXPECT_FLOAT_EQ(volume, 0.25f);
        }
        else
        {
            // A refused file must leave the volume at its default: the checks have to be finished
            // before a value is applied.
            EXPECT_FLOAT_EQ(volume, getParameterTableInfo(vamel::mainVolume).defaultValue);
            EXPECT_TRUE(error.contains("not a Vamel preset file")) << error;
        }
    }
}

TEST(SignalStatsTest, MeasuresPeakRmsClippingAndTheFirstSound)
{
    // Two channels of four frames. The first call counts all four frames, with 0.5 in frame 2 and
    // -1.5 in frame 3.
    juce::AudioBuffer<float> block(2, 4);
    block.clear();
    block.setSample(0, 2, 0.5f);
    block.setSample(1, 3, -1.5f);
    SignalStats stats;
    stats.add(block, 4);
    // Clears the two values already counted, so that the second call adds just the NaN and the
    // 0.5.
    block.clear();
    block.setSample(0, 0, std::numeric_limits<float>::quiet_NaN());
    block.setSample(1, 1, 0.5f);
    stats.add(block, 2); // the second half of the block is not counted

    EXPECT_EQ(stats.getNumFrames(), 6);
    // The peak is a magnitude, so the negative sample counts as 1.5.
    EXPECT_FLOAT_EQ(stats.getPeak(), 1.5f);
    // Two channels of six frames make 12 samples. The NaN is one of the 12 but adds nothing to the
    // sum, which is 2.75, and the result is about 0.479. Added as it is, it would have turned the
    // whole sum into NaN.
    EXPECT_NEAR(stats.getRms(), std::sqrt((0.25 + 2.25 + 0.25) / 12.0), 1.0e-12);
    EXPECT_EQ(stats.getNumClipped(), 1);
    EXPECT_EQ(stats.getNumNonFinite(), 1);
    // Frames are counted from 0 across calls and either channel can trigger it; the first value
    // other than zero is in frame 2.
    EXPECT_EQ(stats.getFirstFrameAbove(), 2);
}

// ================================================================================================
// WAV files

TEST(WavFileWriterTest, RefusesFoldersAndMissingFolders)
{
    TempDataFolder folder;
    const juce::File directory = folder.makeFolder("out.wav");
    for (const auto& [target, inMessage] :
         { std::pair { directory, "is a folder" }, std::pair { folder.file("missing/x.wav"), "does not exist" } })
    {
        WavFileWriter writer;
        juce::String error;
        EXPECT_FALSE(writer.open(target, rate, 24, error));
        EXPECT_TRUE(error.contains(inMessage)) << error;
    }
    // A failed open leaves nothing behind: no temporary file, and no "missing" folder made to hold
    // the output.
    EXPECT_EQ(namesIn(folder.root()), juce::StringArray({ "out.wav" }));
}

TEST(WavFileWriterTest, WritesStereoSamplesAtBothDepths)
{
    juce::AudioBuffer<float> block(2, 1000);
    // The channels differ in frequency, level and sign, so swapped channels would be noticed, and
    // both stay below full scale so that clipping can't alter a sample.
    for (int i = 0; i < 1000; ++i)
    {
        block.setSample(0, i, (float) std::sin(i * 0.05) * 0.8f);
        block.setSample(1, i, (float) std::cos(i * 0.03) * -0.5f);
    }
    for (const int bits : { 24, 32 })
    {
        SCOPED_TRACE(bits);
        TempDataFolder folder;
        const juce::File target = folder.file("x.wav");
        WavFileWriter writer;
        juce::String error;
        ASSERT_TRUE(writer.open(target, 44100.0, bits, error)) << error;
        ASSERT_TRUE(writer.write(block, 1000, error)) << error;
        // Writes the first 500 frames of the same block again, which tests both a second call and
        // a count smaller than the buffer.
        ASSERT_TRUE(writer.write(block, 500, error)) << error;
        EXPECT_FALSE(target.exists()); // only once finished
        ASSERT_TRUE(writer.finish(error)) << error;
        // The listing includes hidden files, so the temporary file must be gone once the target is
        // there.
        EXPECT_EQ(namesIn(folder.root()), juce::StringArray({ "x.wav" }));

        auto reader = readWav(target);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->numChannels, 2u);
        EXPECT_EQ(reader->sampleRate, 44100.0);
        EXPECT_EQ(reader->bitsPerSample, (unsigned int) bits);
        // The 32-bit format is floating point and the 24-bit one is integer, which decides the
        // tolerance used below.
        EXPECT_EQ(reader->usesFloatingPointData, bits == 32);
        ASSERT_EQ(reader->lengthInSamples, 1500);
        juce::AudioBuffer<float> back(2, 1500);
        ASSERT_TRUE(reader->read(&back, 0, 1500, 0, true, true));
        // Floats must come back unchanged. At 24 bits a sample may be off by one step, which is 1
        // / 2^23 of full scale.
        const float tolerance = bits == 32 ? 0.0f : 1.0f / 8388608.0f;
        // Frames 1000 to 1499 came from the second write, so frame 1200 must equal frame 200 of
        // the block; the remainder by 1000 gives that index.
        for (int i = 0; i < 1500; ++i)
            for (int c = 0; c < 2; ++c)
                ASSERT_NEAR(back.getSample(c, i), block.getSample(c, i % 1000), tolerance) << c << " " << i;
    }
}

TEST(WavFileWriterTest, UnfinishedFileLeavesTheOldTargetInPlace)
{
    TempDataFolder folder;
    const juce::File target = folder.writeText("x.wav", "old contents");
    {
        // The writer lives just inside these braces and goes out of scope without a call to
        // finish. Its destructor then has to drop the new data and remove its temporary file,
        // before the checks that follow.
        WavFileWriter writer;
        juce::String error;
        ASSERT_TRUE(writer.open(target, rate, 24, error));
        juce::AudioBuffer<float> block(2, 100);
        block.clear();
        ASSERT_TRUE(writer.write(block, 100, error));
    }
    EXPECT_EQ(target.loadFileAsString(), "old contents");
    EXPECT_EQ(namesIn(folder.root()), juce::StringArray({ "x.wav" }));
}

// ================================================================================================
// The command

TEST(RenderCommandTest, FailuresGiveOneErrorLineAnExitCodeAndNoFile)
{
    TempDataFolder folder;
    // A valid song, so that in the cases that use it the error can come from the other arguments
    // alone.
    const juce::MemoryBlock song =
        bytesOf(fileWithTrack({ { 0.0, juce::MidiMessage::noteOn(1, 60, (juce::uint8) 90) } }));
    folder.writeFile("song.mid", song);
    folder.writeFile("empty.mid", nullptr, 0);
    folder.writeText("garbage.mid", "this is not MIDI at all");
    // At 41 bytes it can't pass for the bare state of 36 bytes, which is accepted without a
    // header.
    folder.writeText("bad.vamelpreset", "not a preset either, longer than 36 bytes");
    folder.makeFolder("folder");
    // Taken after the inputs are in place; each failing run must leave exactly this list.
    const juce::StringArray before = namesIn(folder.root());

    struct Case
    {
        juce::StringArray arguments;
        // Wrong options give the usage code, while files that can't be read or written give the
        // failure code, so a script can tell the two apart.
        int exitCode;
        const char* inMessage;
    };
    const std::vector<Case> cases {
        { { "missing.mid" }, RenderCommand::exitFailure, "no such MIDI file" },
        { { "empty.mid", "-o", "x.wav" }, RenderCommand::exitFailure, "is empty" },
        { { "garbage.mid", "-o", "x.wav" }, RenderCommand::exitFailure, "not a Standard MIDI File" },
        { { "folder", "-o", "x.wav" }, RenderCommand::exitFailure, "is a folder" },
        { { "song.mid", "-o", "folder" }, RenderCommand::exitFailure, "is a folder" },
        { { "song.mid", "-o", "nowhere/x.wav" }, RenderCommand::exitFailure, "does not exist" },
        { { "song.mid", "-o", "x.wav", "--preset", "bad.vamelpreset" },
          RenderCommand::exitFailure,
          "not a Vamel preset" },
        { { "song.mid", "-o", "x.wav", "--preset", "missing.vamelpreset" },
          RenderCommand::exitFailure,
          "no such preset file" },
        { { "song.mid", "--rate", "0" }, RenderCommand::exitUsage, "--rate must be" },
        { { "song.mid", "--block", "0" }, RenderCommand::exitUsage, "--block must be" },
        { { "song.mid", "--bogus" }, RenderCommand::exitUsage, "unknown option" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.joinIntoString(" "));
        const CommandResult r = runCommand(c.arguments, folder.root());
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, "");
        // rfind with position 0 looks at the start of the text alone, so this is a test for a
        // prefix.
        EXPECT_EQ(r.err.rfind("vamel-render: error: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Compared after each case, so the first one to leave a file behind is named by the trace.
        EXPECT_EQ(namesIn(folder.root()), before);
    }
}

TEST(RenderCommandTest, WritesTheRenderAsAWavFileAndSummarisesItsLevel)
{
    TempDataFolder folder;
    // Must describe the same note as the song file below, with the same times and with noteScore's
    // default velocity of 100, because the expected samples are rendered from it.
    const MidiScore score = noteScore(69, 0.25, 0.75);
    folder.writeFile("song.mid", bytesOf(fileWithTrack({ { 0.25, juce::MidiMessage::noteOn(1, 69, (juce::uint8) 100) },
                                                         { 0.75, juce::MidiMessage::noteOff(1, 69) } })));
    folder.writeFile("p.vamelpreset", withHeader(stateWithVolume(0.5f, true), PresetFileHeader::vamlCode));

    // 32 bits store the floats unchanged, which the exact comparison below needs. Block size, tail
    // and preset have to be repeated in the reference render.
    const CommandResult r = runCommand(
        { "song.mid", "--bits", "32", "--tail", "0.5", "--block", "100", "--preset", "p.vamelpreset" }, folder.root());
    ASSERT_EQ(r.exitCode, RenderCommand::exitSuccess) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("wrote " + folder.file("song.wav").getFullPathName().toStdString()), std::string::npos)
        << r.out;
    // Matches up to the minus sign of the level, so the test doesn't fix its digits.
    EXPECT_NE(r.out.find("1 notes; peak -"), std::string::npos) << r.out;
    EXPECT_EQ(namesIn(folder.root()), juce::StringArray({ "p.vamelpreset", "song.mid", "song.wav" }));

    // The file holds exactly what the same processor set-up renders.
    VamelAudioProcessor processor;
    juce::String error;
    // The preset is loaded before the render, as its volume shapes the samples.
    ASSERT_TRUE(PresetFileLoader::load(processor, folder.file("p.vamelpreset"), error)) << error;
    const Render expected = renderWith(processor, score, 100, 0.5);

    auto reader = readWav(folder.file("song.wav"));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->sampleRate, rate);
    // The note ends at sample 36000, then come one sample and 24000 of tail: 60001 frames.
    ASSERT_EQ(reader->lengthInSamples, (juce::int64) expected.left.size());
    juce::AudioBuffer<float> written(2, (int) reader->lengthInSamples);
    ASSERT_TRUE(reader->read(&written, 0, written.getNumSamples(), 0, true, true));
    // Equality with no tolerance also requires that two processors set up alike produce the same
    // samples in each run.
    for (int i = 0; i < written.getNumSamples(); ++i)
    {
        ASSERT_EQ(written.getSample(0, i), (float) expected.left[(std::size_t) i]) << i;
        ASSERT_EQ(written.getSample(1, i), (float) expected.right[(std::size_t) i]) << i;
    }
    // Samples 12000 to 36000 are the time the note is held. Without this check, two silent renders
    // would match and pass.
    EXPECT_GT(vamel::testing::rms(expected.left, 12000, 36000), 1.0e-3);
}

TEST(RenderCommandTest, StopRequestLeavesTheOldOutputAlone)
{
    TempDataFolder folder;
    folder.writeFile("song.mid",
                     bytesOf(fileWithTrack({ { 0.0, juce::MidiMessage::noteOn(1, 60, (juce::uint8) 90) } })));
    // The name that the command picks by default for song.mid, so a finished render would replace
    // this file.
    folder.writeText("song.wav", "old");
    const CommandResult r = runCommand({ "song.mid" }, folder.root(), true);
    EXPECT_EQ(r.exitCode, RenderCommand::exitInterrupted);
    EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
    EXPECT_EQ(folder.file("song.wav").loadFileAsString(), "old");
    // An interrupted run must also clear away its partial output, hidden files included.
    EXPECT_EQ(namesIn(folder.root()), juce::StringArray({ "song.mid", "song.wav" }));
}

TEST(RenderCommandTest, HelpGoesToStandardOutput)
{
    const CommandResult r = runCommand({ "--help" }, juce::File("/tmp"));
    EXPECT_EQ(r.exitCode, RenderCommand::exitSuccess);
    // Help that was asked for is a result and not an error, so it goes to standard output with the
    // success code and leaves standard error empty.
    EXPECT_EQ(r.out.rfind("Usage: vamel-render", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
}
