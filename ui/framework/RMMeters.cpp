/*
 * Shows a level as a row of LEDs and repaints only the part that changed. computeLook turns the
 * fields into a Look, with a square and colour index for each LED, which both painting and change
 * detection use. repaintChangedLeds compares a new Look with the one last requested, while paint
 * computes its own from the current fields. Both write scratch and shownValid, so they must run on
 * the same thread.
 */
#include "ui/framework/RMMeters.h"

#include <cmath>

namespace vamel
{
namespace
{
constexpr juce::uint32 ledColours[] = { 0xff55dd55, 0xffaaee55, 0xffff5555, 0xff202020 };
}

RMMeters::RMMeters()
{
    // Lets mouse events pass through to whatever lies behind the meter.
    setInterceptsMouseClicks(false, false);
}

juce::Colour RMMeters::colourFor(int colourIndex)
{
    return juce::Colour(ledColours[juce::jlimit(0, 3, colourIndex)]);
}

void RMMeters::drawLed(juce::Graphics& g, juce::Rectangle<float> rect, int colourIndex)
{
    g.setColour(colourFor(colourIndex));
    g.fillRect(rect);
}

float RMMeters::ledMark(int index, int count)
{
    if (count < 1)
        return -100.0f;

    // The square root packs the marks closer towards the top. With 10 LEDs, index 0 is at -100,
    // index 5 near -25.8 and index 9 near -0.4, which makes the last one red, 7 and 8 yellow and
    // the rest green.
    return std::sqrt(static_cast<float>(index) / static_cast<float>(count)) * 105.0f - 100.0f;
}

int RMMeters::colourIndexForMark(float mark)
{
    if (mark > -3.0f)
        return red;

    if (mark > -13.0f)
        return yellow;

    return green;
}

bool RMMeters::isLedLit(int index) const
{
    // The level must exceed the mark by more than 2: at -6 dB, 10 LEDs light indices 0 to 7,
    // because index 8 has its mark near -6.1.
    return levelDb - 2.0f > ledMark(index, ledCount) && levelDb > -99.9f;
}

juce::Rectangle<float> RMMeters::ledBounds(int index) const
{
    const float length = static_cast<float>(horizontal ? getWidth() : getHeight());
    // One LED sits at the start; more are spread so that the first and last touch the ends.
    const float spacing = ledCount > 1 ? (length - ledSize) / static_cast<float>(ledCount - 1) : 0.0f;
    const float along = static_cast<float>(index) * spacing;

    if (horizontal)
        return { along, 0.0f, ledSize, ledSize };

    // Vertical meters count from the bottom: with height 100 and ledSize 10, index 0 has y = 90.
    return { 0.0f, static_cast<float>(getHeight()) - along - ledSize, ledSize, ledSize };
}

bool RMMeters::Look::sameFrame(const Look& other) const
{
    if (pictures != other.pictures || leds.size() != other.leds.size())
        return false;

    // Image comparison checks for the same shared pixel data, not equal contents, so pixels edited
    // in place go unnoticed.
    for (int c = 0; c < 4; ++c)
        if (images[c] != other.images[c])
            return false;

    return true;
}

void RMMeters::computeLook(Look& look) const
{
    // The first picture decides for the whole set; without it the images are cleared and coloured
    // squares are drawn.
    look.pictures = ledImages[0].isValid();
    for (int c = 0; c < 3; ++c)
        look.images[c] = look.pictures ? ledImages[c] : juce::Image();
    look.images[unlit] = look.pictures ? offImage : juce::Image();

    look.leds.resize(static_cast<size_t>(juce::jmax(0, ledCount)));
    for (int i = 0; i < ledCount; ++i)
    {
        auto& led = look.leds[static_cast<size_t>(i)];
        led.square = ledBounds(i);
        led.colourIndex = isLedLit(i) ? colourIndexForMark(ledMark(i, ledCount)) : unlit;
    }
}

void RMMeters::repaintChangedLeds()
{
    computeLook(scratch);

    // Matching frames also guarantee equal LED counts, which the parallel indexing below relies
    // on.
    if (! shownValid || ! scratch.sameFrame(shown))
    {
        repaint();
    }
    else
    {
        juce::Rectangle<int> changed;
        for (size_t i = 0; i < scratch.leds.size(); ++i)
        {
            const auto& now = scratch.leds[i];
            const auto& before = shown.leds[i];
            if (now == before)
                continue;

            // Covers the old square too, so that an LED that moved is erased from its former
            // place.
            const auto area =
                now.square.getSmallestIntegerContainer().getUnion(before.square.getSmallestIntegerContainer());
            changed = changed.isEmpty() ? area : changed.getUnion(area);
        }

        // Across the whole meter, so that the background behind it is drawn in the same runs
        // of pixels as when the whole meter repaints.
        if (horizontal)
            changed = changed.withY(0).withHeight(getHeight());
        else
            changed = changed.withX(0).withWidth(getWidth());

        // If no LED changed, one side is still 0 after the widening and nothing is repainted.
        if (! changed.isEmpty())
            repaint(changed);
    }

    // Swapping keeps the new look and hands the old vector's storage back for reuse.
    std::swap(shown, scratch);
    shownValid = true;
}

void RMMeters::paint(juce::Graphics& g)
{
    computeLook(scratch);

    // Drawing something other than the look asked for means the fields changed behind
    // repaintChangedLeds: its next call repaints everything.
    shownValid = shownValid && scratch.sameFrame(shown) && scratch.leds == shown.leds;

    for (const auto& led : scratch.leds)
    {
        if (scratch.pictures)
            drawImageStretched(g, scratch.images[led.colourIndex], led.square);
        else
            drawLed(g, led.square, led.colourIndex);
    }
}

// Nothing to lay out: computeLook takes the squares from the current size.
void RMMeters::resized() {}
} // namespace vamel
