// The preset manager's embedded resources.
//
//   vamel-pm-resources draw <folder> <semibold.ttf> <name.png>...
//       draws every picture of the table below into <folder> as 8-bit PNG (RGBA, or RGB for the
//       opaque frame centre); the names given must be exactly the table's, so the build and the
//       table cannot drift apart.
//   vamel-pm-resources embed <out.cpp> <name>=<file>...
//       writes the files' bytes as the C++ table of presets/PMResourceTable.h.
//
// Pictures are drawn at twice the size at which the widgets show them, so one pixel here is half
// a pixel on screen.

#include "tools/common/PictureTools.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <vector>

namespace
{
using vamel::picturetools::capHeightOf;

using Painter = std::function<void(juce::Graphics&, juce::Rectangle<float>)>;

struct Picture
{
    const char* name;
    int width;
    int height;
    Painter paint;
    juce::Image::PixelFormat format = juce::Image::ARGB;
};

juce::Font captionFont;

// The caption font with capitals capHeight high.
juce::Font fontForCapHeight(float capHeight, float tracking = 0.0f)
{
    return vamel::picturetools::fontForCapHeight(captionFont, capHeight, tracking);
}

// Text with its capitals centred vertically in area; horizontally centred, or at the left edge.
void drawCaption(juce::Graphics& g, const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                 juce::Colour colour, bool centred = true)
{
    const auto path = vamel::picturetools::glyphPath(font, text);
    const auto ink = path.getBounds();
    const float x = centred ? area.getCentreX() - ink.getCentreX() : area.getX() - ink.getX();
    const float baseline = area.getCentreY() + capHeightOf(font) / 2.0f;

    g.setColour(colour);
    g.fillPath(path, juce::AffineTransform::translation(x, baseline));
}

struct PlateColours
{
    juce::Colour top, bottom, border, text;
};

// A rounded plate with a soft vertical gradient, a thin rim and a centred caption.
void drawPlate(juce::Graphics& g, juce::Rectangle<float> bounds, const PlateColours& colours,
               const juce::String& caption, float capHeight)
{
    const auto plate = bounds.reduced(2.0f);
    const float radius = 7.0f;

    g.setGradientFill(
        juce::ColourGradient(colours.top, 0.0f, plate.getY(), colours.bottom, 0.0f, plate.getBottom(), false));
    g.fillRoundedRectangle(plate, radius);
    g.setColour(colours.border);
    g.drawRoundedRectangle(plate.reduced(1.0f), radius - 1.0f, 2.0f);

    drawCaption(g, fontForCapHeight(capHeight), caption, plate, colours.text);
}

Painter plate(const juce::String& caption, PlateColours colours, float capHeight)
{
    return [caption, colours, capHeight](juce::Graphics& g, juce::Rectangle<float> bounds)
    { drawPlate(g, bounds, colours, caption, capHeight); };
}

// The action panel sits on the manager's near-black header.
const PlateColours panelNormal { juce::Colour(0xff3a3a3a), juce::Colour(0xff2f2f2f), juce::Colour(0xff4b4b4b),
                                 juce::Colour(0xffe6e6e6) };
const PlateColours panelPressed { juce::Colour(0xff565656), juce::Colour(0xff4a4a4a), juce::Colour(0xff6a6a6a),
                                  juce::Colour(0xffffffff) };
const PlateColours panelDisabled { juce::Colour(0xff222222), juce::Colour(0xff1e1e1e), juce::Colour(0xff2c2c2c),
                                   juce::Colour(0xff5c5c5c) };
constexpr float panelCaps = 15.0f;

// The save-as form and the confirmation sit on a dark grey box.
const PlateColours redNormal { juce::Colour(0xffd4604f), juce::Colour(0xffbf4c3e), juce::Colour(0xffa23f33),
                               juce::Colour(0xffffffff) };
const PlateColours redPressed { juce::Colour(0xffa9473b), juce::Colour(0xff983e33), juce::Colour(0xff82342b),
                                juce::Colour(0xffeedddb) };
const PlateColours greenNormal { juce::Colour(0xff4fb06c), juce::Colour(0xff3e9a5a), juce::Colour(0xff317f49),
                                 juce::Colour(0xffffffff) };
const PlateColours greenPressed { juce::Colour(0xff3a8552), juce::Colour(0xff337749), juce::Colour(0xff29633c),
                                  juce::Colour(0xffdcefe2) };
const PlateColours greyDisabled { juce::Colour(0xff4a4a4a), juce::Colour(0xff444444), juce::Colour(0xff555555),
                                  juce::Colour(0xff858585) };
const PlateColours amberNormal { juce::Colour(0xffe6a845), juce::Colour(0xffd39232), juce::Colour(0xffac7624),
                                 juce::Colour(0xff241a08) };
const PlateColours amberPressed { juce::Colour(0xffb98532), juce::Colour(0xffa8772b), juce::Colour(0xff8c6322),
                                  juce::Colour(0xff241a08) };
constexpr float formCaps = 15.0f;

// A waste bin, for the delete button of a user preset's row.
Painter bin(juce::Colour colour)
{
    return [colour](juce::Graphics& g, juce::Rectangle<float> bounds)
    {
        const float s = bounds.getWidth() / 36.0f;
        const float stroke = 2.4f * s;
        const juce::PathStrokeType pen(stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        g.setColour(colour);

        juce::Path handle;
        handle.startNewSubPath(14.5f * s, 9.0f * s);
        handle.lineTo(14.5f * s, 6.5f * s);
        handle.lineTo(21.5f * s, 6.5f * s);
        handle.lineTo(21.5f * s, 9.0f * s);
        g.strokePath(handle, pen);

        juce::Path lid;
        lid.startNewSubPath(8.5f * s, 10.0f * s);
        lid.lineTo(27.5f * s, 10.0f * s);
        g.strokePath(lid, pen);

        juce::Path body;
        body.startNewSubPath(11.0f * s, 13.5f * s);
        body.lineTo(12.3f * s, 29.0f * s);
        body.lineTo(23.7f * s, 29.0f * s);
        body.lineTo(25.0f * s, 13.5f * s);
        g.strokePath(body, pen);

        juce::Path ribs;
        ribs.startNewSubPath(16.0f * s, 16.5f * s);
        ribs.lineTo(16.0f * s, 25.5f * s);
        ribs.startNewSubPath(20.0f * s, 16.5f * s);
        ribs.lineTo(20.0f * s, 25.5f * s);
        g.strokePath(ribs, pen);
    };
}

// Small spaced capitals, left-aligned: the caption above the save-as name field.
Painter smallCaps(const juce::String& text, juce::Colour colour)
{
    return [text, colour](juce::Graphics& g, juce::Rectangle<float> bounds)
    {
        auto font = fontForCapHeight(10.0f, 0.08f);
        while (font.getStringWidthFloat(text) > bounds.getWidth() - 2.0f && font.getHeight() > 4.0f)
            font.setHeight(font.getHeight() * 0.97f);
        drawCaption(g, font, text, bounds, colour, false);
    };
}

// The preset manager's frame: a dark panel with rounded corners and a soft shadow that falls a
// little downward and fades out toward the outer edge. It is drawn as one 64 x 64 master whose
// panel starts 24 pixels in from every side, then cut into corners (32 x 32 quarters) and edges
// (one row or column of the master, repeated, since the view stretches them along the edge).
namespace frame
{
constexpr float size = 64.0f;
constexpr float inset = 24.0f;
constexpr float radius = 4.0f;
constexpr float shadowDrop = 2.0f;
constexpr float shadowSpread = 9.5f;
constexpr float shadowOpacity = 0.55f;
const juce::Colour panelColour(0xff202020);

// Signed distance from p to the rounded rectangle box (negative inside).
float distanceToRoundedBox(juce::Point<float> p, juce::Rectangle<float> box, float r)
{
    const auto centre = box.getCentre();
    const float qx = std::abs(p.x - centre.x) - (box.getWidth() * 0.5f - r);
    const float qy = std::abs(p.y - centre.y) - (box.getHeight() * 0.5f - r);
    const float outside = std::hypot(juce::jmax(qx, 0.0f), juce::jmax(qy, 0.0f));
    return outside + juce::jmin(juce::jmax(qx, qy), 0.0f) - r;
}

// The master's colour at (x, y), pixel centres at half-integers.
juce::Colour pixel(float x, float y)
{
    const juce::Rectangle<float> panel(inset, inset, size - 2.0f * inset, size - 2.0f * inset);

    const float coverage = juce::jlimit(0.0f, 1.0f, 0.5f - distanceToRoundedBox({ x, y }, panel, radius));

    const float away = juce::jmax(0.0f, distanceToRoundedBox({ x, y - shadowDrop }, panel, radius));
    const float edge = juce::jmin(juce::jmin(x, size - x), juce::jmin(y, size - y));
    const float fadeOut = juce::jlimit(0.0f, 1.0f, edge / 3.0f);
    const float shadow = shadowOpacity * std::exp(-(away / shadowSpread) * (away / shadowSpread)) * fadeOut;

    // The panel over the black shadow.
    const float alpha = coverage + shadow * (1.0f - coverage);
    if (alpha <= 0.0f)
        return juce::Colour(0x00000000);
    const float grey = coverage * panelColour.getFloatRed() / alpha;
    return juce::Colour::fromFloatRGBA(grey, grey, grey, alpha);
}

// A piece of the master: the pixels from (originX, originY), or for an edge one fixed column
// (fixedX) or row (fixedY) of it repeated across the piece.
Painter piece(float originX, float originY, bool fixedX = false, bool fixedY = false)
{
    return [=](juce::Graphics& g, juce::Rectangle<float> bounds)
    {
        juce::Image image(juce::Image::ARGB, (int) bounds.getWidth(), (int) bounds.getHeight(), true);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                image.setPixelAt(x, y,
                                 pixel(fixedX ? size * 0.5f : originX + (float) x + 0.5f,
                                       fixedY ? size * 0.5f : originY + (float) y + 0.5f));
        g.drawImageAt(image, 0, 0);
    };
}

Painter centre()
{
    return [](juce::Graphics& g, juce::Rectangle<float>) { g.fillAll(panelColour); };
}
} // namespace frame

std::vector<Picture> pictures()
{
    return {
        { "pm_delete_default.png", 36, 36, bin(juce::Colour(0xffa6a6a6)) },
        { "pm_delete_mousedown.png", 36, 36, bin(juce::Colour(0xffe8604f)) },

        { "pm_panel_saveas_default.png", 144, 48, plate("Save As", panelNormal, panelCaps) },
        { "pm_panel_saveas_mousedown.png", 144, 48, plate("Save As", panelPressed, panelCaps) },
        { "pm_panel_save_default.png", 106, 48, plate("Save", panelNormal, panelCaps) },
        { "pm_panel_save_mousedown.png", 106, 48, plate("Save", panelPressed, panelCaps) },
        { "pm_panel_save_disabled.png", 106, 48, plate("Save", panelDisabled, panelCaps) },
        { "pm_panel_import_default.png", 120, 48, plate("Import", panelNormal, panelCaps) },
        { "pm_panel_import_mousedown.png", 120, 48, plate("Import", panelPressed, panelCaps) },
        { "pm_panel_export_default.png", 136, 48, plate("Export", panelNormal, panelCaps) },
        { "pm_panel_export_mousedown.png", 136, 48, plate("Export", panelPressed, panelCaps) },

        { "pm_form_caption.png", 106, 14, smallCaps("PRESET NAME", juce::Colour(0xffb8b8b8)) },
        { "pm_cancel_default.png", 96, 48, plate("Cancel", redNormal, formCaps) },
        { "pm_cancel_mousedown.png", 96, 48, plate("Cancel", redPressed, formCaps) },
        { "pm_form_save_default.png", 112, 48, plate("Save", greenNormal, formCaps) },
        { "pm_form_save_mousedown.png", 112, 48, plate("Save", greenPressed, formCaps) },
        { "pm_form_save_disabled.png", 112, 48, plate("Save", greyDisabled, formCaps) },
        { "pm_form_replace_default.png", 112, 48, plate("Replace", amberNormal, formCaps) },
        { "pm_form_replace_mousedown.png", 112, 48, plate("Replace", amberPressed, formCaps) },

        { "pm_dialogue_delete_default.png", 96, 48, plate("Delete", greenNormal, formCaps) },
        { "pm_dialogue_delete_mousedown.png", 96, 48, plate("Delete", greenPressed, formCaps) },

        { "pm_caption_category.png", 82, 14, smallCaps("CATEGORY", juce::Colour(0xffb8b8b8)) },
        { "pm_caption_preset.png", 60, 14, smallCaps("PRESET", juce::Colour(0xffb8b8b8)) },
        { "pm_frame_top.png", 32, 32, frame::piece(0.0f, 0.0f, true, false) },
        { "pm_frame_left.png", 32, 32, frame::piece(0.0f, 0.0f, false, true) },
        { "pm_frame_right.png", 32, 32, frame::piece(32.0f, 0.0f, false, true) },
        { "pm_frame_bottom.png", 32, 32, frame::piece(0.0f, 32.0f, true, false) },
        { "pm_frame_top_left.png", 32, 32, frame::piece(0.0f, 0.0f) },
        { "pm_frame_top_right.png", 32, 32, frame::piece(32.0f, 0.0f) },
        { "pm_frame_bottom_left.png", 32, 32, frame::piece(0.0f, 32.0f) },
        { "pm_frame_bottom_right.png", 32, 32, frame::piece(32.0f, 32.0f) },
        { "pm_frame_centre.png", 32, 32, frame::centre(), juce::Image::RGB },
    };
}

int draw(const juce::StringArray& args)
{
    if (args.size() < 2)
    {
        std::cerr << "usage: vamel-pm-resources draw <folder> <semibold.ttf> <name.png>...\n";
        return 2;
    }

    if (! vamel::picturetools::loadFont(args[1], captionFont))
    {
        std::cerr << "cannot read the font " << args[1] << "\n";
        return 1;
    }

    const auto table = pictures();
    if (! vamel::picturetools::namesMatchTable(args, 2, table))
        return 1;

    const auto drawPicture = [](const Picture& picture)
    {
        juce::Image image(picture.format, picture.width, picture.height, true);
        {
            juce::Graphics g(image);
            picture.paint(g, image.getBounds().toFloat());
        }
        return image;
    };
    return vamel::picturetools::writePictures(juce::File(args[0]), table, drawPicture) ? 0 : 1;
}

int embed(const juce::StringArray& args)
{
    if (args.size() < 2)
    {
        std::cerr << "usage: vamel-pm-resources embed <out.cpp> <name>=<file>...\n";
        return 2;
    }

    juce::MemoryOutputStream source;
    source << "// Made by vamel-pm-resources from the preset manager's pictures and fonts.\n"
           << "#include \"presets/PMResourceTable.h\"\n\nnamespace vamel\n{\nnamespace\n{\n";

    juce::StringArray names;
    juce::Array<size_t> sizes;
    for (int i = 1; i < args.size(); ++i)
    {
        const auto name = args[i].upToFirstOccurrenceOf("=", false, false);
        const juce::File file(args[i].fromFirstOccurrenceOf("=", false, false));
        juce::MemoryBlock data;
        if (name.isEmpty() || ! name.containsOnly("abcdefghijklmnopqrstuvwxyz0123456789_.") || names.contains(name) ||
            ! file.loadFileAsData(data) || data.isEmpty())
        {
            std::cerr << "bad entry " << args[i] << "\n";
            return 1;
        }

        source << "const unsigned char data" << names.size() << "[] = {";
        const auto* bytes = static_cast<const unsigned char*>(data.getData());
        for (size_t b = 0; b < data.getSize(); ++b)
            source << ((b % 24) == 0 ? "\n" : "") << (int) bytes[b] << ",";
        source << "\n};\n";
        names.add(name);
        sizes.add(data.getSize());
    }

    source << "} // namespace\n\nconst PMResourceEntry pmResourceEntries[] = {\n";
    for (int i = 0; i < names.size(); ++i)
        source << "    { \"" << names[i] << "\", data" << i << ", " << (juce::int64) sizes[i] << " },\n";
    source << "};\n\nconst int pmResourceEntryCount = " << names.size() << ";\n} // namespace vamel\n";

    const juce::File out(args[0]);
    out.getParentDirectory().createDirectory();
    // Rewritten only when it changes, so the library is not rebuilt for nothing.
    if (out.existsAsFile() && out.loadFileAsString() == source.toString())
        return 0;
    if (! out.replaceWithText(source.toString()))
    {
        std::cerr << "cannot write " << out.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    const auto args = vamel::picturetools::argumentsAfterCommand(argc, argv);

    const juce::String command = argc > 1 ? juce::String::fromUTF8(argv[1]) : juce::String();
    if (command == "draw")
        return draw(args);
    if (command == "embed")
        return embed(args);

    std::cerr << "usage: vamel-pm-resources draw|embed ...\n";
    return 2;
}
