/*
 * Exercises PresetManagerView against a real PresetStore whose files lie in a temporary folder,
 * with a logging delegate in the controller's place. A test that needs extra banks or presets
 * writes them before build(), which creates the store, picks the current preset and constructs the
 * view, in that order. The test then clicks child components or calls the view directly, and
 * compares the store's current preset, the rows and bar shown, the delegate's log and the files on
 * disk. Presets are addressed by zero-based bank and index, so the folders made in SetUp fix the
 * numbers used in the tests.
 */
#include "presets/PresetManagerView.h"

#include "presets/PMResources.h"

#include "support/JucePrinters.h"
#include "support/PMWidgetTesting.h"
#include "support/PresetTestFiles.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vamel
{
namespace
{
using testing::argbAt;
using testing::click;
using testing::render;
using testing::rowNames;
using testing::selectedRows;

// The controller's side, logged; loads succeed for presets the store can read.
struct ViewDelegate : PresetManagerView::Delegate
{
    // The call is logged before its outcome is known, so a failed load also appears in calls. A
    // false loadsSucceed short-circuits and the store is not asked at all.
    bool loadPreset(int bank, int index) override
    {
        calls.push_back("load " + std::to_string(bank) + " " + std::to_string(index));
        return loadsSucceed && store->loadPresetData(bank, index) != nullptr;
    }
    // Each call hands the caller its own copy, so state stays unchanged here and can be compared
    // with what was written to disk or held by the Save As form.
    std::unique_ptr<juce::MemoryBlock> getPresetState() override
    {
        calls.push_back("state");
        return std::make_unique<juce::MemoryBlock>(state);
    }
    void importPreset() override { calls.push_back("import"); }
    void exportPreset() override { calls.push_back("export"); }
    // Only logs: no file is removed and the store is not told, so the row is still there after a
    // confirmed deletion.
    void deletePreset(int bank, int index) override
    {
        calls.push_back("delete " + std::to_string(bank) + " " + std::to_string(index));
    }

    // Not owned. build() sets it before the view is constructed, because loadPreset dereferences
    // it without a check.
    PresetStore* store = nullptr;
    bool loadsSucceed = true;
    // The bytes a save is expected to put behind the preset file's header.
    juce::MemoryBlock state = testing::makePayload({ 0.25f, 0.75f }, 0.125f);
    std::vector<std::string> calls;
};

class PresetManagerViewTest : public ::testing::Test
{
protected:
    // The size that the layout and painting tests take their coordinates from. In the 1024 x 335
    // host it leaves 5 pixels above and below the view.
    static constexpr int viewWidth = 322, viewHeight = 325;

    // Lays out four banks: 0 is Classic with Init, Soft and Warm; 1 is Dark, left empty on purpose
    // for the stepping tests; 2 is Bright with only Glass; 3 is the user bank with Mine and Other.
    // Adding a factory folder in a test pushes the user bank to a higher index.
    void SetUp() override
    {
        host.setBounds(0, 0, 1024, 335);
        host.addAndMakeVisible(editorContent);
        editorContent.setBounds(host.getLocalBounds());

        preset("Factory Presets/01_Classic/01_Init.vamelpreset", 0.1f);
        preset("Factory Presets/01_Classic/02_Soft.vamelpreset", 0.2f);
        preset("Factory Presets/01_Classic/03_Warm.vamelpreset", 0.3f);
        data.makeFolder("Factory Presets/02_Dark");
        preset("Factory Presets/03_Bright/01_Glass.vamelpreset", 0.4f);
        preset("User Presets/Mine.vamelpreset", 0.5f);
        preset("User Presets/Other.vamelpreset", 0.6f);
    }

    // The path is relative to the temporary data folder. Each preset in SetUp gets a different
    // value, so no two of those files carry the same payload.
    void preset(const juce::String& path, float value) { data.writeFile(path, testing::makePresetFile({ value })); }

    // The store and the view, after the test has laid out its folders; current is selected first.
    void build(int currentBank = -1, int currentPreset = 0)
    {
        store = std::make_unique<PresetStore>("vamelpreset", 36, "group.rudmarsen.vamel", "Factory Presets",
                                              "User Presets");
        // The default bank of -1 skips the selection, which leaves the store with its invalid
        // "missing preset" record. Selecting has to come before the view is made, because the
        // constructor already shows the current preset.
        if (currentBank >= 0)
            store->selectByIndex(currentBank, currentPreset);
        delegate.store = store.get();
        // The view receives plain pointers to the store, the host and the delegate, so all three
        // have to outlive it.
        view = std::make_unique<PresetManagerView>(store.get(), &host, &delegate,
                                                   testing::makePMStyle(juce::Colour(0xff6a6a6a)));
        // The bar belongs to the view but is a child of the editor's content, which is why it can
        // be clicked while the manager itself is closed.
        editorContent.addAndMakeVisible(view->getPresetBar());
        view->getPresetBar().setBounds(739, 0, 282, 32);
        // Sets bounds only. The view is right-aligned at x = 1024 - 322 = 702 but gets no parent
        // until it is opened.
        view->setBounds(1024 - viewWidth, 5, viewWidth, viewHeight);
    }

    // Names the file whether or not it exists, so it serves for checks of absence too.
    juce::File userFile(const juce::String& name) const { return data.file("User Presets/" + name + ".vamelpreset"); }

    // Member order matters here. JUCE is initialised before the first component and shut down
    // after the last one, and members are destroyed in reverse, so the view goes before the store,
    // delegate and host it points to.
    juce::ScopedJuceInitialiser_GUI juce;
    testing::TempDataFolder data;
    juce::Component host, editorContent;
    ViewDelegate delegate;
    std::unique_ptr<PresetStore> store;
    std::unique_ptr<PresetManagerView> view;
};

// Checks the raw PNG header as well as the decoded picture. After the 8-byte signature and the
// 4-byte chunk length, the chunk type sits at offset 12, the bit depth at 24 and the colour type
// at 25, where 6 means RGB with alpha and 2 means RGB alone.
TEST_F(PresetManagerViewTest, EmbedsTheElevenFramePicturesAtTwiceTheirDrawnSize)
{
    struct Expected
    {
        const char* name;
        int width, height, colourType;
    };
    const Expected pictures[] = {
        { "pm_caption_category.png", 82, 14, 6 },  { "pm_caption_preset.png", 60, 14, 6 },
        { "pm_frame_top.png", 32, 32, 6 },         { "pm_frame_left.png", 32, 32, 6 },
        { "pm_frame_right.png", 32, 32, 6 },       { "pm_frame_bottom.png", 32, 32, 6 },
        { "pm_frame_top_left.png", 32, 32, 6 },    { "pm_frame_top_right.png", 32, 32, 6 },
        { "pm_frame_bottom_left.png", 32, 32, 6 }, { "pm_frame_bottom_right.png", 32, 32, 6 },
        { "pm_frame_centre.png", 32, 32, 2 },
    };

    for (const auto& expected : pictures)
    {
        SCOPED_TRACE(expected.name);
        int size = 0;
        const auto* bytes = static_cast<const std::uint8_t*>(PMResources::getData(expected.name, size));
        ASSERT_NE(bytes, nullptr);
        // Guards the reads below, the furthest of which is at offset 25.
        ASSERT_GT(size, 26);
        EXPECT_EQ(std::memcmp(bytes + 12, "IHDR", 4), 0);
        EXPECT_EQ(bytes[24], 8) << "bit depth";
        EXPECT_EQ(bytes[25], expected.colourType);

        const auto image = PMResources::getImage(expected.name);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), expected.width);
        EXPECT_EQ(image.getHeight(), expected.height);
    }

    // The centre is the panel's one colour.
    const auto centre = PMResources::getImage("pm_frame_centre.png");
    // Steps of 7 visit 0, 7, 14, 21 and 28 on each axis, so 25 samples stand for the whole
    // picture.
    for (int y = 0; y < 32; y += 7)
        for (int x = 0; x < 32; x += 7)
            EXPECT_EQ(argbAt(centre, x, y), 0xff202020u);
}

