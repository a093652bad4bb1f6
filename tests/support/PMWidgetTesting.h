#pragma once

#include "presets/PMList.h"
#include "presets/PMStyle.h"

#include "support/ComponentTesting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vamel::testing
{
inline void press(juce::Component& component, juce::Point<float> position = { 1.0f, 1.0f })
{
    component.mouseDown(mouseEventAt(component, position));
}

inline void release(juce::Component& component, juce::Point<float> position = { 1.0f, 1.0f })
{
    component.mouseUp(mouseEventAt(component, position));
}

inline void click(juce::Component& component, juce::Point<float> position = { 1.0f, 1.0f })
{
    press(component, position);
    release(component, position);
}

// The component and its children painted at 1:1 over transparent pixels.
inline juce::Image render(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

inline juce::Image solidImage(juce::Colour colour, int width = 4, int height = 4)
{
    return filledImage(width, height, colour);
}

// The most opaque pixel of the area (the first one found), for the colour of drawn text.
inline juce::Colour mostOpaquePixel(const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best(0x00000000);
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto colour = image.getPixelAt(x, y);
            if (colour.getAlpha() > best.getAlpha())
                best = colour;
        }
    return best;
}

// The horizontal extent of the pixels that are not transparent, or an empty range.
inline juce::Range<int> inkColumns(const juce::Image& image, juce::Rectangle<int> area)
{
    int first = -1, last = -1;
    area = area.getIntersection(image.getBounds());
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (image.getPixelAt(x, y).getAlpha() > 0)
            {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? juce::Range<int>() : juce::Range<int>(first, last + 1);
}

inline bool sameArgb(const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y).getARGB() != b.getPixelAt(x, y).getARGB())
                return false;
    return true;
}
// A style of the default font at 14 with the text colours 0xff4a4a4a (valid) and 0xff804a4a
// (invalid) and 8 x 8 arrows of arrowColour in every state, drawn 40 x 40.
inline PMStyle makePMStyle(juce::Colour arrowColour, const juce::Image& background = {})
{
    const auto arrow = solidImage(arrowColour, 8, 8);
    return PMStyle(juce::Font(), 14.0f, background, juce::Colour(0xff4a4a4a), juce::Colour(0xff804a4a), arrow, arrow,
                   arrow, arrow, arrow, arrow, 40.0f, 40.0f);
}

// The names of the list's rows, top first.
inline std::vector<juce::String> rowNames(PMList& list)
{
    std::vector<juce::String> names;
    for (int i = 0; i < list.getNumItems(); ++i)
        names.push_back(list.getItem(i)->getName());
    return names;
}

// Positions of the selected rows.
inline std::vector<int> selectedRows(PMList& list)
{
    std::vector<int> rows;
    for (int i = 0; i < list.getNumItems(); ++i)
        if (list.getItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}
} // namespace vamel::testing
