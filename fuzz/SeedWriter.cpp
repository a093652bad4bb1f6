// vamel-fuzz-seeds: writes the fuzz targets' starting corpora from the real code.
//
//   vamel-fuzz-seeds FACTORY_PRESETS OUTPUT
//
// OUTPUT/host-state    states that processors save: start-up, each factory preset, preset payload,
//                      the 36-byte form, reserved words out of range, hashes that name nothing
// OUTPUT/preset-file   every built factory preset file and hand-made edge cases
// OUTPUT/midi-stream   short streams in the MIDI-stream target's format
// OUTPUT/archive-parts a tiny PNG, a tiny TrueType font and a text, for the archive writer

#include "engine/VamelAudioProcessor.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/MidiStream.h"
#include "fuzz/TinyFont.h"
#include "presets/PresetStore.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
using vamel::fuzz::MidiStreamWriter;

// Creates the folder, parents included, and replaces an old file of that name. Failure is printed
// here, so callers collect the result with &= and go on. The size must be above zero: JUCE's
// replaceWithData deletes the file when given no bytes.
bool write(const juce::File& folder, const juce::String& name, const void* data, size_t size)
{
    if (! folder.createDirectory() || ! folder.getChildFile(name).replaceWithData(data, size))
    {
        std::cerr << "vamel-fuzz-seeds: cannot write " << folder.getChildFile(name).getFullPathName() << "\n";
        return false;
    }
    return true;
}

bool write(const juce::File& folder, const juce::String& name, const juce::MemoryBlock& block)
{
    return write(folder, name, block.getData(), block.getSize());
}

// Overwrites four bytes in place, low byte first, as the fuzz targets read words: 9 at offset 36
// becomes 09 00 00 00 in bytes 36 to 39. The block is not grown, so it must already hold offset +
// 4 bytes.
void putWord(juce::MemoryBlock& block, size_t offset, std::uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        static_cast<std::uint8_t*>(block.getData())[offset + (size_t) i] = (std::uint8_t)(word >> (8 * i));
}

bool writeHostStates(const juce::File& folder)
{
    vamel::VamelAudioProcessor processor;
    auto& store = *processor.presetStore;
    bool ok = true;

    juce::MemoryBlock startUp;
    processor.getStateInformation(startUp);
    ok &= write(folder, "start-up.state", startUp);

    juce::MemoryBlock payload;
    processor.saveState(payload, true);
    ok &= write(folder, "preset-payload.state", payload);
    ok &= write(folder, "values-only.state", payload.getData(), 36);

    auto reservedOutOfRange = startUp;
    // 9 is one above the largest value the host-state target accepts in this word of a saved
    // state.
    putWord(reservedOutOfRange, 36, 9);
    ok &= write(folder, "reserved-out-of-range.state", reservedOutOfRange);

    auto unknownPreset = startUp;
    // The name hashes take bytes 44 to 51 and exist only in the 52-byte form. A 44-byte state has
    // no room for this word, so the seed then equals the start-up one.
    if (unknownPreset.getSize() == 52)
        putWord(unknownPreset, 48, 0x12345678);
    ok &= write(folder, "unknown-preset.state", unknownPreset);

    // Each factory preset applied as the preset manager does, then saved as the host would.
    const auto banks = store.getBanks();
    for (const auto& bank : banks)
        for (const auto& preset : bank.presets)
            if (const auto data = store.loadPresetData(bank.index, preset.presetIndex))
            {
                // Makes the preset current before the state is saved, because a state carries name
                // hashes only while the current preset is valid.
                store.selectByIndex(bank.index, preset.presetIndex);
                processor.loadState(data->getData(), (int) data->getSize(), true);
                juce::MemoryBlock state;
                processor.getStateInformation(state);
                ok &= write(folder,
                            "bank" + juce::String(bank.index) + "-preset" + juce::String(preset.presetIndex) + ".state",
                            state);
            }
    return ok;
}

bool writePresetFiles(const juce::File& folder)
{
    vamel::PresetStore store("vamelpreset", 36, "group.rudmarsen.vamel", "Factory Presets", "User Presets");
    bool ok = true;
    int written = 0;
    for (const auto& bank : store.getBanks())
        for (const auto& preset : bank.presets)
            if (const auto raw = store.readPresetFile(bank.index, preset.presetIndex))
                ok &= write(folder, "factory-" + juce::String(written++) + ".vamelpreset", *raw);
    if (written == 0)
    {
        std::cerr << "vamel-fuzz-seeds: no factory presets found\n";
        return false;
    }

    const auto file = store.readPresetFile(0, 0);
    // Skips the 16-byte header. Without its leading mark, size alone decides: 36 bytes pass for a
    // legacy size of 36, while a legacy size of -1 takes any length from four bytes up.
    juce::MemoryBlock payload(static_cast<const char*>(file->getData()) + 16, file->getSize() - 16);
    ok &= write(folder, "headerless-36.vamelpreset", payload.getData(), 36);
    ok &= write(folder, "headerless-44.vamelpreset", payload);

    // The length word in the header keeps the old size, so it no longer matches the file's.
    auto longer = *file;
    longer.append("x", 1);
    ok &= write(folder, "one-byte-too-many.vamelpreset", longer);

    juce::MemoryBlock headerOnly(file->getData(), 16);
    // Sets the length word to the file's true 16 bytes, so the missing payload is the only reason
    // to reject it.
    putWord(headerOnly, 12, 16);
    ok &= write(folder, "header-only.vamelpreset", headerOnly);

    auto otherProduct = *file;
    // Changes the product word alone; mark and length stay valid, so only the product test can
    // reject the file.
    putWord(otherProduct, 4, 0x4F746872); // 'Othr'
    ok &= write(folder, "other-product.vamelpreset", otherProduct);
    return ok;
}

