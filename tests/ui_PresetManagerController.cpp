/*
 * Drives a preset controller between a store of preset files, its view and a plug-in's state. Each
 * fixture test starts from a data folder with factory and user presets, INIT selected and the view
 * refreshed, then clicks widgets or calls the controller directly. A load ends in the fake editor,
 * which logs the payload and marks a change message as pending; the test delivers that message
 * itself, as it would arrive later in the plug-in. File dialogs are faked in the same way: a
 * request waits until the test answers or cancels it, so state can change or the controller can go
 * away in between.
 */
#include "presets/PresetManagerController.h"

#include "support/FakeFileDialogs.h"
#include "support/JucePrinters.h"
#include "support/PMWidgetTesting.h"
#include "support/PresetTestFiles.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vamel
{
namespace
{
using platform::FileDialogs;
using testing::click;
using testing::rowNames;
using testing::selectedRows;

// The editor's side: a plug-in state of nine values and two reserved words, applied as the
// processor's loadState applies a preset (the values it covers, then a change message that
// the editor answers later with the controller's refresh).
struct FakeEditor : PresetManagerController::PresetDataProvider
{
    FakeEditor() { host.setBounds(0, 0, 1024, 335); }

    // Hands out a copy that the caller owns, so a later change to state does not reach a snapshot
    // already taken.
    std::unique_ptr<juce::MemoryBlock> getPresetState() override { return std::make_unique<juce::MemoryBlock>(state); }

    void setPresetState(const void* data, int size) override
    {
        // The whole payload is logged, including bytes that the next step does not apply.
        received.emplace_back(data, (size_t) size);
        // Nine 4-byte floats make 36 bytes. From a 44-byte payload the last 8 are not applied, so
        // the editor keeps its own reserved words; a shorter payload leaves the values past its
        // end unchanged.
        state.copyFrom(data, 0, (size_t) juce::jmin(size, 36));
        // Only a flag is set here. Refreshing at once would hide whether the view is right before
        // the message arrives.
        changeMessagePending = true;
    }

    juce::Component* getHostComponent() override { return &host; }
    juce::Component* getEditorComponent() override { return &host; }

    // What the editor does when the processor's change message arrives.
    void deliverChangeMessage(PresetManagerController& controller)
    {
        if (changeMessagePending)
            controller.refresh();
        // One message gives one refresh; a further call with nothing pending does nothing.
        changeMessagePending = false;
    }

    juce::Component host;
    juce::MemoryBlock state = testing::makePayload({ 0.11f, 0.22f, 0.33f }, 0.44f);
    std::vector<juce::MemoryBlock> received;
    bool changeMessagePending = false;
};

// Strips the 16-byte header, so a 60-byte preset file yields the 44 bytes a load should deliver.
// An unreadable file gives an empty block.
juce::MemoryBlock payloadOf(const juce::File& presetFile)
{
    juce::MemoryBlock bytes;
    presetFile.loadFileAsData(bytes);
    bytes.removeSection(0, 16);
    return bytes;
}

class PresetManagerControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so missing factory presets
        // show up as this message and not as many unrelated failures.
        ASSERT_TRUE(data.installBuiltFactoryPresets()) << "build the factory presets first";
        // Written before the store is made, so the user bank holds Mine and Other from the start.
        data.writeFile("User Presets/Mine.vamelpreset", testing::makePresetFile({ 0.9f }));
        data.writeFile("User Presets/Other.vamelpreset", testing::makePresetFile({ 0.8f }));
        // Lies outside both bank folders, so files placed here do not become rows of a bank.
        data.makeFolder("Picked");

        // As the processor makes and starts its store.
        store = std::make_unique<PresetStore>("vamelpreset", 36, "group.rudmarsen.vamel", "Factory Presets",
                                              "User Presets");
        // The selection must be made before the refresh at the end of the setup, which shows
        // whatever preset the store has as current.
        ASSERT_TRUE(store->selectByName("Factory Presets", "INIT"));
        userBank = store->findUserBank();
        // The four factory banks take indices 0 to 3. Tests use this index as a row of the bank
        // list too, so a changed number of factory banks stops the setup here.
        ASSERT_EQ(userBank, 4);

        // As the editor base makes the controller and places its parts.
        controller = std::make_unique<PresetManagerController>(store.get(), &editor,
                                                               testing::makePMStyle(juce::Colour(0xff6a6a6a)),
                                                               std::make_unique<testing::FakeFileDialogs>(dialogs));
        // Only the bar is placed in the host here. The view itself is expected there once it is
        // opened.
        editor.host.addAndMakeVisible(view().getPresetBar());
        view().getPresetBar().setBounds(739, 0, 282, 32);
        // 702 + 322 = 1024 and 5 + 325 = 330, so the view ends at the host's right edge and within
        // its height of 335.
        view().setBounds(702, 5, 322, 325);
        controller->refresh();
    }

    // The view belongs to the controller, so this must not be called after controller.reset().
    PresetManagerView& view() { return controller->getView(); }
    juce::File factoryFile(const juce::String& path) const
    {
        // The path uses names on disk, whose number prefixes count from 1: bank 1, row 2 is
        // "02_Classic Tines/03_Mellow Ballad".
        return data.file("Factory Presets/" + path + ".vamelpreset");
    }
    juce::File userFile(const juce::String& name) const { return data.file("User Presets/" + name + ".vamelpreset"); }

    // Files outside the banks, where a user picks them in a dialog.
    juce::File pickedFolder() const { return data.file("Picked"); }
    // Only names a path. The overload with bytes also writes the file, so this one serves for
    // export targets and for files that must not exist.
    juce::File picked(const juce::String& name) const { return pickedFolder().getChildFile(name); }
    juce::File picked(const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        return data.writeFile("Picked/" + name, bytes);
    }
    // Counts files and folders directly inside, so a leftover temporary file would show.
    int pickedCount() const { return pickedFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories); }

    // The import dialog answered with file.
    void importAnswering(const juce::File& file)
    {
        // This only places a request; the import itself runs when the dialog is answered.
        controller->importPreset();
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(dialogs->hasPending());
        EXPECT_EQ(dialogs->requests.back().purpose, FileDialogs::Purpose::importPreset);
        EXPECT_EQ(dialogs->requests.back().extension, "vamelpreset");
        dialogs->answer(file);
    }

    // The export dialog answered with file. The exported state is taken at the exportPreset call,
    // before the answer.
    void exportAnswering(const juce::File& file)
    {
        controller->exportPreset();
        ASSERT_TRUE(dialogs->hasPending());
        EXPECT_EQ(dialogs->requests.back().purpose, FileDialogs::Purpose::exportPreset);
        EXPECT_EQ(dialogs->requests.back().extension, "vamelpreset");
        dialogs->answer(file);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    testing::TempDataFolder data;
    std::unique_ptr<PresetStore> store;
    FakeEditor editor;
    // Shared with the fake dialogs inside the controller, so requests can still be answered after
    // the controller is destroyed.
    std::shared_ptr<testing::FileDialogLog> dialogs = std::make_shared<testing::FileDialogLog>();
    // Declared after the store and the editor it points to, and so destroyed before them.
    std::unique_ptr<PresetManagerController> controller;
    int userBank = -1;
};

