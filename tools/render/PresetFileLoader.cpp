/*
 * Reads a whole preset file into memory, finds the payload in it and hands just those bytes to the
 * processor as its state. load() checks the file and then relies on loadData() for the format
 * check, so both ways in accept the same bytes.
 */
#include "tools/render/PresetFileLoader.h"

#include "engine/VellumAudioProcessor.h"
#include "presets/PresetFileHeader.h"
#include "tools/render/InputFile.h"

namespace vamel
{
bool PresetFileLoader::load(VellumAudioProcessor& processor, const juce::File& file, juce::String& error)
{
    if (! isExistingInputFile(file, "preset file", error))
        return false;
    const juce::String path = file.getFullPathName();
    if (file.getSize() > maximumFileBytes)
    {
        error = path + " is too large for a preset file";
        return false;
    }

    juce::MemoryBlock data;
    if (! file.loadFileAsData(data))
    {
        error = "cannot read " + path;
        return false;
    }
    if (! loadData(processor, data.getData(), data.getSize(), error))
    {
        // loadData() knows no file name, so the path is put in front of its message here.
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool PresetFileLoader::loadData(VellumAudioProcessor& processor, const void* data, std::size_t numBytes,
                                juce::String& error)
{
    PresetPayload payload;
    // Repeats the size limit for callers that bring their own bytes.
    if (numBytes > (std::size_t) maximumFileBytes ||
        ! findPresetPayload(data, numBytes, processor.getLegacyPresetSize(), payload))
    {
        error = "not a " + processor.getName() + " preset file";
        return false;
    }

    processor.loadState(static_cast<const char*>(data) + payload.offset, (int) payload.length, true);
    return true;
}
} // namespace vamel
