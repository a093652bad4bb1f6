/*
 * Exercises PMList through its public methods and simulated mouse events. The fixture fills a list
 * with three rows, the second of them selected, and hands it a delegate that records its calls.
 * Tests click rows or delete buttons and compare the recorded events with the rows' own selected
 * flags, or render the list to an image and probe its pixels. The empty list is tested without the
 * fixture, because its font height depends on whether it has held rows before.
 */
#include "presets/PMList.h"

#include "presets/PMResources.h"

#include "support/JucePrinters.h"
#include "support/PMWidgetTesting.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <functional>
#include <string>
#include <vector>

namespace vamel
{
namespace
{
using testing::argbAt;
using testing::click;
using testing::press;
using testing::release;
using testing::render;

struct Event
{
    std::string kind;
    int listId, index;
    bool operator==(const Event& other) const
    {
        return kind == other.kind && listId == other.listId && index == other.index;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Event's namespace. A
// failed comparison then prints, for example, selected(7, 12) instead of raw bytes.
void PrintTo(const Event& e, std::ostream* os)
{
    *os << e.kind << "(" << e.listId << ", " << e.index << ")";
}

struct ListLog : PMList::Delegate
{
    void listItemSelected(int listId, int index) override
    {
        // Recorded before the hook runs, so the event is kept even when the hook empties the list.
        events.push_back({ "selected", listId, index });
        // Calling an empty std::function throws, and tests that need no hook leave it unset.
        if (onSelected)
            onSelected(index);
    }
    void listItemDeleteClicked(int listId, int index) override { events.push_back({ "delete", listId, index }); }

    std::vector<Event> events;
    std::function<void(int)> onSelected;
};

class PMListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The two flags are deletable, then selected: only Alpha lacks a delete button and only
        // Beta starts selected. The bounds come last, so the change from an empty size makes JUCE
        // call resized() with the rows already present.
        list.addItem("Alpha", 10, false, false);
        list.addItem("Beta", 11, true, true);
        list.addItem("Gamma", 12, true, false);
        list.setBounds(0, 0, 150, 100);
    }

    // Dereferences without a check, so position must be below getNumItems().
    PMList::Item& row(int position) { return *list.getItem(position); }

    std::vector<int> selectedIndices()
    {
        // Collects the rows' index values, not their positions, in list order. Rows sharing an
        // index each add an entry, as in { 12, 12 }.
        std::vector<int> result;
        for (int i = 0; i < list.getNumItems(); ++i)
            if (row(i).isSelected())
                result.push_back(row(i).getIndex());
        return result;
    }