TEST_F(PresetManagerControllerTest, StartsWithTheCurrentPresetShownAndOpensOverTheEditor)
{
    EXPECT_EQ(view().getPresetBar().getPreset().displayName, "INIT");
    EXPECT_TRUE(view().getPresetBar().getPreset().valid);
    EXPECT_EQ(view().getShownBank(), 0);
    EXPECT_EQ(
        rowNames(view().getBankList()),
        (std::vector<juce::String> { "Factory Presets", "Classic Tines", "Drive & Grit", "Ambient", "User Presets" }));
    EXPECT_EQ(selectedRows(view().getPresetList()), std::vector<int> { 0 });

    // The middle of the 282 by 32 bar, in the bar's own coordinates.
    click(view().getPresetBar(), { 141.0f, 16.0f });
    EXPECT_EQ(view().getParentComponent(), &editor.host);
    // JUCE draws the last child in front, so the view covers the host's other children.
    EXPECT_EQ(editor.host.getChildComponent(editor.host.getNumChildComponents() - 1), &view());
    EXPECT_TRUE(editor.received.empty());
}

TEST_F(PresetManagerControllerTest, LoadPresetHandsTheStoredPayloadToThePlugInWithoutSelectingIt)
{
    // Bank and row count from 0. Loading alone does not move the store's selection, which is why
    // INIT is still current below.
    EXPECT_TRUE(controller->loadPreset(1, 2));
    ASSERT_EQ(editor.received.size(), 1u);
    EXPECT_EQ(editor.received[0], payloadOf(factoryFile("02_Classic Tines/03_Mellow Ballad")));
    EXPECT_EQ(editor.received[0].getSize(), 44u);
    EXPECT_EQ(store->getCurrent().displayName, "INIT");

    EXPECT_FALSE(controller->loadPreset(1, 7)) << "past the end of the bank";
    EXPECT_FALSE(controller->loadPreset(9, 0));
    // The preset is already listed when its file is damaged, so the refusal has to come from
    // reading the file at load time.
    factoryFile("02_Classic Tines/04_Bell Tines").replaceWithText("damaged");
    EXPECT_FALSE(controller->loadPreset(1, 3));
    EXPECT_EQ(editor.received.size(), 1u);
}

