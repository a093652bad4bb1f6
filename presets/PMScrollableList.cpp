/*
 * Puts a list in a viewport and paints its thin scroll bar. setList connects the two; after that,
 * updateListBounds must run again whenever rows are added or removed, since nothing here watches
 * the list.
 */
#include "presets/PMScrollableList.h"

namespace vamel
{
void ScrollerLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar&, int, int, int width, int height, bool,
                                        int thumbStartPosition, int thumbSize, bool, bool)
{
    if (height > 2)
    {
        g.setColour(juce::Colour(0xff4e4e4e));
        g.fillRoundedRectangle(0.0f, 0.0f, (float) width, (float) (height - 2), 2.0f);
    }
    if (thumbSize > 2)
    {
        g.setColour(juce::Colour(0xffcccccc));
        g.fillRoundedRectangle(0.0f, (float) thumbStartPosition, (float) width, (float) (thumbSize - 2), 2.0f);
    }
}

//==============================================================================
PMScrollableList::PMScrollableList() = default;

PMScrollableList::~PMScrollableList()
{
    // The look-and-feel member is destroyed before the Viewport base and its scroll bar, so the
    // bar must let go of it first.
    getVerticalScrollBar().setLookAndFeel(nullptr);
}

void PMScrollableList::setList(PMList* newList)
{
    setScrollBarsShown(true, false, false, false);
    setScrollBarThickness(4);
    list = newList;
    setViewedComponent(list, false);
    getVerticalScrollBar().setLookAndFeel(&scrollerLookAndFeel);
}

void PMScrollableList::updateListBounds(bool restorePosition)
{
    if (list == nullptr)
        return;

    // Read before the resize, which can move the view. With a 200-pixel holder, 10 rows give
    // height 240 and 3 rows give 195, not 72.
    const int y0 = getViewPositionY();

    const auto* holder = list->getParentComponent();
    const float visibleHeight = (float) (holder != nullptr ? holder->getHeight() : getHeight());
    const float rowsHeight = (float) list->getNumItems() * (float) PMList::rowHeight;
    const int h = (int) juce::jmax(visibleHeight - 5.0f, rowsHeight);

    list->setBounds(0, 0, juce::jmax(0, getWidth() - 8), juce::jmax(0, h));
    setViewPosition(0, restorePosition ? y0 : 0);
}

void PMScrollableList::resized()
{
    // The base lays out the holder whose height updateListBounds reads, so it goes first.
    juce::Viewport::resized();
    updateListBounds(false);
}
} // namespace vamel