    // Members are destroyed in reverse order, so JUCE outlives the list, and so does the log whose
    // address the list was given.
    juce::ScopedJuceInitialiser_GUI juce;
    ListLog log;
    PMList list { &log, 7 };
};

TEST_F(PMListTest, RowsKeepTheirValuesAndAreLaidOutTwentyFourPixelsApart)
{
    ASSERT_EQ(list.getNumItems(), 3);
    EXPECT_EQ(row(1).getName(), "Beta");
    EXPECT_EQ(row(1).getIndex(), 11);
    EXPECT_TRUE(row(1).isDeletable());
    EXPECT_TRUE(row(1).isSelected());

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(row(i).getBounds(), juce::Rectangle<int>(0, i * 24, 150, 24));

    // Rows are stacked in the order they came, the newest on top.
    EXPECT_EQ(list.getIndexOfChildComponent(&row(2)), 2);
}

TEST_F(PMListTest, ClickingAnotherRowSelectsItBeforeReporting)
{
    std::vector<int> selectedWhenReported;
    // The snapshot is taken inside the callback: had the list reported before moving the
    // selection, it would hold 11 instead of 12.
    log.onSelected = [&](int) { selectedWhenReported = selectedIndices(); };

    click(row(2), { 30.0f, 10.0f });

    EXPECT_EQ(log.events, (std::vector<Event> { { "selected", 7, 12 } }));
    EXPECT_EQ(selectedWhenReported, (std::vector<int> { 12 }));
    EXPECT_EQ(selectedIndices(), (std::vector<int> { 12 }));
    EXPECT_FALSE(row(2).isPressed());
}

TEST_F(PMListTest, ClickingTheSelectedRowDoesNothing)
{
    click(row(1), { 30.0f, 10.0f });
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(selectedIndices(), (std::vector<int> { 11 }));
}

TEST_F(PMListTest, AReleaseOutsideTheRowReportsNothingAndEndsThePress)
{
    // One point past each edge of a 150 x 24 row: right, bottom, top, left. The far edges are
    // exclusive, so x = 150 and y = 24 already count as outside.
    for (const auto& at : { juce::Point<float> { 150.0f, 10.0f }, { 30.0f, 24.0f }, { 30.0f, -1.0f }, { -1.0f, 5.0f } })
    {
        SCOPED_TRACE(at.toString());
        press(row(0), { 30.0f, 10.0f });
        EXPECT_TRUE(row(0).isPressed());
        release(row(0), at);
        EXPECT_FALSE(row(0).isPressed());
    }
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(selectedIndices(), (std::vector<int> { 11 }));
}

TEST_F(PMListTest, DeleteButtonReportsTheRowWithoutChangingTheSelection)
{
    auto& button = row(2).getDeleteButton();
    row(2).setBounds(0, 48, 150, 24);
    EXPECT_EQ(button.getBounds(), juce::Rectangle<int>(130, 0, 20, 24));
    EXPECT_EQ(button.getDrawnWidth(), 18.0f);

    click(button, { 10.0f, 12.0f });
    EXPECT_EQ(log.events, (std::vector<Event> { { "delete", 7, 12 } }));
    EXPECT_EQ(selectedIndices(), (std::vector<int> { 11 }));

    // A row without the button has no hit area there: a press there is the row's own.
    EXPECT_FALSE(row(0).getDeleteButton().isVisible());
    EXPECT_EQ(row(0).getComponentAt(140, 12), &row(0));
    EXPECT_EQ(row(2).getComponentAt(140, 12), &button);
}

TEST_F(PMListTest, DeleteButtonDrawsTheBinCentredInItsStrip)
{
    auto& button = row(2).getDeleteButton();
    const auto image = render(button);
    const auto ink = testing::inkColumns(image, image.getBounds());
    ASSERT_FALSE(ink.isEmpty());
    // An 18-pixel drawing centred in the 20-pixel strip leaves (20 - 18) / 2 = 1 pixel on each
    // side, so ink may span columns 1 to 19.
    EXPECT_GE(ink.getStart(), 1);
    EXPECT_LE(ink.getEnd(), 19);
    EXPECT_GT(testing::countMatching(image, [](juce::Colour c) { return c.getAlpha() > 0; }), 20);
}

TEST_F(PMListTest, SetSelectedItemSelectsEveryRowWithTheIndexAndNoOther)
{
    list.addItem("Gamma again", 12, false, false);

    list.setSelectedItem(12);
    EXPECT_EQ(selectedIndices(), (std::vector<int> { 12, 12 }));

    // No row has index -1, so this clears the selection. Neither call reaches the delegate: only
    // clicks are reported.
    list.setSelectedItem(-1);
    EXPECT_TRUE(selectedIndices().empty());
    EXPECT_TRUE(log.events.empty());
}

TEST_F(PMListTest, SelectedRowIsHighlightedAndNamesAreWhite)
{
    const auto image = render(list);
    // y = 26 is two pixels into Beta's row, which starts at 24.
    EXPECT_EQ(argbAt(image, 140, 24 + 2), 0xff555555u);
    EXPECT_EQ(argbAt(image, 140, 2), 0u) << "an unselected row paints nothing behind its name";

    // Antialiased glyph edges are partly transparent, so the most opaque pixel is the one that
    // shows the true text colour. Alpha's row has no background to interfere.
    const auto ink = testing::mostOpaquePixel(image, { 0, 0, 100, 24 });
    EXPECT_EQ(ink.getARGB(), 0xffffffffu);
    const auto nameInk = testing::inkColumns(image, { 0, 0, 100, 24 });
    EXPECT_GE(nameInk.getStart(), 5);
    EXPECT_LE(nameInk.getStart(), 7);
}

TEST_F(PMListTest, RowsShareTheListsFontAtHeightThirteen)
{
    EXPECT_EQ(list.getFont().getHeight(), 13.0f);
    EXPECT_EQ(row(0).getFont().getHeight(), 13.0f);
    EXPECT_EQ(list.getFont().getTypefaceName(), "Overpass");
    EXPECT_EQ(list.getFont().getTypefaceStyle(), "SemiBold");
}

TEST_F(PMListTest, ClearItemsRemovesEveryRow)
{
    // A SafePointer turns null when its component is destroyed, which proves the rows are deleted
    // and not merely detached.
    juce::Component::SafePointer<PMList::Item> first(&row(0));
    list.clearItems();
    EXPECT_EQ(list.getNumItems(), 0);
    EXPECT_EQ(list.getNumChildComponents(), 0);
    EXPECT_EQ(first.getComponent(), nullptr);
}

TEST_F(PMListTest, ARowSurvivesItsListBeingRefilledDuringTheClick)
{
    // The list is emptied while the clicked row's mouse handling is still on the stack. Afterwards
    // the test fetches row(0) afresh and leaves target alone.
    log.onSelected = [&](int)
    {
        list.clearItems();
        list.addItem("New", 1, false, false);
    };
    auto& target = row(0);
    click(target, { 30.0f, 10.0f });
    EXPECT_EQ(log.events.size(), 1u);
    ASSERT_EQ(list.getNumItems(), 1);
    EXPECT_EQ(row(0).getName(), "New");
}

TEST(PMListEmptyTest, ShowsEmptyInDarkGreyAtFourteenThenThirteen)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ListLog log;
    PMList list(&log, 0);
    list.setBounds(0, 0, 200, 100);

    EXPECT_EQ(list.getFont().getHeight(), 14.0f);
    auto image = render(list);
    const auto ink = testing::mostOpaquePixel(image, image.getBounds());
    EXPECT_EQ(ink.getARGB(), 0xff202020u);
    const auto columns = testing::inkColumns(image, image.getBounds());
    EXPECT_NEAR((columns.getStart() + columns.getEnd()) / 2.0, 100.0, 2.0);
    // Kept to compare with the same text at height 13, which must come out narrower.
    const int wideInk = columns.getLength();

    list.addItem("Row", 0, false, false);
    list.resized();
    image = render(list);
    EXPECT_EQ(testing::countMatching(image, [](juce::Colour c) { return c.getARGB() == 0xff202020u; }), 0);

    list.clearItems();
    EXPECT_EQ(list.getFont().getHeight(), 13.0f);
    image = render(list);
    EXPECT_EQ(testing::mostOpaquePixel(image, image.getBounds()).getARGB(), 0xff202020u);
    EXPECT_LT(testing::inkColumns(image, image.getBounds()).getLength(), wideInk);
}
} // namespace
} // namespace vamel