TEST_F(PresetManagerControllerTest, ARowClickLoadsThePresetAndTheChangeMessageRefreshesThePanel)
{
    // The bank click must come first, since it fills the preset list from which the next line
    // takes its row.
    click(*view().getBankList().getItem(2));
    click(*view().getPresetList().getItem(4));

    ASSERT_EQ(editor.received.size(), 1u);
    EXPECT_EQ(editor.received[0], payloadOf(factoryFile("03_Drive & Grit/05_Crunchy Chords")));
    EXPECT_EQ(store->getCurrent().displayName, "Crunchy Chords");
    // The bar shows the new name before the change message is delivered; the message then confirms
    // bank and row.
    EXPECT_EQ(view().getPresetBar().getPreset().displayName, "Crunchy Chords");

    editor.deliverChangeMessage(*controller);
    EXPECT_EQ(view().getShownBank(), 2);
    EXPECT_EQ(selectedRows(view().getPresetList()), std::vector<int> { 4 });
}

TEST_F(PresetManagerControllerTest, ThePanelFollowsAPresetThatTheHostRestored)
{
    // A host state that names Ambient's Night Drift, then the processor's change message.
    ASSERT_TRUE(store->selectByIndex(3, 1));
    // The store was changed behind the controller's back and no state passed through the editor,
    // so the flag is set by hand.
    editor.changeMessagePending = true;
    editor.deliverChangeMessage(*controller);

    EXPECT_EQ(view().getShownBank(), 3);
    EXPECT_EQ(selectedRows(view().getBankList()), std::vector<int> { 3 });
    EXPECT_EQ(selectedRows(view().getPresetList()), std::vector<int> { 1 });
    EXPECT_EQ(view().getPresetBar().getPreset().displayName, "Night Drift");
}

TEST_F(PresetManagerControllerTest, TheArrowsLoadTheNeighbouringPresetsAcrossBanks)
{
    auto& bar = view().getPresetBar();
    // INIT is the first preset of the first bank, and stepping left does not wrap round to the
    // last one.
    EXPECT_FALSE(bar.getLeftButton().enabled);

    // Nothing follows INIT in its bank, so the step right goes to the first preset of the next
    // bank.
    click(bar.getRightButton(), { 20.0f, 16.0f });
    ASSERT_EQ(editor.received.size(), 1u);
    EXPECT_EQ(editor.received[0], payloadOf(factoryFile("02_Classic Tines/01_Suitcase Tremolo")));
    EXPECT_EQ(bar.getPreset().displayName, "Suitcase Tremolo");
    EXPECT_EQ(view().getShownBank(), 1);
    EXPECT_TRUE(bar.getLeftButton().enabled);

    click(bar.getLeftButton(), { 20.0f, 16.0f });
    ASSERT_EQ(editor.received.size(), 2u);
    EXPECT_EQ(editor.received[1], payloadOf(factoryFile("01_Factory Presets/01_INIT")));
    EXPECT_EQ(bar.getPreset().displayName, "INIT");
    EXPECT_EQ(view().getShownBank(), 0);
}