// Both lists start at y = 71 and are h - 91 = 234 high, so they end at 305 and leave 20 pixels
// below. The two overlays share one rectangle with a margin of 13 on each side: 322 - 26 = 296
// wide and 325 - 26 = 299 high.
TEST_F(PresetManagerViewTest, LaysOutListsPanelAndOverlaysForA322PixelWideView)
{
    build(0, 0);
    const int h = viewHeight;

    EXPECT_EQ(view->getBankScroll().getBounds(), juce::Rectangle<int>(19, 71, 124, h - 91));
    EXPECT_EQ(view->getPresetScroll().getBounds(), juce::Rectangle<int>(152, 71, 148, h - 91));
    EXPECT_EQ(view->getPanel().getBounds(), juce::Rectangle<int>(23, 20, 277, 24));
    EXPECT_EQ(view->getSaveAs().getBounds(), juce::Rectangle<int>(13, 13, 296, h - 26));
    EXPECT_EQ(view->getDialogue().getBounds(), juce::Rectangle<int>(13, 13, 296, h - 26));

    // The captions' light ink starts at the left edges of their lists.
    const auto image = render(*view);
    // Scans column by column through rows 60 to 66 and returns the first x holding a light pixel.
    // If there is none the result is -1, which lies outside both tolerances below, so a missing
    // caption fails the test.
    auto firstLightColumn = [&image](int from, int to)
    {
        for (int x = from; x < to; ++x)
            for (int y = 60; y < 67; ++y)
                if (image.getPixelAt(x, y).getBrightness() > 0.25f)
                    return x;
        return -1;
    };
    EXPECT_NEAR(firstLightColumn(130, 200), 152, 1) << "PRESET";
    EXPECT_NEAR(firstLightColumn(0, 100), 19, 1) << "CATEGORY";
}

