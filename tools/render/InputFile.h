#pragma once

#include <juce_core/juce_core.h>

namespace vamel
{
// True when file is an existing file; otherwise false, with error saying that it is a folder or
// that there is no such file. kind names what the file should be, as in "MIDI file".
inline bool isExistingInputFile(const juce::File& file, const juce::String& kind, juce::String& error)
{
    const juce::String path = file.getFullPathName();
    if (file.isDirectory())
    {
        error = path + " is a folder, not a " + kind;
        return false;
    }
    if (! file.existsAsFile())
    {
        error = "no such " + kind + ": " + path;
        return false;
    }
    return true;
}
} // namespace vamel
