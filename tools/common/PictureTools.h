#pragma once

#include <juce_graphics/juce_graphics.h>

#include <iostream>

// Text measures, PNG writing and the name check shared by the picture tools (the editor's
// artwork and the preset manager's resources).
namespace vamel::picturetools
{
// Height of a capital letter of the font, in pixels.
inline float capHeightOf(const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, "H", 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath(path);
    return -path.getBounds().getY();
}

// A copy of base whose capitals are capHeight high, with extra letter spacing.
inline juce::Font fontForCapHeight(const juce::Font& base, float capHeight, float tracking = 0.0f)
{
    auto font = base;
    font.setHeight(100.0f);
    font.setHeight(100.0f * capHeight / capHeightOf(font));
    font.setExtraKerningFactor(tracking);
    return font;
}

// Replaces file with the image as PNG; false when it cannot be written in full.
inline bool writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (! out.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream(image, out) && (out.flush(), out.getStatus().wasOk());
}

// True when args from index first on name exactly the table's pictures, in its order; otherwise
// it says so on std::cerr. So the build and the table cannot drift apart.
template <typename Table>
bool namesMatchTable(const juce::StringArray& args, int first, const Table& table)
{
    juce::StringArray expected;
    for (const auto& picture : table)
        expected.add(picture.name);
    juce::StringArray requested;
    for (int i = first; i < args.size(); ++i)
        requested.add(args[i]);
    if (requested == expected)
        return true;

    std::cerr << "the pictures asked for (" << requested.joinIntoString(" ") << ") are not the table's ("
              << expected.joinIntoString(" ") << ")\n";
    return false;
}
} // namespace vamel::picturetools
