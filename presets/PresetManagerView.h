#pragma once

#include "presets/PMList.h"
#include "presets/PMModalDialogue.h"
#include "presets/PMPanel.h"
#include "presets/PMRevealButton.h"
#include "presets/PMSaveAs.h"
#include "presets/PMScrollableList.h"
#include "presets/PMStyle.h"
#include "presets/PresetStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vamel
{
// Told when the backdrop behind the preset manager is pressed.
class BackgroundPlateDelegate
{
public:
    virtual ~BackgroundPlateDelegate() = default;
    virtual void backgroundPlateClicked() = 0;
};

// The preset manager's user interface: the preset bar that stays in the editor, and the panel
// that opens over the editor with the action buttons, the bank and preset lists and the save-as
// and delete overlays. Lists and files go straight to the store; everything that needs the
// plug-in's state or a file dialog goes to the delegate.
class PresetManagerView : public juce::Component,
                          public PMRevealButton::Delegate,
                          public BackgroundPlateDelegate,
                          public PMList::Delegate,
                          public PMPanel::Delegate,
                          public PMSaveAs::Delegate,
                          public PMModalDialogue::Delegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // Loads that stored preset into the plug-in; leaves the store's current preset alone.
        virtual bool loadPreset(int bank, int index) = 0;
        // The plug-in's state in its preset form.
        virtual std::unique_ptr<juce::MemoryBlock> getPresetState() = 0;
        virtual void importPreset() = 0;
        virtual void exportPreset() = 0;
        virtual void deletePreset(int bank, int index) = 0;
    };

    // The backdrop that dims the host while the manager is open; a press on it closes the manager.
    class Background : public juce::Component
    {
    public:
        explicit Background(BackgroundPlateDelegate* delegate) : delegate(delegate) {}

        void mouseDown(const juce::MouseEvent&) override;
        void paint(juce::Graphics& g) override;

    private:
        BackgroundPlateDelegate* delegate;

        JUCE_DECLARE_NON_COPYABLE(Background)
    };

    // store must not be null; store and host outlive the view.
    PresetManagerView(PresetStore* store, juce::Component* host, Delegate* delegate, PMStyle style);
    ~PresetManagerView() override;

    // Fills the preset list with the bank's presets, the current one selected.
    void showBank(int bank);
    // Shows the store's current preset on the bar and the panel, with no preset row selected.
    void refreshCurrentPreset();
    void setCurrentPreset(PresetStore::Preset preset);

    // PMRevealButton::Delegate
    void revealPresetManager() override;
    void selectNextPreset() override;
    void selectPreviousPreset() override;
    bool hasNextPreset() override;
    bool hasPreviousPreset() override;

    // BackgroundPlateDelegate
    void backgroundPlateClicked() override;

    // PMList::Delegate
    void listItemSelected(int listId, int index) override;
    void listItemDeleteClicked(int listId, int index) override;

    // PMPanel::Delegate
    void saveAsClicked() override;
    void saveClicked() override;
    void importClicked() override;
    void exportClicked() override;

    // PMSaveAs::Delegate
    bool presetNameExists(int bank, const juce::String& name) override;
    void closeSaveAs() override;
    void savePresetAs(int bank, const juce::String& name, juce::MemoryBlock* state) override;

    // PMModalDialogue::Delegate
    void dialogueConfirmed(int result, int bank, int index) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // The editor adds the bar to its own content.
    PMRevealButton& getPresetBar() noexcept { return presetBar; }
    Background& getBackground() noexcept { return background; }
    PMModalDialogue& getDialogue() noexcept { return dialogue; }
    PMSaveAs& getSaveAs() noexcept { return saveAs; }
    PMScrollableList& getBankScroll() noexcept { return bankScroll; }
    PMScrollableList& getPresetScroll() noexcept { return presetScroll; }
    PMList& getBankList() noexcept { return bankList; }
    PMList& getPresetList() noexcept { return presetList; }
    PMPanel& getPanel() noexcept { return panel; }
    int getShownBank() const noexcept { return shownBank; }

private:
    void step(PresetStore::Preset record);

    PMModalDialogue dialogue;
    PMSaveAs saveAs;
    Delegate* delegate;
    PMRevealButton presetBar;
    Background background;
    PMScrollableList bankScroll;
    PMScrollableList presetScroll;
    PMList bankList;
    PMList presetList;
    PMPanel panel;
    int shownBank = -1;
    PresetStore* store;
    juce::Component* host;
    juce::Image categoryCaption, presetCaption;
    juce::Image frameTop, frameLeft, frameRight, frameBottom;
    juce::Image frameTopLeft, frameTopRight, frameBottomLeft, frameBottomRight, frameCentre;

    JUCE_DECLARE_NON_COPYABLE(PresetManagerView)
};
} // namespace vamel
