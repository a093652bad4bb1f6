/*
 * Exercises PMModalDialogue inside a plain parent component that also holds a sibling covering its
 * whole area. Calling show() sets the texts, stores the bank and index of the pending action and
 * adds the dialogue to the parent; either button removes it again, and only the confirm button
 * passes the stored values to the delegate. Further tests check hit testing, layout and rendered
 * pixels. Layout needs only setBounds(), so the tests of bounds and fonts never show the dialogue.
 */
#include "presets/PMModalDialogue.h"

#include "presets/PMResources.h"

#include "support/JucePrinters.h"
#include "support/PMWidgetTesting.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <array>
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

struct Confirmation
{
    int result, bank, index;
    bool operator==(const Confirmation& o) const { return result == o.result && bank == o.bank && index == o.index; }
};

// Lets GoogleTest print a failed comparison as, for example, (1, 4, 6), in the order result, bank,
// index.
void PrintTo(const Confirmation& c, std::ostream* os)
{
    *os << "(" << c.result << ", " << c.bank << ", " << c.index << ")";
}

struct DialogueLog : PMModalDialogue::Delegate
{
    void dialogueConfirmed(int result, int bank, int index) override
    {
        confirmations.push_back({ result, bank, index });
    }
    std::vector<Confirmation> confirmations;
};

// Something under the dialogue that must not be reached while it is shown.
struct Counter : juce::Component
{
    void mouseDown(const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};

class PMModalDialogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.setBounds(0, 0, 326, 226);
        parent.setVisible(true);
        parent.addAndMakeVisible(beneath);
        beneath.setBounds(0, 0, 326, 226);
        // Leaves a 13-pixel margin of the parent uncovered on every side, where clicks can still
        // reach the sibling.
        dialogue.setBounds(13, 13, 300, 200);
    }

    // Destroyed last, after the components below it. The parent and the log are declared before
    // the dialogue because it receives their addresses and must not outlive them.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Component parent;
    Counter beneath;
    DialogueLog log;
    PMModalDialogue dialogue { &parent, &log };
};

TEST_F(PMModalDialogueTest, IsNotShownUntilAsked)
{
    EXPECT_EQ(dialogue.getParentComponent(), nullptr);
    // The one child is the sibling added in SetUp; constructing the dialogue with a parent does
    // not attach it.
    EXPECT_EQ(parent.getNumChildComponents(), 1);
}

TEST_F(PMModalDialogueTest, ShowSetsTheTextsAndBecomesTheTopmostChild)
{
    dialogue.show("Delete preset?", "Night", 4, 2);
    EXPECT_EQ(dialogue.getParentComponent(), &parent);
    EXPECT_EQ(parent.getChildComponent(parent.getNumChildComponents() - 1), &dialogue);
    EXPECT_TRUE(dialogue.isVisible());
    EXPECT_EQ(dialogue.getTitleLabel().getText(), "Delete preset?");
    EXPECT_EQ(dialogue.getMessageLabel().getText(), "Night");

    // Showing it again while it is open replaces the texts and the index but does not add a second
    // child: the count stays at two, the sibling and the dialogue.
    dialogue.show("Delete preset?", "Stage 73", 4, 5);
    EXPECT_EQ(parent.getNumChildComponents(), 2);
    EXPECT_EQ(dialogue.getMessageLabel().getText(), "Stage 73");
    EXPECT_EQ(dialogue.getIndex(), 5);
}

TEST_F(PMModalDialogueTest, ConfirmReportsTheLatestActionOnceAndCloses)
{
    dialogue.show("Delete preset?", "Night", 4, 2);
    dialogue.show("Delete preset?", "Glass", 4, 6);
    click(dialogue.getConfirmButton(), { 10.0f, 10.0f });

    // Result 1 stands for the confirm button, and index 6 comes from the second show(). The
    // replaced action with index 2 is dropped, not queued.
    EXPECT_EQ(log.confirmations, (std::vector<Confirmation> { { 1, 4, 6 } }));
    EXPECT_EQ(dialogue.getParentComponent(), nullptr);
}

TEST_F(PMModalDialogueTest, CancelOnlyCloses)
{
    dialogue.show("Delete preset?", "Night", 4, 2);
    click(dialogue.getCancelButton(), { 10.0f, 10.0f });
    EXPECT_TRUE(log.confirmations.empty());
    EXPECT_EQ(dialogue.getParentComponent(), nullptr);
}

TEST_F(PMModalDialogueTest, APressReleasedOutsideAButtonDoesNothing)
{
    dialogue.show("Delete preset?", "Night", 4, 2);
    for (auto* button : { &dialogue.getConfirmButton(), &dialogue.getCancelButton() })
    {
        press(*button, { 10.0f, 10.0f });
        // The buttons are 48 pixels wide, so x = 60 is outside while y = 10 is still within their
        // height.
        release(*button, { 60.0f, 10.0f });
    }
    EXPECT_TRUE(log.confirmations.empty());
    EXPECT_EQ(dialogue.getParentComponent(), &parent);
}

TEST_F(PMModalDialogueTest, TheDimmedAreaTakesClicksAwayFromWhatLiesBeneath)
{
    dialogue.show("Delete preset?", "Night", 4, 2);
    // Points are in the parent's coordinates; subtract 13 for the dialogue's own. So (20, 20)
    // becomes (7, 7) and (300, 200) becomes (287, 187), both in the dimmed area, while (160, 100)
    // becomes (147, 87), inside the box. A hit on a child of the dialogue counts too.
    for (const auto& at : { juce::Point<int> { 20, 20 }, { 160, 100 }, { 300, 200 } })
    {
        auto* hit = parent.getComponentAt(at);
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(hit == &dialogue || dialogue.isParentOf(hit)) << at.toString();
    }
    EXPECT_EQ(parent.getComponentAt(5, 5), &beneath) << "outside the dialogue's bounds";
}

