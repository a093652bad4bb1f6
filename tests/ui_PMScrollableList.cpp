/*
 * Tests the scrolling view around a PMList: how high it makes the list, when it keeps or resets
 * the scroll position, and how its bar looks. The fixture shows a 150 x 200 view, and fill() loads
 * rows and lets the view size the list. It also covers the link between the two during a press,
 * where scrolling turns a click into a drag.
 */
#include "presets/PMScrollableList.h"

#include "support/JucePrinters.h"
#include "support/PMWidgetTesting.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <vector>

namespace vamel
{
namespace
{
using testing::argbAt;
using testing::press;
using testing::release;
using testing::render;

struct ListLog : PMList::Delegate
{
    void listItemSelected(int, int index) override { selected.push_back(index); }
    void listItemDeleteClicked(int, int) override {}
    std::vector<int> selected;
};

class PMScrollableListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scroll.setList(&list);
        scroll.setBounds(0, 0, 150, 200);
    }

    void fill(int rows)
    {
        list.clearItems();
        for (int i = 0; i < rows; ++i)
            list.addItem("Preset " + juce::String(i), i, false, false);
        scroll.updateListBounds(false);
        // setBounds calls resized() only when the size changes. Going from 3 rows to 8 leaves the
        // height at 195, so the call is made by hand for the new rows.
        list.resized();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    ListLog log;
    // The list is a plain member that the view merely points to. It is declared before the view,
    // so the view is destroyed first.
    PMList list { &log, 1 };
    PMScrollableList scroll;
};

TEST_F(PMScrollableListTest, ShowsOnlyAThinVerticalBarAndDoesNotOwnTheList)
{
    EXPECT_EQ(scroll.getViewedComponent(), &list);
    EXPECT_EQ(scroll.getList(), &list);
    EXPECT_EQ(scroll.getScrollBarThickness(), 4);
    EXPECT_FALSE(scroll.isHorizontalScrollBarShown());
    EXPECT_TRUE(scroll.isVerticalScrollBarShown());
    EXPECT_NE(dynamic_cast<ScrollerLookAndFeel*>(&scroll.getVerticalScrollBar().getLookAndFeel()), nullptr);
}

TEST_F(PMScrollableListTest, ListFillsTheVisibleAreaOrItsRows)
{
    struct Case
    {
        int rows, height;
        bool bar;
    };
    // Rows are 24 pixels high and the list is at least 195. Eight rows need 192 and get 195, while
    // nine need 216, which exceeds the view's 200 and brings up the bar.
    for (const auto& c : { Case { 0, 195, false }, Case { 3, 195, false }, Case { 8, 195, false },
                           Case { 9, 216, true }, Case { 20, 480, true } })
    {
        SCOPED_TRACE(c.rows);
        fill(c.rows);
        // The width is 150 less 4 for the bar and 4 for the gap, and stays so when the bar is
        // hidden.
        EXPECT_EQ(list.getBounds(), juce::Rectangle<int>(0, 0, 142, c.height));
        EXPECT_EQ(scroll.getVerticalScrollBar().isVisible(), c.bar);
    }
}

TEST_F(PMScrollableListTest, UpdateKeepsThePositionOnlyWhenAsked)
{
    fill(20);
    scroll.setViewPosition(0, 100);
    ASSERT_EQ(scroll.getViewPositionY(), 100);

    scroll.updateListBounds(true);
    EXPECT_EQ(scroll.getViewPositionY(), 100);

    // A shorter refill keeps what the new range allows.
    list.clearItems();
    for (int i = 0; i < 10; ++i)
        list.addItem("x", i, false, false);
    scroll.updateListBounds(true);
    // Ten rows give 240 pixels, so the old position of 100 is cut to the largest one possible, 40.
    EXPECT_EQ(scroll.getViewPositionY(), 240 - 200);

    scroll.updateListBounds(false);
    EXPECT_EQ(scroll.getViewPositionY(), 0);
}

TEST_F(PMScrollableListTest, EveryResizeGoesBackToTheTop)
{
    fill(20);
    scroll.setViewPosition(0, 120);
    scroll.setBounds(0, 0, 150, 190);
    EXPECT_EQ(scroll.getViewPositionY(), 0);
    EXPECT_EQ(list.getHeight(), 480);
}

TEST_F(PMScrollableListTest, APressDuringWhichTheListScrollsTwoPixelsIsNoClick)
{
    fill(20);
    struct Case
    {
        int from, to;
        bool clicks;
    };
    // A shift of one pixel in either direction still counts as a click; from two pixels on it does
    // not.
    for (const auto& c : { Case { 10, 10, true }, Case { 10, 11, true }, Case { 10, 9, true }, Case { 10, 12, false },
                           Case { 10, 8, false }, Case { 10, 60, false } })
    {
        SCOPED_TRACE(juce::String(c.from) + " -> " + juce::String(c.to));
        log.selected.clear();
        list.setSelectedItem(-1);
        scroll.setViewPosition(0, c.from);
        auto& row = *list.getItem(5);
        // Press and release use the same point within the row, so only the view's position reveals
        // the movement.
        press(row, { 20.0f, 12.0f });
        scroll.setViewPosition(0, c.to);
        release(row, { 20.0f, 12.0f });
        EXPECT_EQ(log.selected, c.clicks ? std::vector<int> { 5 } : std::vector<int> {});
        EXPECT_FALSE(row.isPressed());
    }
}

TEST_F(PMScrollableListTest, ScrollBarIsAFlatTrackWithALightThumb)
{
    fill(20);
    auto image = render(scroll);
    // Column 148 lies inside the 4-pixel bar, which covers columns 146 to 149.
    const int barX = 150 - 2;

    // Visible 200 of 480: the thumb covers the top part of the track.
    EXPECT_EQ(argbAt(image, barX, 5), 0xffccccccu);
    EXPECT_EQ(argbAt(image, barX, 150), 0xff4e4e4eu);
    EXPECT_EQ(argbAt(image, barX, 199), 0u) << "the track stops 2 pixels short of the bottom";

    // 480 - 200 = 280 is the end of the range, so the thumb moves to the bottom and the top shows
    // bare track.
    scroll.setViewPosition(0, 280);
    image = render(scroll);
    EXPECT_EQ(argbAt(image, barX, 5), 0xff4e4e4eu);
    EXPECT_EQ(argbAt(image, barX, 190), 0xffccccccu);

    // The 4-pixel gap between the list and the bar shows nothing.
    EXPECT_EQ(argbAt(image, 143, 100), 0u);
}
} // namespace
} // namespace vamel