TEST_F(PresetManagerViewTest, ConstructionListsTheBanksAndSelectsTheCurrentPresetInItsBank)
{
    build(0, 1);

    // The numeric prefixes of the factory folders set the order and are stripped from the names.
    // Dark is listed although it holds no presets, and the user bank comes last.
    EXPECT_EQ(rowNames(view->getBankList()),
              (std::vector<juce::String> { "Classic", "Dark", "Bright", "User Presets" }));
    EXPECT_EQ(selectedRows(view->getBankList()), std::vector<int> { 0 });
    EXPECT_EQ(view->getShownBank(), 0);
    EXPECT_EQ(rowNames(view->getPresetList()), (std::vector<juce::String> { "Init", "Soft", "Warm" }));
    EXPECT_EQ(selectedRows(view->getPresetList()), std::vector<int> { 1 });
    for (int i = 0; i < view->getPresetList().getNumItems(); ++i)
        EXPECT_FALSE(view->getPresetList().getItem(i)->isDeletable()) << "factory presets cannot be deleted";

    EXPECT_EQ(view->getPresetBar().getPreset().displayName, "Soft");
    EXPECT_TRUE(view->getPresetBar().getPreset().valid);
    EXPECT_FALSE(view->getPanel().getSaveButton().enabled) << "a factory preset is not overwritten";
    // Construction only displays the current preset; it must not make the plug-in load it again.
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(PresetManagerViewTest, ConstructionWithoutACurrentPresetShowsNoPresetsAndTheMissingName)
{
    build();

    // No bank counts as shown, so the preset list stays empty even though a bank row is selected.
    // The two are separate: the row follows the bank index in the record, while the shown bank is
    // -1.
    EXPECT_EQ(view->getShownBank(), -1);
    EXPECT_EQ(view->getPresetList().getNumItems(), 0);
    EXPECT_EQ(selectedRows(view->getBankList()), std::vector<int> { 0 }) << "the invalid record's bank index";
    EXPECT_EQ(view->getPresetBar().getPreset().displayName, "missing preset");
    EXPECT_FALSE(view->getPresetBar().getLeftButton().enabled);
    EXPECT_FALSE(view->getPresetBar().getRightButton().enabled);
}

TEST_F(PresetManagerViewTest, OpeningPutsTheBackdropOverTheWholeHostAndTheViewAboveIt)
{
    build(0, 0);
    ASSERT_EQ(view->getParentComponent(), nullptr) << "closed until the bar is clicked";

    // The middle of the 282 x 32 bar, away from the arrow buttons at its ends.
    click(view->getPresetBar(), { 141.0f, 16.0f });

    // JUCE paints children in index order, so the last one is in front. The backdrop has to sit
    // between the editor content and the view to dim the one without covering the other.
    ASSERT_EQ(host.getNumChildComponents(), 3);
    EXPECT_EQ(host.getChildComponent(0), &editorContent);
    EXPECT_EQ(host.getChildComponent(1), &view->getBackground());
    EXPECT_EQ(host.getChildComponent(2), view.get());
    EXPECT_EQ(view->getBackground().getBounds(), juce::Rectangle<int>(0, 0, 1024, 335));
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->getBackground().isVisible());

    // Black at alpha 0x99, which is 153 of 255 or 60 percent.
    EXPECT_EQ(argbAt(render(view->getBackground()), 500, 100), 0x99000000u);

    // Pressing the backdrop closes the manager; the bar stays in the editor.
    testing::press(view->getBackground(), { 10.0f, 10.0f });
    EXPECT_EQ(host.getNumChildComponents(), 1);
    EXPECT_EQ(view->getParentComponent(), nullptr);
    EXPECT_EQ(view->getPresetBar().getParentComponent(), &editorContent);
}

