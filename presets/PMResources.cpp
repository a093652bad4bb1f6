/*
 * Finds embedded files by a linear, case-sensitive search and turns their bytes into images and
 * fonts. Both getters go through getData and fall back to an empty image or JUCE's default font.
 */
#include "presets/PMResources.h"

#include "presets/PMResourceTable.h"

#include <cstring>

namespace vamel
{
const void* PMResources::getData(const char* name, int& size)
{
    // Cleared before any early return, so a failed lookup never leaves the caller's old size
    // behind.
    size = 0;
    if (name == nullptr)
        return nullptr;

    for (int i = 0; i < pmResourceEntryCount; ++i)
    {
        const auto& entry = pmResourceEntries[i];
        if (std::strcmp(entry.name, name) == 0)
        {
            size = entry.size;
            return entry.data;
        }
    }
    return nullptr;
}

juce::Image PMResources::getImage(const char* name)
{
    int size = 0;
    const auto* data = getData(name, size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageCache::getFromMemory(data, size);
}

juce::Font PMResources::getFont(const char* name)
{
    int size = 0;
    const auto* data = getData(name, size);
    if (data == nullptr || size <= 0)
        return {};

    if (auto typeface = juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size)))
        return juce::Font(typeface);
    return {};
}
} // namespace vamel
