#pragma once

#include "presets/PMList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
// A flat vertical scroll bar: a dark track and a light thumb, without hover or pressed looks.
class ScrollerLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
};

// The scroll view around a PMList, with a thin vertical bar. The list is not owned.
class PMScrollableList : public juce::Viewport
{
public:
    PMScrollableList();
    ~PMScrollableList() override;

    // Called once, before the first layout.
    void setList(PMList* list);

    // Sizes the list to its rows (never shorter than the visible height - 5) and either keeps
    // the vertical scroll position or goes back to the top.
    void updateListBounds(bool restorePosition);

    void resized() override;

    PMList* getList() const noexcept { return list; }

private:
    ScrollerLookAndFeel scrollerLookAndFeel;
    PMList* list = nullptr;

    JUCE_DECLARE_NON_COPYABLE(PMScrollableList)
};
} // namespace vamel
