#pragma once

#include "presets/PMSimpleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
// The confirmation overlay: a dimmed layer with a small box holding a title, a message, a
// confirm (Delete) and a cancel button. It keeps the pending action's bank and preset index and
// hands them back with the confirmation. It runs no modal loop; it only covers its parent.
class PMModalDialogue : public juce::Component, public PMSimpleButton::Delegate
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // result is 1 for a confirmation, the only value sent.
        virtual void dialogueConfirmed(int result, int bank, int index) = 0;
    };

    PMModalDialogue(juce::Component* parent, Delegate* delegate);
    ~PMModalDialogue() override;

    // Sets the texts and the pending action and shows the dialogue as the parent's topmost child.
    void show(const juce::String& title, const juce::String& message, int bank, int index);

    void buttonClicked(PMSimpleButton* button) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    int getBank() const noexcept { return bank; }
    int getIndex() const noexcept { return index; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getMessageLabel() noexcept { return messageLabel; }
    PMSimpleButton& getConfirmButton() noexcept { return confirmButton; }
    PMSimpleButton& getCancelButton() noexcept { return cancelButton; }

private:
    void close();

    int bank = 0;
    int index = 0;
    juce::Label titleLabel;
    juce::Label messageLabel;
    PMSimpleButton confirmButton;
    PMSimpleButton cancelButton;
    juce::Font font;
    juce::Component* parent;
    Delegate* delegate;

    JUCE_DECLARE_NON_COPYABLE(PMModalDialogue)
};
} // namespace vamel