bool writeMidiStreams(const juce::File& folder)
{
    bool ok = true;
    // Rate index 1 is 48000 Hz. The sustain pedal, controller 64, goes down before notes 60 and 64
    // are released (velocity 0 is a release) and up in the third block. Keep this a value, not a
    // reference: block() returns a reference to a temporary that dies with the statement.
    const auto chord =
        MidiStreamWriter(1)
            .block(256, { { 0, { 0x90, 60, 100 } },
                          { 0, { 0x90, 64, 90 } },
                          { 32, { 0x90, 67, 80 } },
                          { 40, { 0xB0, 64, 127 } },
                          { 100, { 0xB0, 7, 110 } } })
            .block(256, { { 10, { 0x80, 60, 0 } }, { 20, { 0x90, 64, 0 } }, { 200, { 0xB0, 91, 127 } } })
            .block(512, { { 0, { 0xB0, 64, 0 } }, { 300, { 0xB0, 78, 127 } }, { 301, { 0xB0, 79, 127 } } })
            .block(512, {});
    ok &= write(folder, "chord.midi", chord.getBytes().data(), chord.getBytes().size());

    // Positions past the end and before the start, an empty block that holds events, a mono
    // block, a block without channels, and messages of every length.
    const auto edges =
        MidiStreamWriter(0)
            .block(64, { { 64, { 0x90, 48, 127 } }, { -5, { 0x91, 50, 127 } }, { 30000, { 0x80, 48, 64 } } })
            .block(0, { { 0, { 0x90, 72, 100 } }, { 0, { 0xB0, 7, 127 } } })
            .block(128,
                   { { 5, { 0xF8 } },
                     { 6, { 0xF0, 0x7E, 0x01, 0xF7 } },
                     { 7, { 0xE0, 0x00, 0x7F } },
                     { 8, { 0xC0, 5 } },
                     { 9, { 0x40, 0x40, 0x40 } },
                     { 10, { 0xFF, 0x2F, 0x00 } } },
                   1)
            .block(128, { { 0, { 0x90, 127, 127 } }, { 1, { 0xB0, 75, 0 } } }, 2)
            .block(300, { { 299, { 0x80, 72, 0 } }, { 0, { 0xB0, 120, 0 } } });
    // The position -5 is stored as FB FF and read back as a signed 16-bit -5. The blocks add up to
    // 620 samples, so the decoder's limit of 2048 shortens none of them.
    ok &= write(folder, "edges.midi", edges.getBytes().data(), edges.getBytes().size());

    for (int rate = 0; rate < vamel::fuzz::MidiStream::numSampleRates; ++rate)
    {
        // Notes run from 36 to 36 + 8 * 7 = 92, within MIDI's 0 to 127. Two blocks of the largest
        // size, 1024, use up the decoder's 2048 samples exactly.
        const auto note =
            MidiStreamWriter(rate).block(1024, { { 0, { 0x90, (std::uint8_t)(36 + 8 * rate), 120 } } }).block(1024, {});
        ok &= write(folder, "rate" + juce::String(rate) + ".midi", note.getBytes().data(), note.getBytes().size());
    }
    return ok;
}

bool writePng(const juce::File& folder, const juce::String& name, juce::Image::PixelFormat format, int w, int h)
{
    juce::Image image(format, w, h, true);
    // The casts keep only 8 bits, so colours wrap from a width of 8 or a height of 6 on: 40 * 7 =
    // 280 would become 24.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt(
                x, y, juce::Colour((juce::uint8)(40 * x), (juce::uint8)(60 * y), 200, (juce::uint8)(255 - 30 * x)));
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    return png.writeImageToStream(image, out) && write(folder, name, out.getData(), out.getDataSize());
}

bool writeArchiveParts(const juce::File& folder)
{
    bool ok = writePng(folder, "tiny.png", juce::Image::ARGB, 4, 3);
    ok &= writePng(folder, "opaque.png", juce::Image::RGB, 2, 2);
    ok &= write(folder, "tiny.ttf", vamel::fuzz::TinyFont::make());
    const char text[] = "not a picture";
    ok &= write(folder, "readme.txt", text, sizeof(text) - 1);
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: vamel-fuzz-seeds FACTORY_PRESETS OUTPUT\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    // JUCE's File wants absolute paths; getChildFile resolves a relative argument against this
    // folder and takes an absolute one as it is.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // The processor and the store read the factory banks from a data folder of their own.
    vamel::fuzz::ProcessDataFolder::installFactoryPresets(cwd.getChildFile(juce::String::fromUTF8(argv[1])));
    const auto output = cwd.getChildFile(juce::String::fromUTF8(argv[2]));

    // Once a group fails, the && skips the groups after it and the exit code is 1.
    const bool ok =
        writeHostStates(output.getChildFile("host-state")) && writePresetFiles(output.getChildFile("preset-file")) &&
        writeMidiStreams(output.getChildFile("midi-stream")) && writeArchiveParts(output.getChildFile("archive-parts"));
    return ok ? 0 : 1;
}