// The form holds a copy of the plug-in's state from the moment it opens. Closing the manager has
// to drop that copy and detach the overlays, or the next opening would show a stale form.
TEST_F(PresetManagerViewTest, ClosingWithTheSaveAsFormOpenReleasesItsStateAndHidesBothOverlays)
{
    build(0, 0);
    view->revealPresetManager();
    click(view->getPanel().getSaveAsButton(), { 30.0f, 12.0f });
    ASSERT_EQ(view->getSaveAs().getParentComponent(), view.get());
    ASSERT_NE(view->getSaveAs().getState(), nullptr);

    view->backgroundPlateClicked();

    EXPECT_EQ(view->getSaveAs().getState(), nullptr);
    EXPECT_EQ(view->getSaveAs().getParentComponent(), nullptr);
    EXPECT_EQ(view->getDialogue().getParentComponent(), nullptr);
    EXPECT_EQ(view->getParentComponent(), nullptr);

    // A second opening proves that neither overlay comes back with the view.
    view->revealPresetManager();
    EXPECT_EQ(view->getSaveAs().getParentComponent(), nullptr);
    EXPECT_EQ(view->getDialogue().getParentComponent(), nullptr);
}

TEST_F(PresetManagerViewTest, ClickingABankShowsItsPresetsFromTheTopAndKeepsTheBankListWhereItWas)
{
    // Adds 12 banks of 15 presets behind the three factory banks of SetUp. With the user bank that
    // makes 16 rows, and folder b ends up at index b - 1, so index 12 is folder 13. The numbers
    // make both lists long enough to scroll.
    for (int b = 4; b <= 15; ++b)
        for (int p = 1; p <= 15; ++p)
            preset(juce::String::formatted("Factory Presets/%02d_Bank %02d/%02d_P%02d.vamelpreset", b, b, p, p), 0.5f);
    build(0, 0);
    auto& bankList = view->getBankList();
    ASSERT_EQ(bankList.getNumItems(), 16);

    // The bank already shown: nothing happens.
    click(*bankList.getItem(0));
    EXPECT_EQ(view->getShownBank(), 0);
    EXPECT_EQ(rowNames(view->getPresetList()).size(), 3u);

    // Show bank 10's presets scrolled down, then scroll the bank list and pick bank 12.
    click(*bankList.getItem(10));
    view->getPresetScroll().setViewPosition(0, 120);
    // A viewport limits the position to what its content allows. These assertions make sure that
    // the lists really are scrolled, since otherwise the checks after the click would prove
    // nothing.
    ASSERT_EQ(view->getPresetScroll().getViewPositionY(), 120);
    view->getBankScroll().setViewPosition(0, 100);
    ASSERT_EQ(view->getBankScroll().getViewPositionY(), 100);

    click(*bankList.getItem(12));

    EXPECT_EQ(view->getShownBank(), 12);
    EXPECT_EQ(selectedRows(bankList), std::vector<int> { 12 });
    EXPECT_EQ(view->getBankScroll().getViewPositionY(), 100);
    // The preset list starts again at the top for a new bank, while the bank list stays put so
    // that the clicked row does not jump away under the mouse.
    EXPECT_EQ(view->getPresetScroll().getViewPositionY(), 0);
    EXPECT_EQ(rowNames(view->getPresetList()).front(), "P01");
    EXPECT_TRUE(selectedRows(view->getPresetList()).empty()) << "the current preset is in another bank";
    EXPECT_TRUE(delegate.calls.empty()) << "a bank click loads nothing";
    // Browsing leaves the store alone: the current preset changes only when a preset row is
    // clicked.
    EXPECT_EQ(store->getCurrent().displayName, "Init");
}

TEST_F(PresetManagerViewTest, ShowingTheSameBankAgainKeepsThePresetListsScrollPosition)
{
    // Together with Mine and Other this gives the user bank 22 rows, enough for a scroll position
    // of 100.
    for (int p = 1; p <= 20; ++p)
        preset(juce::String::formatted("User Presets/Extra %02d.vamelpreset", p), 0.5f);
    build(3, 0);
    ASSERT_EQ(view->getShownBank(), 3);

    view->getPresetScroll().setViewPosition(0, 100);
    view->showBank(3);
    EXPECT_EQ(view->getPresetScroll().getViewPositionY(), 100);

    // Going to another bank and back counts as a change of bank, so the position is not remembered
    // per bank.
    view->showBank(0);
    view->showBank(3);
    EXPECT_EQ(view->getPresetScroll().getViewPositionY(), 0);
}

