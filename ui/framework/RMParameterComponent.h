#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
class RMParameterComponent;

// The owner of parameter widgets: receives their gestures and values and supplies parameter
// values. The base behaviour does nothing and reports 0.
class RMParameterDelegate
{
public:
    virtual ~RMParameterDelegate() = default;

    virtual void valueChanged(RMParameterComponent* component, int parameterIndex, float value);
    virtual void mouseEntered(RMParameterComponent* component, int parameterIndex);
    virtual void mouseExited(RMParameterComponent* component, int parameterIndex);
    virtual void gestureBegin(RMParameterComponent* component, int parameterIndex);
    virtual void gestureEnd(RMParameterComponent* component, int parameterIndex);
    virtual juce::String getValueText(int parameterIndex);
    virtual juce::String getParameterID(int parameterIndex);
    virtual float getDefaultValue(int parameterIndex);
    virtual float getValue(int parameterIndex);
};

// A widget bound to one parameter: its delegate, its normalised value and the parameter index
// (-1 when unbound; -2 for widgets that edit several parameters themselves).
class RMParameterComponent : public juce::Component
{
public:
    static constexpr int unbound = -1;

    RMParameterComponent() = default;
    ~RMParameterComponent() override = default;

    virtual void setDelegate(RMParameterDelegate* newDelegate);
    virtual void setValue(float newValue, bool repaintComponent);
    virtual void setValueAndRepaint(float newValue);
    virtual float getValue() const;
    virtual void setParameterIndex(int newParameterIndex);
    virtual int getParameterIndex() const;
    virtual float getCurrentValue() const;
    virtual void setParameterValue(int parameterIndex, float newValue);

    // Takes the parameter's value from the delegate; true when it changed. With notify the
    // delegate hears of the new value through valueChanged.
    virtual bool updateFromDelegate(bool notify);

    RMParameterDelegate* getDelegate() const noexcept { return delegate; }

protected:
    // The pointer conventions of the controls bound to one parameter (the knob and the fader).
    // Every call to the delegate is skipped when there is none. Hover is reported also when the
    // control is disabled; the others do nothing then.
    void reportMouseEnter();
    void reportMouseExit();

    // lastMousePosition = the press position, then gestureBegin. No repaint.
    void beginPointerGesture(const juce::MouseEvent& event, juce::Point<int>& lastMousePosition);
    void endPointerGesture();

    // Limits newValue to 0..1, stores it, reports it through valueChanged and repaints.
    void setValueFromPointer(float newValue);

    // value + deltaY x 0.2 (0.02 with Alt), in double precision; no gesture begin or end.
    void stepValueByWheel(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel);

    // The delegate's default value as one whole gesture, then a repaint; nothing without a delegate.
    void resetToDefaultValue();

    RMParameterDelegate* delegate = nullptr;
    float value = 0.0f;
    int parameterIndex = unbound;

private:
    JUCE_DECLARE_NON_COPYABLE(RMParameterComponent)
};

// Makes every bound widget below root take its parameter's value from its delegate, without
// reporting back. The children of a widget are not searched.
void refreshParameterWidgets(juce::Component& root);
} // namespace vamel
