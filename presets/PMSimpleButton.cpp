/*
 * Tracks a press and reports a click to the delegate when the mouse is released inside the button.
 * The enabled flag is separate from the Component's own, so mouse events still arrive while it is
 * off and are filtered here. The flag and the pressed state also choose the picture in paint.
 * setImages does not repaint, while setButtonEnabled does.
 */
#include "presets/PMSimpleButton.h"

#include "presets/PMResources.h"

namespace vamel
{
void PMSimpleButton::setImages(juce::Image normal, juce::Image pressedImg, juce::Image disabled, Delegate* newDelegate,
                               float width, float height)
{
    normalImage = std::move(normal);
    pressedImage = std::move(pressedImg);
    disabledImage = std::move(disabled);
    delegate = newDelegate;
    drawnWidth = width;
    drawnHeight = height;
}

void PMSimpleButton::mouseDown(const juce::MouseEvent&)
{
    if (! enabled)
        return;

    pressed = true;
    repaint();
}

void PMSimpleButton::mouseUp(const juce::MouseEvent& event)
{
    if (! enabled || ! pressed)
        return;

    pressed = false;

    const bool inside = getLocalBounds().contains(event.getEventRelativeTo(this).getPosition());

    // The delegate may take the button's owner apart while it handles the click.
    juce::Component::SafePointer<PMSimpleButton> alive(this);

    if (inside && delegate != nullptr)
        delegate->buttonClicked(this);

    if (alive != nullptr)
        repaint();
}

void PMSimpleButton::paint(juce::Graphics& g)
{
    if (! normalImage.isValid())
    {
        g.fillAll(juce::Colour(0xff000000));
        g.setColour(juce::Colour(enabled ? 0xffffffff : 0xff808080));
        g.setFont(14.0f);
        g.drawText(text, 0, 0, getWidth(), getHeight(), juce::Justification::centred, true);
        return;
    }

    auto target = getLocalBounds().toFloat();
    // A 48 by 24 picture in a 60 by 30 button is drawn at (6, 3).
    if (drawnWidth > 0.0f && drawnHeight > 0.0f)
        target = { (float) getWidth() / 2.0f - drawnWidth / 2.0f, (float) getHeight() / 2.0f - drawnHeight / 2.0f,
                   drawnWidth, drawnHeight };

    // Disabled wins over pressed. A missing pressed or disabled picture draws nothing; the text
    // fallback covers only a missing normal one.
    const auto& image = ! enabled ? disabledImage : (pressed ? pressedImage : normalImage);
    if (image.isValid())
        g.drawImage(image, target, juce::RectanglePlacement::stretchToFit);
}

void setButtonEnabled(PMSimpleButton& button, bool enabled)
{
    if (button.enabled == enabled)
        return;

    button.enabled = enabled;
    button.repaint();
}

void setButtonPictures(PMSimpleButton& button, const juce::String& stem, bool hasDisabledPicture,
                       PMSimpleButton::Delegate* delegate, float drawnWidth, float drawnHeight)
{
    // The stem pm_cancel asks for pm_cancel_default.png. The raw pointer is valid only until the
    // end of the statement, which is enough because getImage needs the name just for the lookup.
    const auto normal = PMResources::getImage((stem + "_default.png").toRawUTF8());
    const auto pressed = PMResources::getImage((stem + "_mousedown.png").toRawUTF8());
    const auto disabled = hasDisabledPicture ? PMResources::getImage((stem + "_disabled.png").toRawUTF8()) : normal;
    button.setImages(normal, pressed, disabled, delegate, drawnWidth, drawnHeight);
}
} // namespace vamel