TEST_F(PMModalDialogueTest, LaysOutTheBoxCentred)
{
    // A 300 x 200 dialogue: the box at (25, 40, 250, 120).
    EXPECT_EQ(dialogue.getConfirmButton().getBounds(), juce::Rectangle<int>(217, 126, 48, 24));
    // The confirm button ends at 217 + 48 = 265 and 126 + 24 = 150, ten pixels inside the box's
    // right and bottom edges at 275 and 160. The cancel button ends at 207, ten pixels before it.
    EXPECT_EQ(dialogue.getCancelButton().getBounds(), juce::Rectangle<int>(159, 126, 48, 24));
    EXPECT_EQ(dialogue.getTitleLabel().getBounds(), juce::Rectangle<int>(30, 50, 240, 20));
    EXPECT_EQ(dialogue.getMessageLabel().getBounds(), juce::Rectangle<int>(30, 85, 240, 15));

    // An odd size puts the box at (301 - 250) / 2 = 25.5 and (201 - 120) / 2 = 40.5. The button
    // then falls at 217.5 and 126.5; rounding up would move it to (218, 127).
    dialogue.setBounds(0, 0, 301, 201);
    EXPECT_EQ(dialogue.getConfirmButton().getBounds().getPosition(), juce::Point<int>(217, 126))
        << "x0 = 25.5 truncates";
}

TEST_F(PMModalDialogueTest, PaintsTheDimLayerAndTheBox)
{
    dialogue.show("Delete preset?", "Night", 4, 2);
    const auto image = render(dialogue);
    // The probes lie within two pixels of the box's edges, at x = 25 and 275 and y = 40 and 160,
    // so a box that is slightly misplaced or missized fails. The dim layer is translucent black,
    // the box opaque.
    EXPECT_EQ(argbAt(image, 5, 5), 0xaa000000u);
    EXPECT_EQ(argbAt(image, 24, 100), 0xaa000000u);
    EXPECT_EQ(argbAt(image, 26, 100), 0xff333333u);
    EXPECT_EQ(argbAt(image, 150, 41), 0xff333333u);
    EXPECT_EQ(argbAt(image, 150, 38), 0xaa000000u);
    EXPECT_EQ(argbAt(image, 150, 161), 0xaa000000u);
    EXPECT_EQ(argbAt(image, 276, 100), 0xaa000000u);

    // Both texts are drawn in light ink, centred on the box.
    const auto lightColumns = [&](juce::Rectangle<int> area)
    {
        // The box is opaque, so its own pixels would count as ink. Only pixels brighter than 0.6
        // are copied to a transparent image; the box colour 0x33 has a brightness of 0.2 and drops
        // out.
        juce::Image light(juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt(x, y).getBrightness() > 0.6f)
                    light.setPixelAt(x, y, juce::Colours::white);
        return testing::inkColumns(light, area);
    };
    // Both areas span the dialogue's full 300 pixels, so centred text has its middle near column
    // 150.
    const auto title = lightColumns({ 0, 50, 300, 20 });
    const auto message = lightColumns({ 0, 85, 300, 15 });
    ASSERT_GT(title.getLength(), 60);
    ASSERT_GT(message.getLength(), 15);
    EXPECT_LT(message.getLength(), title.getLength());
    EXPECT_NEAR((title.getStart() + title.getEnd()) / 2.0, 150.0, 3.0);
    EXPECT_NEAR((message.getStart() + message.getEnd()) / 2.0, 150.0, 3.0);
}

TEST_F(PMModalDialogueTest, LabelsUseOverpassRegularAtTwentyTwoAndSixteenCentred)
{
    EXPECT_EQ(dialogue.getTitleLabel().getFont().getHeight(), 22.0f);
    EXPECT_EQ(dialogue.getMessageLabel().getFont().getHeight(), 16.0f);
    EXPECT_EQ(dialogue.getTitleLabel().getFont().getTypefaceName(), "Overpass");
    EXPECT_EQ(dialogue.getMessageLabel().getFont().getTypefaceStyle(), "Regular");
    EXPECT_EQ(dialogue.getTitleLabel().getJustificationType(), juce::Justification(juce::Justification::centred));
    EXPECT_EQ(dialogue.getMessageLabel().getJustificationType(), juce::Justification(juce::Justification::centred));
}

TEST_F(PMModalDialogueTest, ButtonsShowTheDeleteAndCancelPlates)
{
    auto& confirm = dialogue.getConfirmButton();
    auto& cancel = dialogue.getCancelButton();
    EXPECT_EQ(confirm.getDrawnWidth(), 48.0f);
    EXPECT_EQ(cancel.getDrawnHeight(), 24.0f);

    // The plates are green and red at their centres.
    const auto green = render(confirm).getPixelAt(4, 12);
    const auto red = render(cancel).getPixelAt(4, 12);
    // Requires one channel to lead by more than 40 instead of matching an exact colour, so the
    // shade of the plates may vary.
    EXPECT_GT(green.getGreen(), green.getRed() + 40);
    EXPECT_GT(red.getRed(), red.getGreen() + 40);
}
} // namespace
} // namespace vamel