// A row click asks the delegate to load first. Once that succeeds, the store's current preset, the
// bar and the selected row all move to the clicked preset.
TEST_F(PresetManagerViewTest, ClickingAPresetRowLoadsItAndMakesItCurrent)
{
    build(0, 0);

    click(*view->getPresetList().getItem(2));

    EXPECT_EQ(delegate.calls, std::vector<std::string> { "load 0 2" });
    EXPECT_EQ(store->getCurrent().displayName, "Warm");
    EXPECT_TRUE(store->getCurrent().valid);
    EXPECT_EQ(view->getPresetBar().getPreset().displayName, "Warm");
    EXPECT_EQ(selectedRows(view->getPresetList()), std::vector<int> { 2 });

    // The selected row ignores further clicks.
    click(*view->getPresetList().getItem(2));
    EXPECT_EQ(delegate.calls.size(), 1u);
}

TEST_F(PresetManagerViewTest, APresetThatFailsToLoadStaysSelectedWhileStoreAndBarKeepTheFormerPreset)
{
    build(0, 0);
    // Overwritten after build(), so the store has already listed the preset and its row can still
    // be clicked. Reading it then fails, and the delegate returns false.
    data.writeText("Factory Presets/01_Classic/03_Warm.vamelpreset", "no longer a preset");

    click(*view->getPresetList().getItem(2));

    EXPECT_EQ(delegate.calls, std::vector<std::string> { "load 0 2" });
    EXPECT_EQ(store->getCurrent().displayName, "Init");
    EXPECT_EQ(view->getPresetBar().getPreset().displayName, "Init");
    // The row selection is not rolled back after a failed load, so here the list and the bar
    // differ on purpose.
    EXPECT_EQ(selectedRows(view->getPresetList()), std::vector<int> { 2 });
}

TEST_F(PresetManagerViewTest, TheArrowsStepAcrossBanksAndSelectTheNewBankWithBothListsAtTheTop)
{
    build(2, 0); // Glass, the one preset of Bright
    auto& bar = view->getPresetBar();

    // Bright has no further preset, so the step goes to index 0 of the next bank. The view must
    // then show that bank as well, not just select in the list already on screen.
    click(bar.getRightButton(), { 20.0f, 16.0f });

    EXPECT_EQ(delegate.calls, std::vector<std::string> { "load 3 0" });
    EXPECT_EQ(view->getShownBank(), 3);
    EXPECT_EQ(selectedRows(view->getBankList()), std::vector<int> { 3 });
    EXPECT_EQ(rowNames(view->getPresetList()), (std::vector<juce::String> { "Mine", "Other" }));
    EXPECT_EQ(selectedRows(view->getPresetList()), std::vector<int> { 0 });
    EXPECT_EQ(view->getPresetScroll().getViewPositionY(), 0);
    EXPECT_EQ(bar.getPreset().displayName, "Mine");
    EXPECT_TRUE(view->getPanel().getSaveButton().enabled) << "a valid user preset can be overwritten";

    click(bar.getLeftButton(), { 20.0f, 16.0f });
    // Stepping back from index 0 enters the previous bank at its last preset, which for Bright is
    // also index 0.
    EXPECT_EQ(delegate.calls.back(), "load 2 0");
    EXPECT_EQ(view->getShownBank(), 2);
    EXPECT_EQ(bar.getPreset().displayName, "Glass");
}

TEST_F(PresetManagerViewTest, AStepIntoAnEmptyBankLoadsTheCurrentPresetAgainAndNothingMoves)
{
    build(0, 2); // Warm, the last of Classic; Dark after it is empty

    // The step from (0, 2) leads to bank 1, which has no preset to select. The store therefore
    // stays at (0, 2), and the load that follows is for that same preset. Empty banks are not
    // skipped over to reach Glass.
    view->selectNextPreset();
    EXPECT_EQ(delegate.calls, std::vector<std::string> { "load 0 2" });
    EXPECT_EQ(view->getShownBank(), 0);
    EXPECT_EQ(store->getCurrent().presetIndex, 2);

    // Moves the store behind the view's back. The step starts from the store's current preset, not
    // from the bank shown, so the reload is for (2, 0).
    store->selectByIndex(2, 0); // Glass; before it lies the empty Dark
    view->selectPreviousPreset();
    EXPECT_EQ(delegate.calls.back(), "load 2 0");
    EXPECT_EQ(store->getCurrent().displayName, "Glass");
}

