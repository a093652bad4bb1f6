/*
 * Collects a name for a preset and hands it to the delegate with the payload given to show. Each
 * text change goes through updateButtons, which offers either save or replace. Clicks, Return and
 * Escape end in buttonClicked, which gives up the payload before calling the delegate. The form
 * does not hide itself; closing it is left to the delegate. paint and resized compute the same
 * field corner, so their offsets must stay in step.
 */
#include "presets/PMSaveAs.h"

#include "presets/PMResources.h"

namespace vamel
{
PMSaveAs::PMSaveAs(Delegate* formDelegate) : delegate(formDelegate)
{
    caption = PMResources::getImage("pm_form_caption.png");

    setButtonPictures(cancelButton, "pm_cancel", false, this, 48.0f, 24.0f);
    setButtonPictures(saveButton, "pm_form_save", true, this, 56.0f, 24.0f);
    setButtonPictures(replaceButton, "pm_form_replace", false, this, 56.0f, 24.0f);

    addAndMakeVisible(cancelButton);
    addAndMakeVisible(saveButton);
    addAndMakeVisible(replaceButton);
    addAndMakeVisible(nameField);

    // The editor's own background and outlines are transparent, since paint draws the rounded
    // field beneath it. Colours and font are set before show inserts text, because later changes
    // would not restyle text already there.
    nameField.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
    nameField.setColour(juce::TextEditor::textColourId, juce::Colour(0xff3d3d3d));
    nameField.setColour(juce::TextEditor::outlineColourId, juce::Colour(0x00000000));
    nameField.setColour(juce::TextEditor::shadowColourId, juce::Colour(0x00000000));
    nameField.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0x00000000));
    nameField.setColour(juce::TextEditor::highlightColourId, juce::Colour(0xff3d3d3d));
    nameField.setColour(juce::TextEditor::highlightedTextColourId, juce::Colour(0xffeeeeee));
    nameField.setColour(juce::CaretComponent::caretColourId, juce::Colour(0xff3d3d3d));
    nameField.setFont(PMResources::getFont(PMResources::regularFont).withHeight(18.0f));

    nameField.addListener(this);
}

PMSaveAs::~PMSaveAs()
{
    nameField.removeListener(this);
}

void PMSaveAs::show(int newBank, PresetStore::Preset newPreset, std::unique_ptr<juce::MemoryBlock> newState)
{
    preset = std::move(newPreset);
    state = std::move(newState);
    bank = newBank;
    nameField.setText(preset.displayName, true);
    // Called directly because setText reports no change when the text is the same, while the bank
    // may be a different one.
    updateButtons();
}

void PMSaveAs::updateButtons()
{
    const bool wasEnabled = saveButton.enabled;
    const auto name = nameField.getText();

    // A one-letter name stops here before the delegate is asked; save stays visible but disabled.
    if (name.length() < 2 || ! PresetStore::isAcceptablePresetName(name))
    {
        saveButton.setVisible(true);
        saveButton.enabled = false;
        replaceButton.setVisible(false);
    }
    else if (delegate != nullptr && delegate->presetNameExists(bank, name))
    {
        replaceButton.setVisible(true);
        saveButton.setVisible(false);
        saveButton.enabled = false;
    }
    else
    {
        replaceButton.setVisible(false);
        saveButton.setVisible(true);
        saveButton.enabled = true;
    }

    if (saveButton.enabled != wasEnabled)
        saveButton.repaint();
}

void PMSaveAs::buttonClicked(PMSimpleButton* button)
{
    if (button == &saveButton || button == &replaceButton)
    {
        // Taken out first, so a form shown again during the call keeps its new payload.
        const auto held = std::move(state);
        // held frees the payload when this block ends, so a second save without another show
        // passes null.
        if (delegate != nullptr)
            delegate->savePresetAs(bank, nameField.getText(), held.get());
    }
    else if (button == &cancelButton)
    {
        state.reset();
        if (delegate != nullptr)
            delegate->closeSaveAs();
    }
}

void PMSaveAs::textEditorTextChanged(juce::TextEditor&)
{
    updateButtons();
}

void PMSaveAs::textEditorReturnKeyPressed(juce::TextEditor&)
{
    // Return saves a new name only; replacing an existing preset needs a click on the replace
    // button.
    if (saveButton.isVisible() && saveButton.enabled)
        buttonClicked(&saveButton);
}

void PMSaveAs::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    buttonClicked(&cancelButton);
}

void PMSaveAs::paint(juce::Graphics& g)
{
    const double w = getWidth(), h = getHeight();
    const auto x1 = (float) (w * 0.5 - 100.0);
    const auto y1 = (float) (h * 0.5 - 9.6);

    g.fillAll(juce::Colour(0xaa000000));

    g.setColour(juce::Colour(0xff333333));
    g.fillRoundedRectangle((float) (w * 0.5 - 107.0), (float) (h * 0.5 - 28.0), 214.0f, 78.0f, 4.0f);

    g.setColour(juce::Colour(0xffeeeeee));
    g.fillRoundedRectangle(x1, y1, 200.0f, 24.0f, 4.0f);

    if (caption.isValid())
        g.drawImage(caption, { x1, y1 - 11.0f, 53.0f, 7.0f }, juce::RectanglePlacement::stretchToFit);
}

void PMSaveAs::resized()
{
    const double w = getWidth(), h = getHeight();
    const auto x1 = (float) (w * 0.5 - 100.0);
    const auto y1 = (float) (h * 0.5 - 9.6);
    // In a 300 by 200 form the field starts at (50, 90.4), so the buttons sit at y 119, truncated
    // from 119.4. Save and replace share x 194, and cancel spans 138 to 186, 8 pixels to their
    // left.
    const int b = (int) ((y1 + 24.0f) + 5.0f);

    saveButton.setBounds((int) (x1 + 200.0f - 56.0f), b, 56, 24);
    replaceButton.setBounds((int) (x1 + 200.0f - 56.0f), b, 56, 24);
    cancelButton.setBounds((int) (x1 + 200.0f - 48.0f - 56.0f - 8.0f), b, 48, 24);
    nameField.setBounds(juce::roundToInt(x1), juce::roundToInt(y1), 200, 24);
}
} // namespace vamel
