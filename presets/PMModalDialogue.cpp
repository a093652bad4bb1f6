/*
 * Draws a centred box over its parent and routes its two buttons. show stores the bank and index
 * and joins the parent; buttonClicked later passes that pair to the delegate on confirmation,
 * while cancelling sends nothing. close detaches the overlay without deleting it, so it can be
 * shown again. paint and resized derive the same box corner from the current size, so they must
 * change together.
 */
#include "presets/PMModalDialogue.h"

#include "presets/PMResources.h"

namespace vamel
{
PMModalDialogue::PMModalDialogue(juce::Component* parentComponent, Delegate* dialogueDelegate)
    : parent(parentComponent),
      delegate(dialogueDelegate)
{
    setButtonPictures(confirmButton, "pm_dialogue_delete", false, this, 48.0f, 24.0f);
    addAndMakeVisible(confirmButton);

    setButtonPictures(cancelButton, "pm_cancel", false, this, 48.0f, 24.0f);
    addAndMakeVisible(cancelButton);

    font = PMResources::getFont(PMResources::regularFont);
    font.setHeight(22.0f);
    titleLabel.setFont(font);
    font.setHeight(16.0f);
    messageLabel.setFont(font);
    titleLabel.setJustificationType(juce::Justification::centred);
    messageLabel.setJustificationType(juce::Justification::centred);

    addAndMakeVisible(titleLabel);
    addAndMakeVisible(messageLabel);
}

PMModalDialogue::~PMModalDialogue() = default;

void PMModalDialogue::show(const juce::String& title, const juce::String& message, int newBank, int newIndex)
{
    bank = newBank;
    index = newIndex;
    titleLabel.setText(title, juce::dontSendNotification);
    messageLabel.setText(message, juce::dontSendNotification);

    if (parent != nullptr)
        parent->addAndMakeVisible(this);
}

void PMModalDialogue::close()
{
    if (parent != nullptr)
        parent->removeChildComponent(this);
}

void PMModalDialogue::buttonClicked(PMSimpleButton* button)
{
    if (button == &confirmButton)
    {
        // The delegate may destroy this dialogue while handling the confirmation, so close runs
        // only if the pointer still finds it.
        juce::Component::SafePointer<PMModalDialogue> alive(this);
        if (delegate != nullptr)
            delegate->dialogueConfirmed(1, bank, index);
        if (alive != nullptr)
            close();
    }
    else if (button == &cancelButton)
    {
        close();
    }
}

void PMModalDialogue::paint(juce::Graphics& g)
{
    const double w = getWidth(), h = getHeight();
    const auto x0 = (float) (w * 0.5 - 125.0);
    const auto y0 = (float) (h * 0.5 - 60.0);

    g.fillAll(juce::Colour(0xaa000000));
    g.setColour(juce::Colour(0xff333333));
    g.fillRoundedRectangle(x0, y0, 250.0f, 120.0f, 4.0f);
}

void PMModalDialogue::resized()
{
    // The 250 by 120 box is centred: in a 400 by 300 overlay its corner is (75, 90). Confirm lands
    // at (267, 176), 10 pixels from the right and bottom edges, and cancel at (209, 176), leaving
    // 10 pixels between them.
    const double w = getWidth(), h = getHeight();
    const auto x0 = (float) (w * 0.5 - 125.0);
    const auto y0 = (float) (h * 0.5 - 60.0);

    confirmButton.setBounds((int) (x0 + 250.0f - 48.0f - 10.0f), (int) (y0 + 120.0f - 24.0f - 10.0f), 48, 24);
    cancelButton.setBounds((int) (x0 + 250.0f - 48.0f - 48.0f - 10.0f - 10.0f), (int) (y0 + 120.0f - 24.0f - 10.0f), 48,
                           24);
    titleLabel.setBounds((int) (x0 + 5.0f), (int) (y0 + 10.0f), 240, 20);
    messageLabel.setBounds((int) (x0 + 5.0f), (int) (y0 + 10.0f + 35.0f), 240, 15);
}
} // namespace vamel