TEST_F(PresetManagerViewTest, WithNowhereToStepTheArrowsAreOffAndAStepLoadsNothing)
{
    build(3, 1); // Other, the last preset of the last bank
    EXPECT_FALSE(view->getPresetBar().getRightButton().enabled);

    // The click tests the disabled button and the direct call tests the method's own guard. Both
    // are needed, because the method can also be reached without the button.
    click(view->getPresetBar().getRightButton(), { 20.0f, 16.0f });
    view->selectNextPreset();
    store->selectByIndex(0, 0);
    view->selectPreviousPreset();

    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_EQ(store->getCurrent().displayName, "Init");
    // The bar was built showing Other and now follows the store's move to Init, although no load
    // took place.
    EXPECT_EQ(view->getPresetBar().getPreset().displayName, "Init");
    EXPECT_FALSE(view->getPresetBar().getLeftButton().enabled);
}

TEST_F(PresetManagerViewTest, HasPreviousPresetOnlyForAValidPresetAfterTheVeryFirst)
{
    build();
    struct Case
    {
        int bank, index;
        bool invalidate, expected;
    };
    // The case (2, 0) expects true although the bank before it is empty: the answer depends on the
    // position and on validity, not on whether a step would find a preset. The invalidated case
    // has to stay last, because the check after the loop relies on the current preset still being
    // invalid.
    const Case cases[] = {
        { 0, 0, false, false }, { 0, 1, false, true }, { 2, 0, false, true },
        { 3, 1, false, true },  { 0, 1, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.bank << "," << c.index << (c.invalidate ? " invalid" : ""));
        ASSERT_TRUE(store->selectByIndex(c.bank, c.index));
        if (c.invalidate)
            store->invalidateCurrent();
        EXPECT_EQ(view->hasPreviousPreset(), c.expected);
    }
    EXPECT_FALSE(view->hasNextPreset()) << "an invalid current preset has no next";
}

TEST_F(PresetManagerViewTest, SaveOverwritesTheCurrentUserPresetWithThePlugInsState)
{
    build(3, 0);
    ASSERT_TRUE(view->getPanel().getSaveButton().enabled);

    click(view->getPanel().getSaveButton(), { 20.0f, 12.0f });

    // Saving asks for the state once and does not load the preset again afterwards.
    EXPECT_EQ(delegate.calls, std::vector<std::string> { "state" });
    juce::MemoryBlock written;
    ASSERT_TRUE(userFile("Mine").loadFileAsData(written));
    // The file holds the header followed by the state exactly as the delegate supplied it.
    EXPECT_EQ(written, testing::withHeader(delegate.state, 60));
    EXPECT_EQ(rowNames(view->getPresetList()), (std::vector<juce::String> { "Mine", "Other" }));
}

TEST_F(PresetManagerViewTest, SaveDoesNothingForAFactoryOrUnsavedPreset)
{
    build(0, 0);
    click(view->getPanel().getSaveButton(), { 20.0f, 12.0f });
    // Called directly as well, since the disabled button would otherwise hide whether
    // saveClicked() checks the preset itself.
    view->saveClicked();

    store->selectByIndex(3, 0);
    // The current preset was a valid user preset a moment ago; giving it an unsaved name makes it
    // invalid, and saving must then stop before it asks for the state.
    store->setUnsavedName("Imported.vamelpreset");
    view->saveClicked();

    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_FALSE(userFile("Imported").exists());
    // Saving a factory preset does not quietly make a user copy either.
    EXPECT_FALSE(data.file("User Presets/Init.vamelpreset").exists());
}

// The form is offered the current preset's name but targets bank 3, the user bank, although the
// current preset is in factory bank 0.
TEST_F(PresetManagerViewTest, SaveAsOpensTheFormWithTheCurrentNameAndSavesIntoTheUserBank)
{
    build(0, 1);
    view->revealPresetManager();

    click(view->getPanel().getSaveAsButton(), { 30.0f, 12.0f });

    auto& form = view->getSaveAs();
    ASSERT_EQ(form.getParentComponent(), view.get());
    EXPECT_EQ(view->getChildComponent(view->getNumChildComponents() - 1), &form) << "topmost";
    EXPECT_EQ(form.getNameField().getText(), "Soft");
    EXPECT_EQ(form.getBank(), 3);
    // The state is fetched when the form opens, so what gets saved is the sound at that moment and
    // not at the click on Save.
    ASSERT_NE(form.getState(), nullptr);
    EXPECT_EQ(*form.getState(), delegate.state);

    // Passing false suppresses the text change message, so updateButtons() has to be called by
    // hand before Save can react to the new name.
    form.getNameField().setText("Warm Keys", false);
    form.updateButtons();
    click(form.getSaveButton(), { 20.0f, 12.0f });

    EXPECT_EQ(form.getParentComponent(), nullptr);
    EXPECT_EQ(form.getState(), nullptr);
    juce::MemoryBlock written;
    ASSERT_TRUE(userFile("Warm Keys").loadFileAsData(written));
    EXPECT_EQ(written, testing::withHeader(delegate.state, 60));

    EXPECT_EQ(view->getShownBank(), 3);
    EXPECT_EQ(rowNames(view->getPresetList()), (std::vector<juce::String> { "Mine", "Other", "Warm Keys" }));
    // The new preset sorts behind Mine and Other, lands at index 2 and becomes the current one.
    EXPECT_EQ(selectedRows(view->getPresetList()), std::vector<int> { 2 });
    EXPECT_EQ(view->getPresetBar().getPreset().displayName, "Warm Keys");
    EXPECT_TRUE(view->getPanel().getSaveButton().enabled);
}

