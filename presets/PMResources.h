#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vamel
{
// The pictures and fonts compiled into the preset manager, by file name
// ("pm_delete_default.png", "pm_overpass_regular.ttf", ...).
struct PMResources
{
    // The embedded bytes, or null with size 0 when there is no such file.
    static const void* getData(const char* name, int& size);

    // Decoded once through JUCE's image cache; null when missing or undecodable.
    static juce::Image getImage(const char* name);

    // A font of the embedded typeface at JUCE's default height; JUCE's default font when missing.
    static juce::Font getFont(const char* name);

    static constexpr const char* regularFont = "pm_overpass_regular.ttf";
    static constexpr const char* semiboldFont = "pm_overpass_semibold.ttf";
};
} // namespace vamel
