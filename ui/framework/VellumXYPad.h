#pragma once

#include "ui/framework/RMBackgroundElement.h"
#include "ui/framework/RMParameterComponent.h"
#include "ui/framework/VellumPlate.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
class RMAssetArchive;

// Two parameters on one square: dragging moves the horizontal one with x and the vertical one
// with y (0 at the bottom). The panel behind it and the two axis labels go into the
// pre-rendered background; the pad paints only the dashed cross and the handle.
class VellumXYPad : public RMParameterComponent, public RMBackgroundElement
{
public:
    static constexpr int multiParameterIndex = -2;

    VellumXYPad() = default;

    // Binds both axes and reads their values from delegate (which must be given), loads the
    // handle images and the panel.
    void setup(int xParameterIndex, int yParameterIndex, RMParameterDelegate* delegate, RMAssetArchive& archive,
               const juce::String& xAxisLabel, const juce::String& yAxisLabel);

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // Sets the axis whose index this is (both when the indices are the same) and repaints.
    void setParameterValue(int index, float newValue) override;

    // Takes both axes' values from the delegate, horizontal first; true when one changed.
    bool updateFromDelegate(bool notify) override;

    // The panel, the horizontal label centred at the bottom and the vertical one turned to read
    // upwards at the left.
    void drawCustom(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> position) override;

    // Where the handle is drawn for the current values, 8 pixels inside every edge.
    juce::Rectangle<float> getHandleBounds() const;

    RMLabelStyle axisStyle;
    juce::Point<int> lastMousePosition;
    bool dragging = false;
    int xIndex = unbound;
    int yIndex = unbound;
    float xValue = 0.0f;
    float yValue = 0.0f;
    float handleWidth = 0.0f;
    float handleHeight = 0.0f;
    juce::Image activeImage;
    juce::Image defaultImage;
    juce::String xLabel;
    juce::String yLabel;
    VellumPlate plate;

private:
    JUCE_DECLARE_NON_COPYABLE(VellumXYPad)
};
} // namespace vamel
