#pragma once

#include "presets/PMSimpleButton.h"
#include "presets/PMTextInput.h"
#include "presets/PresetStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vamel
{
// The save-as form: an overlay with a name field, cancel, and save or replace in one place (save
// for a new name, replace for a name the bank has). Holds the payload to save until the form ends.
class PMSaveAs : public juce::Component, public PMSimpleButton::Delegate, public juce::TextEditor::Listener
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual bool presetNameExists(int bank, const juce::String& name) = 0;
        virtual void closeSaveAs() = 0;
        // state is lent for the call and may be null.
        virtual void savePresetAs(int bank, const juce::String& name, juce::MemoryBlock* state) = 0;
    };

    explicit PMSaveAs(Delegate* delegate);
    ~PMSaveAs() override;

    // Takes the payload to save; the field starts with the record's name.
    void show(int bank, PresetStore::Preset preset, std::unique_ptr<juce::MemoryBlock> state);

    // Names shorter than two characters, and names the store cannot save, leave save disabled.
    void updateButtons();

    // Frees the payload, for a form that is closed from outside.
    void releaseState() { state.reset(); }
    juce::MemoryBlock* getState() const noexcept { return state.get(); }

    void buttonClicked(PMSimpleButton* button) override;
    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    int getBank() const noexcept { return bank; }
    const PresetStore::Preset& getPreset() const noexcept { return preset; }
    PMTextInput& getNameField() noexcept { return nameField; }
    PMSimpleButton& getCancelButton() noexcept { return cancelButton; }
    PMSimpleButton& getSaveButton() noexcept { return saveButton; }
    PMSimpleButton& getReplaceButton() noexcept { return replaceButton; }

private:
    juce::Image caption;
    PMTextInput nameField;
    Delegate* delegate;
    PresetStore::Preset preset;
    std::unique_ptr<juce::MemoryBlock> state;
    PMSimpleButton cancelButton;
    PMSimpleButton saveButton;
    PMSimpleButton replaceButton;
    int bank = 0;

    JUCE_DECLARE_NON_COPYABLE(PMSaveAs)
};
} // namespace vamel