TEST_F(PresetManagerViewTest, PresetNameExistsComparesExactlyWithinTheBank)
{
    build(0, 0);
    struct Case
    {
        int bank;
        const char* name;
        bool expected;
    };
    // Case and a trailing space both count as differences, and a name from another bank does not
    // match. Banks 9 and -1 are out of range and have to give false instead of being used as an
    // index.
    const Case cases[] = { { 3, "Mine", true },  { 3, "mine", false }, { 3, "Mine ", false }, { 0, "Soft", true },
                           { 3, "Soft", false }, { 9, "Mine", false }, { -1, "Mine", false } };
    for (const auto& c : cases)
        EXPECT_EQ(view->presetNameExists(c.bank, c.name), c.expected) << c.bank << " " << c.name;
}

TEST_F(PresetManagerViewTest, SaveAsWithANameThatWouldLeaveTheBankWritesNothingAndClosesTheForm)
{
    build(3, 0);
    view->saveAsClicked();
    auto& form = view->getSaveAs();

    // The form's own check comes first: a name with a parent step, a subfolder or a leading tilde
    // keeps Save disabled.
    for (const auto* name : { "../Escape", "sub/Escape", "~Escape" })
    {
        form.getNameField().setText(name, false);
        form.updateButtons();
        EXPECT_FALSE(form.getSaveButton().enabled) << name;
    }

    juce::MemoryBlock state = delegate.state;
    // Bypasses the form to reach the second check, in savePresetAs() itself, which must refuse the
    // name without relying on the button.
    view->savePresetAs(3, "../Escape", &state);

    // Where "../Escape" would end up when resolved from the user folder: one level higher, in the
    // data folder.
    EXPECT_FALSE(data.file("Escape.vamelpreset").exists());
    EXPECT_FALSE(data.file("User Presets/sub").exists());
    EXPECT_EQ(form.getParentComponent(), nullptr);
    EXPECT_EQ(rowNames(view->getPresetList()), (std::vector<juce::String> { "Mine", "Other" }));
    EXPECT_EQ(store->getCurrent().displayName, "Mine");
}

TEST_F(PresetManagerViewTest, TheDeleteButtonOfAUserRowAsksFirstAndConfirmingDeletes)
{
    build(0, 0);
    // Shows the user bank first, because only its rows carry a delete button. The current preset
    // stays Init in bank 0, so a preset need not be current to be deleted.
    click(*view->getBankList().getItem(3));
    auto& row = *view->getPresetList().getItem(1);
    ASSERT_TRUE(row.isDeletable());

    click(row.getDeleteButton(), { 10.0f, 12.0f });

    auto& dialogue = view->getDialogue();
    ASSERT_EQ(dialogue.getParentComponent(), view.get());
    EXPECT_EQ(dialogue.getTitleLabel().getText(), "Delete preset?");
    EXPECT_EQ(dialogue.getMessageLabel().getText(), "Other");
    // The dialogue remembers bank and index from the click, and these are what the confirmation
    // passes on to the delegate.
    EXPECT_EQ(dialogue.getBank(), 3);
    EXPECT_EQ(dialogue.getIndex(), 1);
    EXPECT_TRUE(delegate.calls.empty()) << "nothing before the confirmation";

    click(dialogue.getConfirmButton(), { 10.0f, 12.0f });
    EXPECT_EQ(delegate.calls, std::vector<std::string> { "delete 3 1" });
    EXPECT_EQ(dialogue.getParentComponent(), nullptr);

    // Cancelling deletes nothing; a bank row never asks.
    click(row.getDeleteButton(), { 10.0f, 12.0f });
    click(dialogue.getCancelButton(), { 10.0f, 12.0f });
    view->listItemDeleteClicked(0, 1);
    // Still the one call from the confirmed deletion.
    EXPECT_EQ(delegate.calls.size(), 1u);
    EXPECT_EQ(dialogue.getParentComponent(), nullptr);
}

