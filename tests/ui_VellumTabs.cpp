/*
 * Drives a tab bar whose buttons each belong to a page inside a separate page area. Selecting a
 * tab, by call or by click, shows its page, hides the others and lays out the page area's parent;
 * hiding the bar instead shows all pages together. The setup adds three tabs and then clears the
 * parent's layout count, so the tests see the effect of their own calls.
 */
#include "ui/framework/VellumTabs.h"

#include "support/ComponentTesting.h"
#include "support/JucePrinters.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <array>
#include <memory>

namespace vamel
{
namespace
{
using testing::mouseEventAt;

// Stands in for the page area's parent and records how often it is laid out.
struct CountingParent : juce::Component
{
    void resized() override { ++layouts; }
    int layouts = 0;
};

// A click: press and release at the same point of the component.
void click(juce::Component& component, juce::Point<float> position)
{
    const auto event = mouseEventAt(component, position);
    component.mouseDown(event);
    component.mouseUp(event);
}

class VellumTabsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.setBounds(0, 0, 400, 300);
        parent.addAndMakeVisible(pageArea);
        pageArea.setBounds(10, 40, 300, 200);
        // Added without being made visible, so a page that shows later was shown by the tab bar.
        for (auto& page : pages)
            pageArea.addChildComponent(page);

        tabs.setPageArea(&pageArea);
        ASSERT_TRUE(tabs.addTab(&pages[0], "One", 60.0f, 20.0f));
        ASSERT_TRUE(tabs.addTab(&pages[1], "Two", 80.0f, 20.0f));
        ASSERT_TRUE(tabs.addTab(&pages[2], "Three", 40.0f, 20.0f));
        // setBounds above already caused a layout; the reset leaves later counts to the test.
        parent.layouts = 0;
    }

    VellumTabs::TabButton& button(int index) { return *tabs.getTab(index).button; }

    // Checks the other pages as well: one that stays visible beside the selected page fails.
    bool onlyPageVisible(int index) const
    {
        for (int i = 0; i < 3; ++i)
            if (pages[static_cast<size_t>(i)].isVisible() != (i == index))
                return false;
        return true;
    }

    // JUCE comes first and the bar last, so the bar is destroyed before the pages it refers to,
    // and JUCE shuts down after them all.
    juce::ScopedJuceInitialiser_GUI juce;
    CountingParent parent;
    juce::Component pageArea;
    std::array<juce::Component, 3> pages;
    VellumTabs tabs;
};

TEST(VellumTabsEmptyTest, NewBarHasNoTabAndAnEmptyLayout)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VellumTabs tabs;
    EXPECT_EQ(tabs.getNumTabs(), 0);
    EXPECT_EQ(tabs.getSelectedTab(), 0);
    EXPECT_EQ(tabs.getPageArea(), nullptr);
    EXPECT_FALSE(tabs.isVisible());

    tabs.layoutTabButtons(16.0f, 6.0f);
    EXPECT_EQ(tabs.getBounds(), juce::Rectangle<int>(16, 6, 0, 0));
    // Must cope with having neither a page area nor a tab.
    tabs.resized();
}

TEST_F(VellumTabsTest, ButtonsAreLaidOutWithFivePixelGaps)
{
    // Positions add up as 60 + 5 = 65 and 65 + 80 + 5 = 150. The bar ends at 150 + 40 = 190 with
    // no gap after the last button. Buttons are placed relative to the bar, which itself sits at
    // the given point.
    tabs.layoutTabButtons(16.0f, 6.0f);
    EXPECT_EQ(button(0).getBounds(), juce::Rectangle<int>(0, 0, 60, 20));
    EXPECT_EQ(button(1).getBounds(), juce::Rectangle<int>(65, 0, 80, 20));
    EXPECT_EQ(button(2).getBounds(), juce::Rectangle<int>(150, 0, 40, 20));
    EXPECT_EQ(tabs.getBounds(), juce::Rectangle<int>(16, 6, 190, 20));
}

