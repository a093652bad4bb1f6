#include "ui/framework/RMParameterComponent.h"

namespace vamel
{
void RMParameterDelegate::valueChanged (RMParameterComponent*, int, float) {}
void RMParameterDelegate::mouseEntered (RMParameterComponent*, int) {}
void RMParameterDelegate::mouseExited (RMParameterComponent*, int) {}
void RMParameterDelegate::gestureBegin (RMParameterComponent*, int) {}
void RMParameterDelegate::gestureEnd (RMParameterComponent*, int) {}

juce::String RMParameterDelegate::getValueText (int)
{
    return "strVal";
}

juce::String RMParameterDelegate::getParameterID (int parameterIndex)
{
    return "PAR" + juce::String (parameterIndex);
}

float RMParameterDelegate::getDefaultValue (int)
{
    return 0.0f;
}

float RMParameterDelegate::getValue (int)
{
    return 0.0f;
}

//==============================================================================
void RMParameterComponent::setDelegate (RMParameterDelegate* newDelegate)
{
    delegate = newDelegate;
}

void RMParameterComponent::setValue (float newValue, bool repaintComponent)
{
    value = newValue;

    if (repaintComponent)
        repaint();
}

void RMParameterComponent::setValueAndRepaint (float newValue)
{
    setValue (newValue, true);
}

float RMParameterComponent::getValue() const
{
    return value;
}

void RMParameterComponent::setParameterIndex (int newParameterIndex)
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

void RMParameterComponent::setParameterValue (int, float newValue)
{
    setValueAndRepaint (newValue);
}

bool RMParameterComponent::updateFromDelegate (bool notify)
{
    if (delegate == nullptr)
        return false;

    const float current = delegate->getValue (parameterIndex);

    if (current == value)
        return false;

    setValueAndRepaint (current);

    if (notify)
        delegate->valueChanged (this, parameterIndex, value);

    return true;
}

//==============================================================================
void refreshParameterWidgets (juce::Component& root)
{
    const auto children = root.getChildren();

    for (auto* child : children)
    {
        if (auto* widget = dynamic_cast<RMParameterComponent*> (child))
        {
            if (widget->getParameterIndex() != RMParameterComponent::unbound)
                widget->updateFromDelegate (false);
        }
        else if (child != nullptr)
        {
            refreshParameterWidgets (*child);
        }
    }
}
} // namespace vamel