TEST_F(PresetManagerControllerTest, ImportingAPresetFileLoadsItUnderItsFileName)
{
    const auto file = picked("Imported Sound.vamelpreset", testing::makePresetFile({ 0.05f, 0.95f }));

    importAnswering(file);

    ASSERT_EQ(editor.received.size(), 1u);
    EXPECT_EQ(editor.received[0], testing::makePayload({ 0.05f, 0.95f }));
    const auto& shown = view().getPresetBar().getPreset();
    EXPECT_EQ(shown.displayName, "Imported Sound");
    EXPECT_FALSE(shown.valid) << "shown in the colour of an unsaved preset";
    // An imported preset has no file in a bank: there is nothing to save over, no row to select
    // and no neighbour for the arrows.
    EXPECT_FALSE(view().getPanel().getSaveButton().enabled);
    EXPECT_TRUE(selectedRows(view().getPresetList()).empty());
    EXPECT_FALSE(view().getPresetBar().getLeftButton().enabled);
    EXPECT_FALSE(view().getPresetBar().getRightButton().enabled);
    // The store holds the imported name as well, so a later refresh reads it back and does not
    // return to INIT.
    EXPECT_EQ(store->getCurrent().displayName, "Imported Sound");

    // The change message that follows keeps the unsaved name and selects no row.
    editor.deliverChangeMessage(*controller);
    EXPECT_EQ(view().getPresetBar().getPreset().displayName, "Imported Sound");
    EXPECT_TRUE(selectedRows(view().getPresetList()).empty());
}

