/*
 * Shows one preset's name and forwards clicks on the bar and its arrows to the delegate. Stepping
 * does not change the shown name here: the new record arrives through setPreset, which also
 * refreshes the arrows. The arrows are child components, so a press on one, even a disabled one,
 * does not reach the bar's own mouse handlers.
 */
#include "presets/PMRevealButton.h"

namespace vamel
{
PMRevealButton::PMRevealButton(Delegate* newDelegate, PMStyle newStyle)
    : style(std::move(newStyle)),
      delegate(newDelegate)
{
    preset.valid = false;
    preset.displayName = "Unknown";

    // Without arrows the buttons never become children, so they are neither drawn nor clickable,
    // though the enabling and layout code still runs on them.
    if (style.hasArrows)
    {
        leftButton.setImages(style.leftNormal, style.leftPressed, style.leftDisabled, this, style.arrowWidth,
                             style.arrowHeight);
        rightButton.setImages(style.rightNormal, style.rightPressed, style.rightDisabled, this, style.arrowWidth,
                              style.arrowHeight);
        addAndMakeVisible(leftButton);
        addAndMakeVisible(rightButton);
    }

    style.font.setHeight(style.fontHeight);
}

void PMRevealButton::setPreset(PresetStore::Preset newPreset)
{
    preset = std::move(newPreset);

    if (delegate != nullptr)
    {
        // The queries carry no argument, so the delegate must already know the new position when
        // setPreset is called.
        const bool previous = delegate->hasPreviousPreset();
        const bool next = delegate->hasNextPreset();
        setArrowsEnabled(previous, next);
    }
    repaint();
}

void PMRevealButton::setArrowsEnabled(bool previousEnabled, bool nextEnabled)
{
    setButtonEnabled(leftButton, previousEnabled);
    setButtonEnabled(rightButton, nextEnabled);
}

void PMRevealButton::buttonClicked(PMSimpleButton* button)
{
    if (delegate == nullptr)
        return;

    if (button == &leftButton)
        delegate->selectPreviousPreset();
    else if (button == &rightButton)
        delegate->selectNextPreset();
}

void PMRevealButton::mouseDown(const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void PMRevealButton::mouseUp(const juce::MouseEvent& event)
{
    if (! pressed)
        return;

    // Cleared before the callback, which may destroy this bar. A release outside the bar only
    // resets the look.
    pressed = false;

    const bool inside = getLocalBounds().contains(event.getEventRelativeTo(this).getPosition());

    juce::Component::SafePointer<PMRevealButton> alive(this);

    if (inside && delegate != nullptr)
        delegate->revealPresetManager();

    if (alive != nullptr)
        repaint();
}

void PMRevealButton::paint(juce::Graphics& g)
{
    if (style.background.isValid())
        g.drawImage(style.background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    g.setColour(preset.valid ? style.validColour : style.invalidColour);
    g.setFont(style.font);

    // Opacity is set after setColour, which would replace it, and after the background is drawn,
    // so a press fades only the name.
    if (pressed)
        g.setOpacity(0.7f);

    g.drawText(preset.displayName,
               juce::Rectangle<float>((float) textX, (float) textY, (float) getWidth(), (float) getHeight()),
               juce::Justification(justification), true);
}

void PMRevealButton::resized()
{
    const int h = getHeight();
    leftButton.setBounds(0, 0, h, h);
    rightButton.setBounds(getWidth() - h, 0, h, h);
}
} // namespace vamel