TEST_F(VellumTabsTest, SelectingATabShowsOnlyItsPageAndLaysOutThePageAreasParent)
{
    tabs.selectTab(1);

    EXPECT_EQ(tabs.getSelectedTab(), 1);
    EXPECT_TRUE(onlyPageVisible(1));
    EXPECT_FALSE(button(0).isSelected());
    EXPECT_TRUE(button(1).isSelected());
    EXPECT_FALSE(button(2).isSelected());
    // One selection causes exactly one layout.
    EXPECT_EQ(parent.layouts, 1);
}

TEST_F(VellumTabsTest, HiddenBarShowsEveryPage)
{
    tabs.setVisible(true);
    tabs.selectTab(2);

    tabs.setTabBarHidden(true);
    EXPECT_FALSE(tabs.isVisible());
    for (auto& page : pages)
        EXPECT_TRUE(page.isVisible());

    // Selecting while hidden still shows only the selected page, until the bar is hidden again.
    tabs.selectTab(0);
    EXPECT_TRUE(onlyPageVisible(0));
    tabs.setTabBarHidden(true);
    for (auto& page : pages)
        EXPECT_TRUE(page.isVisible());

    // The selection made while hidden is kept and applied when the bar returns.
    tabs.setTabBarHidden(false);
    EXPECT_TRUE(tabs.isVisible());
    EXPECT_TRUE(onlyPageVisible(0));
}

TEST_F(VellumTabsTest, PagesTakeThePageAreasSize)
{
    tabs.resized();
    // Positions are relative to the page area, so they start at (0, 0) and not at (10, 40).
    for (auto& page : pages)
        EXPECT_EQ(page.getBounds(), juce::Rectangle<int>(0, 0, 300, 200));
}

TEST_F(VellumTabsTest, ClickOnATabButtonSelectsIt)
{
    tabs.layoutTabButtons(16.0f, 6.0f);
    click(button(2), { 5.0f, 5.0f });
    EXPECT_EQ(tabs.getSelectedTab(), 2);
    EXPECT_TRUE(onlyPageVisible(2));

    // Released outside the button: no selection.
    button(1).mouseUp(mouseEventAt(button(1), { 200.0f, 5.0f }));
    EXPECT_EQ(tabs.getSelectedTab(), 2);

    // A disabled bar ignores clicks.
    tabs.setEnabled(false);
    click(button(0), { 5.0f, 5.0f });
    EXPECT_EQ(tabs.getSelectedTab(), 2);
}

TEST_F(VellumTabsTest, EleventhTabAndMissingPagesAreRefused)
{
    std::array<juce::Component, 8> more;
    EXPECT_FALSE(tabs.addTab(nullptr, "none", 10.0f, 10.0f));

    // Three tabs from the setup plus seven reach the limit of ten.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_TRUE(tabs.addTab(&more[i], "more", 10.0f, 10.0f));

    EXPECT_EQ(tabs.getNumTabs(), VellumTabs::maxTabs);
    EXPECT_FALSE(tabs.addTab(&more[7], "eleventh", 10.0f, 10.0f));
    EXPECT_EQ(tabs.getNumTabs(), VellumTabs::maxTabs);
    // A refused tab must not leave a button behind in the bar.
    EXPECT_EQ(tabs.getNumChildComponents(), VellumTabs::maxTabs);

    // Index 9 is the tenth tab; after the three set up earlier it belongs to more[6].
    tabs.selectTab(9);
    EXPECT_TRUE(more[6].isVisible());
    EXPECT_FALSE(more[7].isVisible());
}

TEST_F(VellumTabsTest, SelectedButtonLooksDifferent)
{
    tabs.layoutTabButtons(0.0f, 0.0f);

    const auto paintButton = [this]
    {
        // Starts fully transparent and matches the button's 60 x 20 size, so alpha 0 at a point
        // means the button painted nothing there.
        juce::Image image(juce::Image::ARGB, 60, 20, true);
        juce::Graphics g(image);
        button(0).paintEntireComponent(g, true);
        return image;
    };

    tabs.selectTab(1);
    const auto unselected = paintButton();
    tabs.selectTab(0);
    const auto selected = paintButton();

    // The selected tab is filled; the unselected one only outlined.
    EXPECT_EQ(unselected.getPixelAt(4, 10).getAlpha(), 0);
    EXPECT_EQ(selected.getPixelAt(4, 10).getARGB(), 0xff4a4a4au);
}
} // namespace
} // namespace vamel