// The view passes both clicks straight on: it neither fetches the state nor loads a preset by
// itself.
TEST_F(PresetManagerViewTest, ImportAndExportGoToTheDelegate)
{
    build(0, 0);
    click(view->getPanel().getImportButton(), { 20.0f, 12.0f });
    click(view->getPanel().getExportButton(), { 20.0f, 12.0f });
    EXPECT_EQ(delegate.calls, (std::vector<std::string> { "import", "export" }));
}

TEST_F(PresetManagerViewTest, AfterAnImportNoRowIsSelectedAndTheBarShowsTheUnsavedName)
{
    build(3, 0);
    store->setUnsavedName("Imported Sound.vamelpreset");

    // Changing the store does not update the view. This call brings the rows, the bar and the
    // buttons in line with it.
    view->refreshCurrentPreset();

    EXPECT_TRUE(selectedRows(view->getPresetList()).empty());
    // The store drops the file extension for display. The name is shown although the preset is
    // invalid, and that invalidity is what turns off both arrows and Save.
    EXPECT_EQ(view->getPresetBar().getPreset().displayName, "Imported Sound");
    EXPECT_FALSE(view->getPresetBar().getPreset().valid);
    EXPECT_FALSE(view->getPresetBar().getLeftButton().enabled);
    EXPECT_FALSE(view->getPresetBar().getRightButton().enabled);
    EXPECT_FALSE(view->getPanel().getSaveButton().enabled);

    // Showing the bank again keeps the unsaved preset unselected.
    view->showBank(3);
    EXPECT_TRUE(selectedRows(view->getPresetList()).empty());
}

// Samples single pixels at places derived from the layout. The lists end at y = 305, so h - 25 =
// 300 is still inside them and h - 17 = 308 is just below, on the bare panel. Column 147 falls in
// the gap between the bank list, which ends at 143, and the preset list, which starts at 152.
TEST_F(PresetManagerViewTest, PaintsADarkFramedPanelWithHeaderAndListBackgrounds)
{
    build(0, 0);
    const auto image = render(*view);
    const int w = viewWidth, h = viewHeight;

    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0) << "the corner fades out";
    EXPECT_LT(image.getPixelAt(0, h / 2).getAlpha(), 8);
    const auto shadow = image.getPixelAt(9, h / 2);
    EXPECT_GT(shadow.getAlpha(), 40);
    EXPECT_LT(shadow.getAlpha(), 200);
    EXPECT_LT(shadow.getBrightness(), 0.05f);
    // Both samples lie 4 pixels from their edge, so a higher alpha at the bottom can only come
    // from the shadow's offset.
    EXPECT_GT(image.getPixelAt(w / 2, h - 4).getAlpha(), image.getPixelAt(w / 2, 4).getAlpha())
        << "the shadow falls downward";

    EXPECT_EQ(argbAt(image, 14, h / 2), 0xff202020u) << "the panel's edge";
    EXPECT_EQ(argbAt(image, w / 2, h - 17), 0xff202020u) << "the centre piece";
    EXPECT_EQ(argbAt(image, w - 14, h / 2), 0xff202020u);
    EXPECT_EQ(argbAt(image, w / 2, 48), 0xff141414u) << "the header";
    EXPECT_EQ(argbAt(image, 12, 30), 0xff141414u);
    EXPECT_EQ(argbAt(image, 30, h - 25), 0xff2b2b2bu) << "behind the bank list";
    EXPECT_EQ(argbAt(image, 200, h - 25), 0xff2b2b2bu) << "behind the preset list";
    EXPECT_EQ(argbAt(image, 147, h - 25), 0xff202020u) << "between the lists";
}

TEST_F(PresetManagerViewTest, DestroyingTheOpenViewTakesItsComponentsOutOfTheEditor)
{
    build(0, 0);
    view->revealPresetManager();
    ASSERT_EQ(host.getNumChildComponents(), 3);

    view.reset();

    // Only the editor content remains. The host and the content outlive the view here, so any
    // component left behind would be a dangling child.
    EXPECT_EQ(host.getNumChildComponents(), 1);
    EXPECT_EQ(editorContent.getNumChildComponents(), 0) << "the preset bar goes too";
}
} // namespace
} // namespace vamel