TEST_F(PresetManagerControllerTest, ImportAcceptsOnlyReadablePresetsWithNamesThatStayInABank)
{
    const auto legacyBlock = testing::makePayload();
    // Points into legacyBlock, which therefore has to stay alive while the cases are built from
    // it.
    const auto* legacy = legacyBlock.getData();
    juce::MemoryBlock huge(2 * 1024 * 1024 + 16, true);
    {
        // The header states the block's true size, so a wrong length field cannot be the reason
        // this file is refused.
        const auto header = testing::withHeader(testing::makePayload(), (std::uint32_t) huge.getSize());
        huge.copyFrom(header.getData(), 0, header.getSize());
    }

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool accepted;
    };
    // Each refused case breaks one thing. 37 bytes is one more than the 36 accepted without a
    // header, and Short Header claims 61 bytes while holding 60. The last four have readable
    // contents and fail by name alone; ".vamelpreset" leaves nothing before the extension.
    const Case cases[] = {
        { "Legacy.vamelpreset", juce::MemoryBlock(legacy, 36), true },
        { "Odd Size.vamelpreset", juce::MemoryBlock(legacy, 37), false },
        { "Empty.vamelpreset", juce::MemoryBlock(), false },
        { "Alien.vamelpreset", testing::withHeader(testing::makePayload(), 60, 0x4f746872), false },
        { "Short Header.vamelpreset", testing::withHeader(testing::makePayload(), 61), false },
        { "Huge.vamelpreset", huge, false },
        { "~Tilde.vamelpreset", testing::makePresetFile(), false },
        { "Back\\Slash.vamelpreset", testing::makePresetFile(), false },
        { "Tab\tName.vamelpreset", testing::makePresetFile(), false },
        { ".vamelpreset", testing::makePresetFile(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        editor.received.clear();
        const auto file = picked(c.name, c.bytes);
        // Makes sure a refusal is not just a missing file. The backslash and tab names need a file
        // system that allows those characters.
        ASSERT_TRUE(file.existsAsFile());

        importAnswering(file);

        EXPECT_EQ(editor.received.size(), c.accepted ? 1u : 0u);
        // An accepted import is an unsaved preset, so valid turns false exactly when the file was
        // accepted; a refusal leaves INIT valid.
        EXPECT_EQ(store->getCurrent().valid, ! c.accepted);
        EXPECT_EQ(view().getPresetBar().getPreset().displayName, c.accepted ? "Legacy" : "INIT");

        // Puts INIT back for the next case. Otherwise the refusals after Legacy would still show
        // "Legacy".
        store->selectByName("Factory Presets", "INIT");
        controller->refresh();
    }
}

TEST_F(PresetManagerControllerTest, CancellingOrPickingNothingReadableImportsNothing)
{
    controller->importPreset();
    dialogs->cancel();
    // This file is never written, so the dialog's answer names something that does not exist.
    importAnswering(picked("Gone.vamelpreset"));
    // A folder with the preset extension passes by name but is not a file to read.
    importAnswering(data.makeFolder("Picked/Folder.vamelpreset"));

    EXPECT_TRUE(editor.received.empty());
    EXPECT_EQ(view().getPresetBar().getPreset().displayName, "INIT");
    EXPECT_TRUE(store->getCurrent().valid);
    EXPECT_FALSE(dialogs->hasPending());
}

TEST_F(PresetManagerControllerTest, ExportWritesTheStateTakenWhenAskedAsA60BytePresetFile)
{
    // A copy of the state at the moment of the request, which is what the file must contain.
    const auto requested = editor.state;
    controller->exportPreset();
    editor.state = testing::makePayload({}, 0.99f); // changed while the dialog is open
    const auto target = picked("Exported.vamelpreset");
    dialogs->answer(target);

    juce::MemoryBlock written;
    ASSERT_TRUE(target.loadFileAsData(written));
    ASSERT_EQ(written.getSize(), 60u);
    EXPECT_EQ(testing::readWord(written, 0), 0x5275646Du);
    EXPECT_EQ(testing::readWord(written, 4), 0x56616D6Cu);
    EXPECT_EQ(testing::readWord(written, 8), 0x01000000u);
    // The fourth header word is the length of the whole file, 16 bytes of header plus 44 of
    // payload.
    EXPECT_EQ(testing::readWord(written, 12), 60u);
    EXPECT_EQ(juce::MemoryBlock(written.begin() + 16, 44), requested);

    // The store reads it back as the same preset.
    const auto payload = store->validatePresetData(written.getData(), (int) written.getSize());
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(*payload, requested);
}

TEST_F(PresetManagerControllerTest, ExportOverAnExistingFileReplacesItWhole)
{
    // Longer than the 60 bytes to be written, so overwriting without cutting the file would leave
    // a tail of old bytes.
    juce::MemoryBlock old(500);
    old.fillWith(0x5a);
    const auto target = picked("Old.vamelpreset", old);

    exportAnswering(target);

    EXPECT_EQ(target.getSize(), 60);
    juce::MemoryBlock written;
    target.loadFileAsData(written);
    EXPECT_EQ(written, testing::withHeader(editor.state, 60));
    EXPECT_EQ(pickedCount(), 1) << "no temporary left behind";
}

TEST_F(PresetManagerControllerTest, ExportCancelledOrAimedAtNoWritableFileWritesNothing)
{
    controller->exportPreset();
    dialogs->cancel();

    const auto folder = data.makeFolder("Picked/Folder.vamelpreset");
    exportAnswering(folder);
    // The parent folder does not exist and the export does not create it.
    exportAnswering(picked("Missing/Deeper.vamelpreset"));

    EXPECT_TRUE(folder.isDirectory());
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    // The one entry is Folder.vamelpreset itself, so neither a Missing folder nor a temporary file
    // was added.
    EXPECT_EQ(pickedCount(), 1);
    EXPECT_FALSE(dialogs->hasPending());
}

TEST_F(PresetManagerControllerTest, AnAnswerArrivingAfterTheControllerIsGoneIsIgnored)
{
    controller->exportPreset();
    controller->importPreset();
    // Both requests are still open here. Their answers arrive with no controller left to act on
    // them, so nothing may be loaded or written.
    controller.reset();

    dialogs->answer(picked("Late Import.vamelpreset", testing::makePresetFile()));
    const auto target = picked("Late Export.vamelpreset");
    dialogs->answer(target);

    EXPECT_TRUE(editor.received.empty());
    EXPECT_FALSE(target.exists());
    EXPECT_EQ(editor.host.getNumChildComponents(), 0) << "the view and its bar are gone";
}

TEST_F(PresetManagerControllerTest, DeletingAUserPresetTakesItsRowAwayAtOnce)
{
    click(*view().getBankList().getItem(userBank));
    ASSERT_EQ(rowNames(view().getPresetList()), (std::vector<juce::String> { "Mine", "Other" }));

    // Deleting takes two clicks: the row's delete button, then the dialogue's confirm button.
    click(view().getPresetList().getItem(0)->getDeleteButton(), { 10.0f, 12.0f });
    click(view().getDialogue().getConfirmButton(), { 10.0f, 12.0f });

    EXPECT_FALSE(userFile("Mine").exists());
    EXPECT_TRUE(userFile("Other").exists());
    // The row is gone without the test asking for a refresh or a rescan.
    EXPECT_EQ(rowNames(view().getPresetList()), std::vector<juce::String> { "Other" });
    EXPECT_EQ(view().getDialogue().getParentComponent(), nullptr);
}

TEST_F(PresetManagerControllerTest, DeletingAFactoryPresetIsRefusedAndLeavesTheViewAlone)
{
    click(*view().getBankList().getItem(1));
    const auto before = rowNames(view().getPresetList());

    // Called directly and not through a row's button, so the refusal cannot depend on what the
    // view offers.
    controller->deletePreset(1, 0);

    EXPECT_TRUE(factoryFile("02_Classic Tines/01_Suitcase Tremolo").existsAsFile());
    EXPECT_EQ(rowNames(view().getPresetList()), before);
}

TEST_F(PresetManagerControllerTest, SaveAsThenSaveWriteThePlugInsStateIntoTheUserBank)
{
    view().revealPresetManager();
    click(view().getPanel().getSaveAsButton(), { 30.0f, 12.0f });
    auto& form = view().getSaveAs();
    ASSERT_EQ(form.getNameField().getText(), "INIT");
    form.getNameField().setText("Warm Keys", false);
    // Passing false to setText suppresses its change notice, so the buttons are brought up to date
    // by hand before the click.
    form.updateButtons();
    click(form.getSaveButton(), { 20.0f, 12.0f });

    juce::MemoryBlock written;
    ASSERT_TRUE(userFile("Warm Keys").loadFileAsData(written));
    EXPECT_EQ(written, testing::withHeader(editor.state, 60));
    EXPECT_EQ(view().getShownBank(), userBank);
    EXPECT_EQ(view().getPresetBar().getPreset().displayName, "Warm Keys");
    // The saved preset is now a current one with a file in the user bank, so the panel can save
    // over it.
    ASSERT_TRUE(view().getPanel().getSaveButton().enabled);

    // A later change saved over it with the panel's save button.
    editor.state = testing::makePayload({ 0.5f, 0.5f }, 0.01f);
    click(view().getPanel().getSaveButton(), { 20.0f, 12.0f });
    juce::MemoryBlock rewritten;
    ASSERT_TRUE(userFile("Warm Keys").loadFileAsData(rewritten));
    EXPECT_EQ(rewritten, testing::withHeader(editor.state, 60));
    // Saving twice under one name leaves a single row, placed in alphabetical order.
    EXPECT_EQ(rowNames(view().getPresetList()), (std::vector<juce::String> { "Mine", "Other", "Warm Keys" }));
}

TEST_F(PresetManagerControllerTest, AnImportedPresetCanBeSavedUnderItsOwnName)
{
    importAnswering(picked("Night Set.vamelpreset", testing::makePresetFile({ 0.3f })));

    view().saveAsClicked();
    EXPECT_EQ(view().getSaveAs().getNameField().getText(), "Night Set");
    // The suggested name is accepted unedited, so the import's file name becomes the preset's
    // name.
    click(view().getSaveAs().getSaveButton(), { 20.0f, 12.0f });

    juce::MemoryBlock written;
    ASSERT_TRUE(userFile("Night Set").loadFileAsData(written));
    EXPECT_EQ(payloadOf(userFile("Night Set")).getSize(), 44u);
    // Only the nine values are compared. The import applied just those 36 bytes to the editor, so
    // the reserved words in the saved file are the editor's own.
    EXPECT_EQ(juce::MemoryBlock(written.begin() + 16, 36),
              juce::MemoryBlock(testing::makePayload({ 0.3f }).getData(), 36));
    // Saving turns the unsaved import into a preset with a file of its own.
    EXPECT_TRUE(store->getCurrent().valid);
}

TEST_F(PresetManagerControllerTest, RescanMessageShowsAPresetAddedToTheUserFolderOnDisk)
{
    data.writeFile("User Presets/Added Later.vamelpreset", testing::makePresetFile());

    // The text "r" asks for a rescan. It brings the user bank into view but loads nothing into the
    // plug-in.
    controller->presetChanged(nullptr, "r");

    EXPECT_EQ(view().getShownBank(), userBank);
    EXPECT_EQ(rowNames(view().getPresetList()), (std::vector<juce::String> { "Added Later", "Mine", "Other" }));
    EXPECT_TRUE(editor.received.empty());
}

TEST_F(PresetManagerControllerTest, Base64MessagesImportValidPresetsAndIgnoreEverythingElse)
{
    const auto legacy = testing::makePayload({ 0.7f });
    struct Case
    {
        juce::String text;
        bool accepted;
    };
    // "rr" and "R" must not pass for the rescan message "r". The 37-byte case is proper Base64 but
    // decodes to a wrong length, while 36 bytes without a header and 60 bytes with one are both
    // presets.
    const Case cases[] = {
        { "rr", false },
        { "R", false },
        { "", false },
        { "not base64 at all!", false },
        { juce::Base64::toBase64(legacy.getData(), 37), false },
        { juce::Base64::toBase64(legacy.getData(), 36), true },
        { juce::Base64::toBase64(testing::makePresetFile({ 0.7f }).getData(), 60), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        editor.received.clear();
        // Every case starts from INIT, since an accepted one leaves the imported preset as
        // current.
        store->selectByName("Factory Presets", "INIT");
        controller->refresh();

        controller->presetChanged(this, c.text.toRawUTF8());

        ASSERT_EQ(editor.received.size(), c.accepted ? 1u : 0u);
        if (c.accepted)
        {
            // Compares the nine values only, because the 36-byte message carries no reserved words
            // while the 60-byte one does.
            EXPECT_EQ(juce::MemoryBlock(editor.received[0].getData(), 36), juce::MemoryBlock(legacy.getData(), 36));
            // A message brings no file name, so the import gets this fixed one.
            EXPECT_EQ(view().getPresetBar().getPreset().displayName, "** Imported **");
            EXPECT_FALSE(view().getPresetBar().getPreset().valid);
        }
        else
        {
            EXPECT_EQ(view().getPresetBar().getPreset().displayName, "INIT");
            // A rescan would have switched to the user bank, so bank 0 shows that "rr" and "R" did
            // not start one.
            EXPECT_EQ(view().getShownBank(), 0);
        }
    }

    controller->presetChanged(nullptr, nullptr);
    // The single entry comes from the last case of the loop; the null message adds none.
    EXPECT_EQ(editor.received.size(), 1u);
}

TEST(NativeFileDialogsTest, AreTitledAndFilteredForPresetFiles)
{
    using platform::NativeFileDialogs;
    // Only the dialog's description is built, so no window opens and the fixture is not needed.
    const auto import = NativeFileDialogs::describe(FileDialogs::Purpose::importPreset, "vamelpreset");
    EXPECT_EQ(import.title, "Import Preset");
    EXPECT_EQ(import.filePattern, "*.vamelpreset");
    EXPECT_EQ(import.flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);

    const auto save = NativeFileDialogs::describe(FileDialogs::Purpose::exportPreset, "vamelpreset");
    EXPECT_EQ(save.title, "Export Preset");
    EXPECT_EQ(save.filePattern, "*.vamelpreset");
    // Export adds the overwrite warning because it replaces an existing file whole; an import
    // changes no file and goes without it.
    EXPECT_EQ(save.flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                              juce::FileBrowserComponent::warnAboutOverwriting);
}
} // namespace
} // namespace vamel
