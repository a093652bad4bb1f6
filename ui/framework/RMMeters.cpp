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

    return { 0.0f, static_cast<float>(getHeight()) - along - ledSize, ledSize, ledSize };
}

void RMMeters::paint(juce::Graphics& g)
{
    const bool usePictures = ledImages[0].isValid();

    if (ledCount < 1)
        return;

    for (int i = 0; i < ledCount; ++i)
    {
        const int colourIndex = colourIndexForMark(ledMark(i, ledCount));
        const auto square = ledBounds(i);

        if (isLedLit(i))
        {
            if (usePictures)
                drawImageStretched(g, ledImages[colourIndex], square);
            else
                drawLed(g, square, colourIndex);
        }
        else
        {
            if (usePictures)
                drawImageStretched(g, offImage, square);
            else
                drawLed(g, square, unlit);
        }
    }
}

void RMMeters::resized() {}
} // namespace vamel
