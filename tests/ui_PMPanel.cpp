/*
 * Exercises PMPanel, a strip of four buttons whose clicks go to a delegate. The fixture's delegate
 * appends a word per call, so a test can check both which action was reported and in what order.
 * Passing a preset to setCurrentPreset() switches the Save button on or off and leaves the other
 * three enabled. Looks are checked by drawing the expected picture into a blank image and
 * comparing it with the rendered button.
 */
#include "presets/PMPanel.h"

#include "presets/PMResources.h"

#include "support/JucePrinters.h"
#include "support/PMWidgetTesting.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <string>
#include <vector>

namespace vamel
{
namespace
{
using testing::click;
using testing::render;

struct PanelLog : PMPanel::Delegate
{
    void saveAsClicked() override { calls.push_back("saveAs"); }
    void saveClicked() override { calls.push_back("save"); }
    void importClicked() override { calls.push_back("import"); }
    void exportClicked() override { calls.push_back("export"); }
    std::vector<std::string> calls;
};

// Only the two flags vary between tests; the name is a fixed filler.
PresetStore::Preset record(bool isUser, bool valid)
{
    PresetStore::Preset preset;
    preset.isUser = isUser;
    preset.valid = valid;
    preset.displayName = "Name";
    return preset;
}

// What the button shows: the picture stretched into its drawn size, centred.
juce::Image expectedLook(PMSimpleButton& button, const char* picture)
{
    // Starts fully transparent, so areas the picture does not cover must be transparent in the
    // rendered button as well.
    juce::Image image(juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g(image);
    const auto w = button.getDrawnWidth(), h = button.getDrawnHeight();
    // Subtracting half the drawn size from half the button's size centres the picture: one drawn
    // 50 wide in a 60-wide button would start at 30 - 25 = 5. stretchToFit fills that rectangle
    // whatever the picture's proportions.
    g.drawImage(PMResources::getImage(picture),
                { (float) button.getWidth() / 2.0f - w / 2.0f, (float) button.getHeight() / 2.0f - h / 2.0f, w, h },
                juce::RectanglePlacement::stretchToFit);
    return image;
}

class PMPanelTest : public ::testing::Test
{
protected:
    void SetUp() override { panel.setBounds(0, 0, 400, 24); }

    juce::ScopedJuceInitialiser_GUI juce;
    PanelLog log;
    PMPanel panel { &log };
};

TEST_F(PMPanelTest, LaysOutSaveAndSaveAsLeftImportAndExportRight)
{
    // Neighbours are 8 pixels apart: Save ends at 53 and Save As starts at 61. The right-hand pair
    // is placed from the far edge, with Export at 400 - 68 = 332 and Import at 332 - 8 - 60 = 264.
    EXPECT_EQ(panel.getSaveButton().getBounds(), juce::Rectangle<int>(0, 0, 53, 24));
    EXPECT_EQ(panel.getSaveAsButton().getBounds(), juce::Rectangle<int>(61, 0, 72, 24));
    EXPECT_EQ(panel.getImportButton().getBounds(), juce::Rectangle<int>(264, 0, 60, 24));
    EXPECT_EQ(panel.getExportButton().getBounds(), juce::Rectangle<int>(332, 0, 68, 24));

    // At 277 the two groups are also just 8 pixels apart, since Save As ends at 133 and Import
    // starts at 141. Any narrower and that gap shrinks. The buttons take the panel's new height.
    panel.setBounds(0, 0, 277, 30);
    EXPECT_EQ(panel.getExportButton().getBounds(), juce::Rectangle<int>(209, 0, 68, 30));
    EXPECT_EQ(panel.getImportButton().getBounds(), juce::Rectangle<int>(141, 0, 60, 30));
}

TEST_F(PMPanelTest, AddsTheButtonsInOrderAllEnabled)
{
    ASSERT_EQ(panel.getNumChildComponents(), 4);
    // Child order differs from the layout: Save As is added before Save although it stands to its
    // right.
    EXPECT_EQ(panel.getChildComponent(0), &panel.getSaveAsButton());
    EXPECT_EQ(panel.getChildComponent(1), &panel.getSaveButton());
    EXPECT_EQ(panel.getChildComponent(2), &panel.getImportButton());
    EXPECT_EQ(panel.getChildComponent(3), &panel.getExportButton());
    // The static_cast is unchecked and relies on every child being a PMSimpleButton, so a child of
    // another type would break this loop.
    for (auto* child : panel.getChildren())
        EXPECT_TRUE(static_cast<PMSimpleButton*>(child)->enabled);
}

TEST_F(PMPanelTest, SaveIsEnabledOnlyForAValidUserPreset)
{
    struct Case
    {
        bool isUser, valid, enabled;
    };
    // The first case is repeated at the end to prove that Save comes back after being disabled.
    // The same panel is used throughout, so each case also tests a change from the previous state.
    for (const auto& c : { Case { true, true, true }, Case { false, true, false }, Case { true, false, false },
                           Case { false, false, false }, Case { true, true, true } })
    {
        SCOPED_TRACE(juce::String(c.isUser ? "user " : "factory ") + (c.valid ? "valid" : "invalid"));
        panel.setCurrentPreset(record(c.isUser, c.valid));
        EXPECT_EQ(panel.getSaveButton().enabled, c.enabled);
        EXPECT_TRUE(panel.getSaveAsButton().enabled);
        EXPECT_TRUE(panel.getImportButton().enabled);
        EXPECT_TRUE(panel.getExportButton().enabled);

        auto& save = panel.getSaveButton();
        EXPECT_TRUE(testing::sameArgb(
            render(save), expectedLook(save, c.enabled ? "pm_panel_save_default.png" : "pm_panel_save_disabled.png")));
    }
}

TEST_F(PMPanelTest, DisabledSaveIgnoresClicks)
{
    panel.setCurrentPreset(record(false, true));
    click(panel.getSaveButton(), { 10.0f, 10.0f });
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(PMPanelTest, EachButtonReportsItsOwnAction)
{
    // A valid user preset keeps Save enabled; with any other preset its click would be ignored and
    // "save" would be missing from the log.
    panel.setCurrentPreset(record(true, true));
    click(panel.getSaveButton(), { 10.0f, 10.0f });
    click(panel.getSaveAsButton(), { 10.0f, 10.0f });
    click(panel.getImportButton(), { 10.0f, 10.0f });
    click(panel.getExportButton(), { 10.0f, 10.0f });
    EXPECT_EQ(log.calls, (std::vector<std::string> { "save", "saveAs", "import", "export" }));
}

TEST_F(PMPanelTest, ButtonsShowTheirPicturesAtHalfSize)
{
    EXPECT_TRUE(testing::sameArgb(render(panel.getSaveAsButton()),
                                  expectedLook(panel.getSaveAsButton(), "pm_panel_saveas_default.png")));
    EXPECT_TRUE(testing::sameArgb(render(panel.getExportButton()),
                                  expectedLook(panel.getExportButton(), "pm_panel_export_default.png")));

    auto& import = panel.getImportButton();
    // The button is rendered between press and release, while the mouse-down picture is showing.
    // Releasing at x = 500, far outside the 60-pixel button, ends the press without reporting an
    // import.
    testing::press(import, { 5.0f, 5.0f });
    EXPECT_TRUE(testing::sameArgb(render(import), expectedLook(import, "pm_panel_import_mousedown.png")));
    testing::release(import, { 500.0f, 5.0f });
    EXPECT_TRUE(log.calls.empty());
}
} // namespace
} // namespace vamel
