#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
// The preset manager's image button: one of three images (normal, pressed, disabled) stretched
// into a centred rectangle of a given size. Keeps its own enabled flag, which its owner writes
// (and repaints after), and reports a completed click to its delegate.
class PMSimpleButton : public juce::Component
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void buttonClicked(PMSimpleButton* button) = 0;
    };

    PMSimpleButton() = default;

    // A drawn size of 0 in either direction stretches the image over the whole button.
    void setImages(juce::Image normal, juce::Image pressedImage, juce::Image disabled, Delegate* delegate,
                   float drawnWidth, float drawnHeight);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    bool isPressed() const noexcept { return pressed; }
    float getDrawnWidth() const noexcept { return drawnWidth; }
    float getDrawnHeight() const noexcept { return drawnHeight; }

    // Drawn only by the fallback look, when there is no normal image.
    juce::String text;
    juce::String secondText;
    juce::String thirdText;

    bool enabled = true;

private:
    juce::Image normalImage;
    juce::Image pressedImage;
    juce::Image disabledImage;
    float drawnWidth = 0.0f;
    float drawnHeight = 0.0f;
    Delegate* delegate = nullptr;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE(PMSimpleButton)
};

// Writes the button's enabled flag and repaints it, only when the flag changes.
void setButtonEnabled(PMSimpleButton& button, bool enabled);

// Gives the button the preset manager's pictures <stem>_default.png and <stem>_mousedown.png, and
// <stem>_disabled.png when it has one; without, the default picture also shows while disabled.
void setButtonPictures(PMSimpleButton& button, const juce::String& stem, bool hasDisabledPicture,
                       PMSimpleButton::Delegate* delegate, float drawnWidth, float drawnHeight);
} // namespace vamel
