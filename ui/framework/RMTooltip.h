#pragma once

#include "ui/framework/RMLabelStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
class RMAssetArchive;

// Marker for the components that hold tooltips: a tooltip attaches itself to the nearest
// ancestor of its target that is one.
class RMTooltipParent
{
public:
    virtual ~RMTooltipParent() = default;
};

// A small box beside a control that fades in and out on its own 16 ms timer. It never takes the
// mouse and stays attached (at opacity 0) to its last parent until the next show.
class RMTooltip : public juce::Component, public juce::Timer
{
public:
    static constexpr int fadeIntervalMs = 16;

    RMTooltip();
    ~RMTooltip() override;

    void paint(juce::Graphics& g) override;
    void timerCallback() override;

    virtual void drawBox(juce::Graphics& g);
    virtual void drawText(juce::Graphics& g);

    // Attaches the tooltip to the target's nearest RMTooltipParent, places a width x height box by
    // position (offset is the gap to the target's edge, offsetPair moves the anchor), blanks the
    // text and starts fading in. Without a target, or without such an ancestor, the tooltip is
    // not moved (in the second case it is taken off its old parent) but still fades in.
    virtual void show(juce::Component* target, int width, int height, RMLabelPosition position, float offset,
                      juce::Point<float> offsetPair, int justificationFlags);

    void setText(const juce::String& newText);

    // Starts fading out.
    void hide();

    float border = 0.5f;
    bool showing = false;
    juce::String text;
    juce::Colour textColour { 0xa0000000 };
    juce::Colour fillColour { 0xd0ffffe0 };
    juce::Colour outlineColour { 0xa0000000 };
    // The measuring font of the owner; VellumTooltip draws with a font of its own.
    juce::Font font;
    float alpha = 0.0f;
    float fadeStep = 0.1f;
    float cornerRadius = 2.0f;
    int justification = juce::Justification::centred;

private:
    JUCE_DECLARE_NON_COPYABLE(RMTooltip)
};

// The framework's tooltip: a nine-slice box with an arrow from the asset archive, text in
// Overpass Regular 14, 0xff4a4a4a.
class VellumTooltip : public RMTooltip
{
public:
    explicit VellumTooltip(RMAssetArchive& archive);

    // Cuts the box picture into corners of a third of its width, two-pixel edge strips and the
    // colour of its middle pixel.
    void setBoxImage(const juce::Image& image);

    void drawBox(juce::Graphics& g) override;
    void drawText(juce::Graphics& g) override;

    // Shows the arrow; the box is 5 wider than asked and always 36 high.
    void show(juce::Component* target, int width, int height, RMLabelPosition position, float offset,
              juce::Point<float> offsetPair, int justificationFlags) override;

    juce::Colour centreColour { 0x00000000 };
    juce::Image topEdge;
    juce::Image leftEdge;
    juce::Image rightEdge;
    juce::Image bottomEdge;
    juce::Image topLeft;
    juce::Image topRight;
    juce::Image bottomLeft;
    juce::Image bottomRight;
    bool showArrow = false;
    juce::Image arrowImage;
    float pieceSize = 0.0f;
    // Hides RMTooltip::font, which stays JUCE's default font for measuring.
    juce::Font font;

private:
    JUCE_DECLARE_NON_COPYABLE(VellumTooltip)
};
} // namespace vamel
