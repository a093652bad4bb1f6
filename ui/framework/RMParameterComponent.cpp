/*
 * Keeps parameter widgets and the delegate that owns the parameter values in step. Pointer, wheel
 * and reset input store a value and then report it through valueChanged; in the other direction
 * updateFromDelegate pulls the delegate's value in, and refreshParameterWidgets does so for a
 * whole component tree. The delegate is a raw pointer that is not owned here and may be null, so
 * it is checked before use. It must stay alive for as long as a widget points to it.
 */
#include "ui/framework/RMParameterComponent.h"

namespace vamel
{
void RMParameterDelegate::valueChanged(RMParameterComponent*, int, float) {}
void RMParameterDelegate::mouseEntered(RMParameterComponent*, int) {}
void RMParameterDelegate::mouseExited(RMParameterComponent*, int) {}
void RMParameterDelegate::gestureBegin(RMParameterComponent*, int) {}
void RMParameterDelegate::gestureEnd(RMParameterComponent*, int) {}

juce::String RMParameterDelegate::getValueText(int)
{
    return "strVal";
}

juce::String RMParameterDelegate::getParameterID(int parameterIndex)
{
    return "PAR" + juce::String(parameterIndex);
}

float RMParameterDelegate::getDefaultValue(int)
{
    return 0.0f;
}

float RMParameterDelegate::getValue(int)
{
    return 0.0f;
}

//==============================================================================
void RMParameterComponent::setDelegate(RMParameterDelegate* newDelegate)
{
    delegate = newDelegate;
}

// Stores the value as given: it is not limited to 0..1 and the delegate is not told.
void RMParameterComponent::setValue(float newValue, bool repaintComponent)
{
    value = newValue;

    if (repaintComponent)
        repaint();
}

void RMParameterComponent::setValueAndRepaint(float newValue)
{
    setValue(newValue, true);
}

float RMParameterComponent::getValue() const
{
    return value;
}

void RMParameterComponent::setParameterIndex(int newParameterIndex)
{
    parameterIndex = newParameterIndex;
}

int RMParameterComponent::getParameterIndex() const
{
    return parameterIndex;
}

float RMParameterComponent::getCurrentValue() const
{
    return getValue();
}

void RMParameterComponent::setParameterValue(int, float newValue)
{
    setValueAndRepaint(newValue);
}

bool RMParameterComponent::updateFromDelegate(bool notify)
{
    if (delegate == nullptr)
        return false;

    const float current = delegate->getValue(parameterIndex);

    // An exact comparison works because the value is stored just as received, so an unchanged
    // parameter costs no repaint.
    if (current == value)
        return false;

    setValueAndRepaint(current);

    // Passes value, not current, so the delegate hears what the virtual setter really stored.
    if (notify)
        delegate->valueChanged(this, parameterIndex, value);

    return true;
}

void RMParameterComponent::reportMouseEnter()
{
    if (delegate != nullptr)
        delegate->mouseEntered(this, parameterIndex);

    repaint();
}

void RMParameterComponent::reportMouseExit()
{
    if (delegate != nullptr)
        delegate->mouseExited(this, parameterIndex);

    repaint();
}

void RMParameterComponent::beginPointerGesture(const juce::MouseEvent& event, juce::Point<int>& lastMousePosition)
{
    if (! isEnabled())
        return;

    // Recorded even without a delegate, because the next drag measures its movement from here.
    lastMousePosition = event.getMouseDownPosition();

    if (delegate != nullptr)
        delegate->gestureBegin(this, parameterIndex);
}

void RMParameterComponent::endPointerGesture()
{
    if (! isEnabled())
        return;

    if (delegate != nullptr)
        delegate->gestureEnd(this, parameterIndex);
}

void RMParameterComponent::setValueFromPointer(float newValue)
{
    // Stored before the report, so a delegate that calls getValue inside valueChanged already
    // reads the new value.
    value = juce::jlimit(0.0f, 1.0f, newValue);

    if (delegate != nullptr)
        delegate->valueChanged(this, parameterIndex, value);

    repaint();
}

void RMParameterComponent::stepValueByWheel(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled())
        return;

    // With value 0.5 and deltaY 0.5 the result is 0.6, or 0.51 with Alt; setValueFromPointer
    // limits it at the ends.
    const double step = event.mods.isAltDown() ? 0.02 : 0.2;
    setValueFromPointer(static_cast<float>(static_cast<double>(value) + static_cast<double>(wheel.deltaY) * step));
}

void RMParameterComponent::resetToDefaultValue()
{
    if (! isEnabled() || delegate == nullptr)
        return;

    // The default is stored without limiting, so the delegate must supply one within the widget's
    // range.
    value = delegate->getDefaultValue(parameterIndex);
    delegate->gestureBegin(this, parameterIndex);
    delegate->valueChanged(this, parameterIndex, value);
    delegate->gestureEnd(this, parameterIndex);
    repaint();
}

//==============================================================================
void refreshParameterWidgets(juce::Component& root)
{
    // This is a copy of the child list, so children added or removed during the loop do not
    // disturb the iteration.
    const auto children = root.getChildren();

    for (auto* child : children)
    {
        if (auto* widget = dynamic_cast<RMParameterComponent*>(child))
        {
            // Only -1 is skipped; a widget with index -2 is still asked to update, through its own
            // override if it has one.
            if (widget->getParameterIndex() != RMParameterComponent::unbound)
                widget->updateFromDelegate(false);
        }
        else if (child != nullptr)
        {
            refreshParameterWidgets(*child);
        }
    }
}
} // namespace vamel
