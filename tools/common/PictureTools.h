#pragma once

#include <juce_graphics/juce_graphics.h>

#include <iostream>

// Text measures, font loading, PNG writing, the drawing loop and the name check shared by the
// picture tools (the editor's artwork and the preset manager's resources).
namespace vamel::picturetools
{
// The outline of one line of text set at the origin, its baseline at y = 0.
inline juce::Path glyphPath(const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath(path);
    return path;
}

// Height of a capital letter of the font, in pixels.
inline float capHeightOf(const juce::Font& font)
{
    return -glyphPath(font, "H").getBounds().getY();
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

// The font held by the file at path; false when the file cannot be read or holds no font.
inline bool loadFont(const juce::String& path, juce::Font& font)
{
    juce::MemoryBlock data;
    if (! juce::File(path).loadFileAsData(data) || data.isEmpty())
        return false;
    auto typeface = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    if (typeface == nullptr)
        return false;
    font = juce::Font(typeface);
    return true;
}

// Draws every picture of the table, in its order, with draw (a picture to a juce::Image) and
// writes it as PNG to the picture's name below folder, making the folders it needs. Stops at the
// first file that cannot be written, says so on std::cerr and returns false.
template <typename Table, typename Draw>
bool writePictures(const juce::File& folder, const Table& table, Draw&& draw)
{
    for (const auto& picture : table)
    {
        const juce::Image image = draw(picture);
        const auto file = folder.getChildFile(picture.name);
        if (! file.getParentDirectory().createDirectory() || ! writePng(image, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return false;
        }
    }
    return true;
}

// The words of the command line after the command (argv[1]).
inline juce::StringArray argumentsAfterCommand(int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 2; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    return args;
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
