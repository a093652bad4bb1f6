// The editor's artwork.
//
//   vamel-artwork draw <folder> <regular.ttf> <semibold.ttf> <name.png>...
//       draws every picture of the table below into <folder> (names may hold "/" for sub-folders)
//       as 8-bit RGBA PNG; the names given must be exactly the table's, in its order, so the build
//       and the table cannot drift apart.
//
// Pictures are drawn at twice their design size: painters work in design units on a graphics
// context scaled by two. The tooltip box is the exception: its pieces are drawn unscaled by the
// tooltip, so it is painted in its own pixels.

#include "tools/common/PictureTools.h"
#include "ui/framework/KnobPictureNames.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <vector>

namespace
{
using vamel::picturetools::capHeightOf;
using vamel::picturetools::fontForCapHeight;
using vamel::picturetools::loadFont;

using Painter = std::function<void(juce::Graphics&, float width, float height)>;

struct Picture
{
    juce::String name;
    float width; // design units (pixels for unscaled pictures)
    float height;
    Painter paint;
    float scale = 2.0f;
};

// The panel's palette: warm paper and greys, one terracotta accent.
namespace palette
{
const juce::Colour panelTop(0xfff0ebe3);
const juce::Colour panelBottom(0xffe6e0d6);
const juce::Colour plate(0xfff8f5f0);
const juce::Colour plateRim(0xffd8d0c4);
const juce::Colour ink(0xff4a4a4a);
const juce::Colour softInk(0xff8a8378);
const juce::Colour tick(0xffa59d91);
const juce::Colour hairline(0xffd6cec2);
const juce::Colour cap(0xfffcfaf7);
const juce::Colour capSkirt(0xffede8e0);
const juce::Colour capRim(0xffcdc4b7);
const juce::Colour accent(0xffd9643a);
const juce::Colour accentDark(0xffb84f2a);
const juce::Colour shadow(0xff3a2e22);
const juce::Colour ledGreen(0xff74b86a);
const juce::Colour ledYellow(0xffe5bb4b);
const juce::Colour ledRed(0xffdc5a42);
const juce::Colour ledOff(0xffd9d1c5);
} // namespace palette

juce::Font regularFont;
juce::Font semiboldFont;

// The text as a path whose baseline is y = 0 and whose ink starts at x = 0.
juce::Path textPath(const juce::Font& font, const juce::String& text)
{
    auto path = vamel::picturetools::glyphPath(font, text);
    path.applyTransform(juce::AffineTransform::translation(-path.getBounds().getX(), 0.0f));
    return path;
}

enum class Align
{
    left,
    centre,
    right
};

// Text with its capitals centred on centreY; x is its left edge, centre or right edge. Returns
// the ink's width.
float drawCaps(juce::Graphics& g, const juce::Font& font, const juce::String& text, float x, float centreY, Align align,
               juce::Colour colour)
{
    const auto path = textPath(font, text);
    const float width = path.getBounds().getWidth();
    const float left = align == Align::left ? x : align == Align::centre ? x - width / 2.0f : x - width;
    g.setColour(colour);
    g.fillPath(path, juce::AffineTransform::translation(left, centreY + capHeightOf(font) / 2.0f));
    return width;
}

void softShadow(juce::Graphics& g, const juce::Path& shape, float alpha, float blur, float dy)
{
    // DropShadow works in whole pixels of the context it draws into: blur and offset are given in
    // design units and drawn on the doubled picture.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    juce::Path scaled(shape);
    scaled.applyTransform(juce::AffineTransform::scale(scale));
    g.saveState();
    g.addTransform(juce::AffineTransform::scale(1.0f / scale));
    juce::DropShadow(palette::shadow.withAlpha(alpha), juce::roundToInt(blur * scale),
                     { 0, juce::roundToInt(dy * scale) })
        .drawForPath(g, scaled);
    g.restoreState();
}

juce::Path circle(float cx, float cy, float r)
{
    juce::Path p;
    p.addEllipse(cx - r, cy - r, 2.0f * r, 2.0f * r);
    return p;
}

// ---------------------------------------------------------------------------------------------
// Background, title, logo, preset bar

void drawBackground(juce::Graphics& g, float w, float h)
{
    g.setGradientFill(juce::ColourGradient(palette::panelTop, 0.0f, 0.0f, palette::panelBottom, 0.0f, h, false));
    g.fillAll();

    // A faint paper grain, the same at every build.
    juce::Random random(0x5eed);
    for (int i = 0; i < 26000; ++i)
    {
        const float x = random.nextFloat() * w;
        const float y = random.nextFloat() * h;
        const bool light = random.nextBool();
        g.setColour((light ? juce::Colours::white : palette::shadow).withAlpha(light ? 0.10f : 0.035f));
        g.fillRect(x, y, 0.5f, 0.5f);
    }

    // Light top edge and darker bottom edge.
    g.setColour(juce::Colours::white.withAlpha(0.55f));
    g.fillRect(0.0f, 0.0f, w, 0.5f);
    g.setColour(palette::shadow.withAlpha(0.10f));
    g.fillRect(0.0f, h - 0.5f, w, 0.5f);
}

void drawTitle(juce::Graphics& g, float, float)
{
    const float centreY = 19.0f;
    const auto word = fontForCapHeight(semiboldFont, 15.0f, 0.14f);
    const float wordWidth = drawCaps(g, word, "VAMEL", 25.0f, centreY, Align::left, palette::ink);

    // The accent block before the strapline.
    const float x = 25.0f + wordWidth + 12.0f;
    g.setColour(palette::accent);
    g.fillRoundedRectangle(x, centreY - 6.0f, 2.5f, 12.0f, 1.0f);

    drawCaps(g, fontForCapHeight(regularFont, 6.5f, 0.22f), "ELECTRIC PIANO", x + 11.0f, centreY, Align::left,
             palette::softInk);

    // Hairline under the header, from the pad's left edge to the meters' right edge.
    g.setColour(palette::hairline);
    g.fillRect(25.0f, 42.0f, 984.0f, 0.5f);
    g.setColour(juce::Colours::white.withAlpha(0.7f));
    g.fillRect(25.0f, 42.5f, 984.0f, 0.5f);
}

void drawLogo(juce::Graphics& g, float w, float h)
{
    drawCaps(g, fontForCapHeight(semiboldFont, 6.0f, 0.3f), "RUDMARSEN", w - 8.0f, h / 2.0f, Align::right,
             palette::softInk);
}

// Behind the preset bar: a recessed display strip with dividers beside the arrows. The bar
// itself covers x 3..285 and y 0..32 of this picture.
void drawPresetBackground(juce::Graphics& g, float, float)
{
    const juce::Rectangle<float> strip(5.0f, 3.5f, 278.0f, 25.0f);
    const float radius = strip.getHeight() / 2.0f;

    juce::Path shape;
    shape.addRoundedRectangle(strip, radius);
    softShadow(g, shape, 0.10f, 3.0f, 1.0f);
    g.setColour(palette::plate);
    g.fillPath(shape);

    // Inner shade along the top edge.
    g.saveState();
    g.reduceClipRegion(shape);
    g.setGradientFill(juce::ColourGradient(palette::shadow.withAlpha(0.07f), 0.0f, strip.getY(),
                                           juce::Colours::transparentBlack, 0.0f, strip.getY() + 5.0f, false));
    g.fillRect(strip);
    g.restoreState();

    g.setColour(palette::plateRim);
    g.drawRoundedRectangle(strip.reduced(0.25f), radius - 0.25f, 0.5f);

    g.setColour(palette::hairline.withAlpha(0.8f));
    g.fillRect(35.0f, 10.0f, 0.5f, 12.0f);
    g.fillRect(252.5f, 10.0f, 0.5f, 12.0f);
}

Painter presetArrow(bool left, juce::Colour colour)
{
    return [left, colour](juce::Graphics& g, float w, float h)
    {
        const float cx = w / 2.0f;
        const float cy = h / 2.0f;
        const float dx = left ? 2.0f : -2.0f;
        juce::Path chevron;
        chevron.startNewSubPath(cx + dx, cy - 4.5f);
        chevron.lineTo(cx - dx, cy);
        chevron.lineTo(cx + dx, cy + 4.5f);
        g.setColour(colour);
        g.strokePath(chevron, juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
}

// ---------------------------------------------------------------------------------------------
// Knobs: the rotating cap, and the static marks and shadow around it

// Design size of a knob's component for size 0..3 (XS, S, M, L).
float knobSize(int sizeIndex)
{
    return 32.0f + 16.0f * static_cast<float>(sizeIndex);
}

// Margin of the marks picture around the knob's square.
float marksMargin(int sizeIndex)
{
    return 6.0f + 1.0f * static_cast<float>(sizeIndex);
}

float capRadius(float knob)
{
    return knob * 0.40f;
}

Painter knobFront(int sizeIndex)
{
    return [sizeIndex](juce::Graphics& g, float w, float h)
    {
        const float cx = w / 2.0f;
        const float cy = h / 2.0f;
        const float r = capRadius(knobSize(sizeIndex));

        // Skirt, then the top face; both rotation-symmetric so that turning shows only the pointer.
        g.setColour(palette::capSkirt);
        g.fillPath(circle(cx, cy, r));
        g.setColour(palette::capRim);
        g.drawEllipse(cx - r + 0.25f, cy - r + 0.25f, 2.0f * r - 0.5f, 2.0f * r - 0.5f, 0.5f);

        const float face = r * 0.80f;
        g.setGradientFill(
            juce::ColourGradient(palette::cap, cx, cy - face * 0.3f, palette::cap.darker(0.03f), cx, cy + face, true));
        g.fillPath(circle(cx, cy, face));
        g.setColour(palette::capRim.withAlpha(0.55f));
        g.drawEllipse(cx - face, cy - face, 2.0f * face, 2.0f * face, 0.4f);

        // Pointer: upright at the middle of the range.
        const float thickness = 1.3f + 0.3f * static_cast<float>(sizeIndex);
        g.setColour(palette::accent);
        g.fillRoundedRectangle(cx - thickness / 2.0f, cy - r + r * 0.12f, thickness, r * 0.50f, thickness / 2.0f);
    };
}

enum MarksKind
{
    grid = 0,
    rangeTopGrid = 1,
    rangeTop = 2,
    range = 3,
    top = 4,
    shadowOnly = 5
};

Painter knobMarks(int sizeIndex, int kind)
{
    return [sizeIndex, kind](juce::Graphics& g, float w, float h)
    {
        const float cx = w / 2.0f;
        const float cy = h / 2.0f;
        const float knob = knobSize(sizeIndex);
        const float r = capRadius(knob);

        softShadow(g, circle(cx, cy, r), 0.22f, 2.5f + 0.5f * static_cast<float>(sizeIndex), 1.2f);
        if (kind == shadowOnly)
            return;

        const float inner = r + 2.5f;
        const float outer = inner + 2.0f + 0.5f * static_cast<float>(sizeIndex);
        const float maxAngle = juce::MathConstants<float>::pi * 0.75f;
        const int steps = 10;
        const float weight = 0.9f;

        auto radial = [&](float angle, float from, float to, float thickness, juce::Colour colour)
        {
            juce::Path line;
            line.startNewSubPath(cx + from * std::sin(angle), cy - from * std::cos(angle));
            line.lineTo(cx + to * std::sin(angle), cy - to * std::cos(angle));
            g.setColour(colour);
            g.strokePath(line,
                         juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        };

        const bool hasRange = kind == range || kind == rangeTop || kind == rangeTopGrid;
        const bool hasGrid = kind == grid || kind == rangeTopGrid;
        const bool hasTop = kind == top || kind == rangeTop || kind == rangeTopGrid;

        if (hasRange)
        {
            // A thin arc over the whole travel with a tick at each end.
            juce::Path arc;
            arc.addCentredArc(cx, cy, inner + 0.5f, inner + 0.5f, 0.0f, -maxAngle, maxAngle, true);
            g.setColour(palette::tick.withAlpha(0.55f));
            g.strokePath(arc, juce::PathStrokeType(0.5f));
            radial(-maxAngle, inner, outer + 0.5f, weight, palette::tick);
            radial(maxAngle, inner, outer + 0.5f, weight, palette::tick);
        }

        if (hasGrid || kind == range)
        {
            for (int i = 0; i <= steps; ++i)
            {
                const float angle = -maxAngle + 2.0f * maxAngle * static_cast<float>(i) / static_cast<float>(steps);
                if (hasRange && (i == 0 || i == steps))
                    continue;
                if (kind == range)
                {
                    radial(angle, inner + 1.0f, outer - 0.5f, weight * 0.8f, palette::tick.withAlpha(0.8f));
                }
                else
                {
                    const float dot = inner + 1.5f;
                    g.setColour(palette::tick);
                    g.fillPath(circle(cx + dot * std::sin(angle), cy - dot * std::cos(angle), 0.6f));
                }
            }
        }

        if (hasTop)
            radial(0.0f, inner, outer + 1.0f, weight * 1.2f, palette::ink.withAlpha(0.7f));
    };
}

// ---------------------------------------------------------------------------------------------
// Faders, XY pad, plates, LEDs, tooltip

// A fader cap of the visible size (cw, ch) centred in the picture, its grip line across its
// length (vertical for the horizontal fader).
Painter faderHandle(float cw, float ch, bool horizontal)
{
    return [cw, ch, horizontal](juce::Graphics& g, float w, float h)
    {
        const juce::Rectangle<float> body((w - cw) / 2.0f, (h - ch) / 2.0f - 0.5f, cw, ch);
        juce::Path shape;
        shape.addRoundedRectangle(body, 2.5f);
        softShadow(g, shape, 0.25f, 2.0f, 1.0f);

        g.setGradientFill(
            juce::ColourGradient(palette::cap, 0.0f, body.getY(), palette::capSkirt, 0.0f, body.getBottom(), false));
        g.fillPath(shape);
        g.setColour(palette::capRim);
        g.strokePath(shape, juce::PathStrokeType(0.5f));

        g.setColour(palette::accent);
        if (horizontal)
            g.fillRoundedRectangle(body.getCentreX() - 0.75f, body.getY() + 4.0f, 1.5f, ch - 8.0f, 0.75f);
        else
            g.fillRoundedRectangle(body.getX() + 4.0f, body.getCentreY() - 0.75f, cw - 8.0f, 1.5f, 0.75f);
    };
}

Painter xyHandle(bool active)
{
    return [active](juce::Graphics& g, float w, float h)
    {
        const float cx = w / 2.0f;
        const float cy = h / 2.0f;
        if (active)
        {
            g.setColour(palette::accent.withAlpha(0.18f));
            g.fillPath(circle(cx, cy, 11.5f));
            softShadow(g, circle(cx, cy, 7.0f), 0.25f, 2.0f, 1.0f);
            g.setColour(palette::accent);
            g.fillPath(circle(cx, cy, 7.0f));
            g.setColour(palette::cap);
            g.fillPath(circle(cx, cy, 2.5f));
        }
        else
        {
            softShadow(g, circle(cx, cy, 7.0f), 0.25f, 2.0f, 1.0f);
            g.setColour(palette::cap);
            g.fillPath(circle(cx, cy, 7.0f));
            g.setColour(palette::accent);
            g.drawEllipse(cx - 6.0f, cy - 6.0f, 12.0f, 12.0f, 2.0f);
            g.fillPath(circle(cx, cy, 1.5f));
        }
    };
}

// The nine-slice panel: a third of the picture is one corner; the middle pixel is the fill.
void drawPanel(juce::Graphics& g, float w, float h)
{
    const auto body = juce::Rectangle<float>(0.0f, 0.0f, w, h).reduced(1.0f);
    juce::Path shape;
    shape.addRoundedRectangle(body, 6.0f);
    g.setColour(palette::shadow.withAlpha(0.06f));
    g.fillPath(shape, juce::AffineTransform::translation(0.0f, 0.5f));
    g.setColour(palette::plate);
    g.fillPath(shape);
    g.setColour(palette::plateRim);
    g.drawRoundedRectangle(body.reduced(0.25f), 5.75f, 0.5f);
}

Painter led(juce::Colour colour, bool lit)
{
    return [colour, lit](juce::Graphics& g, float w, float h)
    {
        const juce::Rectangle<float> body(0.0f, 0.0f, w, h);
        g.setColour(colour);
        g.fillRoundedRectangle(body, 1.0f);
        if (lit)
        {
            g.setColour(juce::Colours::white.withAlpha(0.22f));
            g.fillRoundedRectangle(body.withHeight(h * 0.5f).reduced(0.5f, 0.5f), 0.5f);
        }
    };
}

// The tooltip's box, in its own pixels: 36 x 36, box from y 6 to 30, the lower rows left free for
// the arrow. The tooltip draws the corners 12 x 12 and stretches the middle strips.
void drawTooltipBox(juce::Graphics& g, float w, float)
{
    const juce::Rectangle<float> box(2.5f, 6.0f, w - 5.0f, 24.0f);
    juce::Path shape;
    shape.addRoundedRectangle(box, 4.0f);
    softShadow(g, shape, 0.16f, 2.0f, 1.0f);
    g.setColour(juce::Colour(0xfffffdfa));
    g.fillPath(shape);
    g.setColour(palette::plateRim);
    g.drawRoundedRectangle(box.reduced(0.5f), 3.5f, 1.0f);
}

// The arrow under the box, drawn by the tooltip at half size with its top 8 units above the
// tooltip's bottom: a triangle in the box's fill that covers the box's lower rim.
void drawTooltipArrow(juce::Graphics& g, float w, float)
{
    const float cx = w / 2.0f;
    juce::Path fill;
    fill.startNewSubPath(cx - 5.0f, 0.6f);
    fill.lineTo(cx + 5.0f, 0.6f);
    fill.lineTo(cx, 6.2f);
    fill.closeSubPath();
    g.setColour(juce::Colour(0xfffffdfa));
    g.fillPath(fill);

    juce::Path rim;
    rim.startNewSubPath(cx - 5.5f, 1.35f);
    rim.lineTo(cx, 6.6f);
    rim.lineTo(cx + 5.5f, 1.35f);
    g.setColour(palette::plateRim);
    g.strokePath(rim, juce::PathStrokeType(0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
}

// The bracket over the three drive knobs: a line through the middle of the "EQ" caption, open
// where the caption sits, turning down towards the outer knobs' centres at its ends.
void drawEqLines(juce::Graphics& g, float w, float h)
{
    // The picture's top edge is the middle of the caption's box, which is where its capitals'
    // middle lies.
    const float y = 0.45f;
    const float gap = 22.0f;
    const float cx = w / 2.0f;
    const float end = 1.0f;

    juce::Path lines;
    lines.startNewSubPath(end, h - 0.5f);
    lines.lineTo(end, y + 1.5f);
    lines.quadraticTo(end, y, end + 1.5f, y);
    lines.lineTo(cx - gap, y);
    lines.startNewSubPath(cx + gap, y);
    lines.lineTo(w - end - 1.5f, y);
    lines.quadraticTo(w - end, y, w - end, y + 1.5f);
    lines.lineTo(w - end, h - 0.5f);
    g.setColour(palette::tick);
    g.strokePath(lines, juce::PathStrokeType(0.75f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

std::vector<Picture> pictures()
{
    std::vector<Picture> table {
        { "vamel/bg.png", 1024.0f, 335.0f, drawBackground },
        { "vamel/title.png", 1024.0f, 56.0f, drawTitle },
        { "rudmar.png", 120.0f, 14.0f, drawLogo },
        { "vamel/eq_lines.png", 146.0f, 6.5f, drawEqLines },
        { "preset_bg_upper-right.png", 288.0f, 36.0f, drawPresetBackground },
        { "btn_presets_left_default.png", 40.0f, 40.0f, presetArrow(true, palette::softInk) },
        { "btn_presets_left_mousedown.png", 40.0f, 40.0f, presetArrow(true, palette::accent) },
        { "btn_presets_left_disabled.png", 40.0f, 40.0f, presetArrow(true, palette::ledOff) },
        { "btn_presets_right_default.png", 40.0f, 40.0f, presetArrow(false, palette::softInk) },
        { "btn_presets_right_mousedown.png", 40.0f, 40.0f, presetArrow(false, palette::accent) },
        { "btn_presets_right_disabled.png", 40.0f, 40.0f, presetArrow(false, palette::ledOff) },
        { "scale9_panel.png", 24.0f, 24.0f, drawPanel },
        { "scale9_tooltip_box.png", 36.0f, 36.0f, drawTooltipBox, 1.0f },
        { "scale9_tooltip_arrow.png", 12.0f, 12.0f, drawTooltipArrow },
        { "led_green.png", 4.0f, 4.0f, led(palette::ledGreen, true) },
        { "led_yellow.png", 4.0f, 4.0f, led(palette::ledYellow, true) },
        { "led_red.png", 4.0f, 4.0f, led(palette::ledRed, true) },
        { "led_off.png", 4.0f, 4.0f, led(palette::ledOff, false) },
        { "fader_handle_horizontal.png", 14.0f, 42.0f, faderHandle(11.0f, 26.0f, true) },
        { "fader_handle_vertical.png", 38.0f, 18.0f, faderHandle(28.0f, 12.0f, false) },
        { "xy_default.png", 24.0f, 24.0f, xyHandle(false) },
        { "xy_active.png", 24.0f, 24.0f, xyHandle(true) },
    };

    for (int size = 0; size < vamel::numKnobSizes; ++size)
    {
        const float knob = knobSize(size);
        table.push_back({ vamel::knobFrontImageName(size), knob, knob, knobFront(size) });
        const float marksSide = knob + 2.0f * marksMargin(size);
        for (int kind = 0; kind < vamel::numKnobMarks; ++kind)
            table.push_back({ vamel::knobMarksImageName(size, kind), marksSide, marksSide, knobMarks(size, kind) });
    }
    return table;
}

int draw(const juce::StringArray& args)
{
    if (args.size() < 3)
    {
        std::cerr << "usage: vamel-artwork draw <folder> <regular.ttf> <semibold.ttf> <name.png>...\n";
        return 2;
    }

    if (! loadFont(args[1], regularFont) || ! loadFont(args[2], semiboldFont))
    {
        std::cerr << "cannot read the fonts " << args[1] << " and " << args[2] << "\n";
        return 1;
    }

    const auto table = pictures();
    if (! vamel::picturetools::namesMatchTable(args, 3, table))
        return 1;

    const auto drawPicture = [](const Picture& picture)
    {
        const int width = juce::roundToInt(picture.width * picture.scale);
        const int height = juce::roundToInt(picture.height * picture.scale);
        juce::Image image(juce::Image::ARGB, width, height, true);
        {
            juce::Graphics g(image);
            g.addTransform(juce::AffineTransform::scale(picture.scale));
            picture.paint(g, picture.width, picture.height);
        }
        return image;
    };
    return vamel::picturetools::writePictures(juce::File(args[0]), table, drawPicture) ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    const auto args = vamel::picturetools::argumentsAfterCommand(argc, argv);

    if (argc > 1 && juce::String(argv[1]) == "draw")
        return draw(args);

    std::cerr << "usage: vamel-artwork draw <folder> <regular.ttf> <semibold.ttf> <name.png>...\n";
    return 2;
}
