/*
 * Takes the knob's size from its front picture, hands marks and label to the base class for the
 * background, and paints the moving part itself. Call setup before setPosition, which uses the
 * size found there. As setup selects size 1, the code-drawn form needs sizeIndex set to 0
 * afterwards.
 */
#include "ui/framework/VellumKnob.h"

#include "ui/framework/RMAssetArchive.h"

#include <cmath>

namespace vamel
{
void VellumKnob::setup(int newParameterIndex, RMParameterDelegate* newDelegate, RMAssetArchive& archive,
                       const juce::String& label)
{
    sizeIndex = 1;
    marksIndex = 3;

    const auto front = loadArchiveImage(archive, knobFrontImageName(sizeIndex));
    // A picture 88 pixels wide makes a knob of 44 units. A missing picture gives size 0, so the
    // knob has no area.
    knobWidth = static_cast<float>(front.getWidth()) * 0.5f;
    knobHeight = static_cast<float>(front.getHeight()) * 0.5f;

    setParameterIndex(newParameterIndex);
    setDelegate(newDelegate);
    knobImage = front;

    auto labelStyle = makeRegularLabelStyle(archive, { 0.0f, 0.0f });
    labelStyle.offsetX = 0.0f;
    labelStyle.offsetY = 10.0f;

    setImageAndLabel(loadArchiveImage(archive, knobMarksImageName(sizeIndex, marksIndex)), label, labelStyle);
}

void VellumKnob::paint(juce::Graphics& g)
{
    if (sizeIndex != 0)
        paintKnobImage(g);
    else
        drawExtraSmallKnob(g);
}

void VellumKnob::drawExtraSmallKnob(juce::Graphics& g)
{
    const auto twoPi = juce::MathConstants<float>::twoPi;
    const auto pi = juce::MathConstants<float>::pi;
    // With y pointing down, sin and cos of pi minus the angle place the dot clockwise from the
    // top: angle 0 gives b = pi, the top centre.
    const float b = static_cast<float>(juce::MathConstants<double>::pi - static_cast<double>(valueToAngle(value)));
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());

    g.setColour(juce::Colour(0xfffafafa));
    g.fillEllipse(0.0f, 0.0f, w, h);

    g.setColour(juce::Colour(0xff4a4a4a));
    const float rx = (w - 4.0f) * 0.5f;
    const float ry = (h - 4.0f) * 0.5f;
    juce::Path ring;

    if (rx > 0.0f)
    {
        // This reduces to pi - b, the pointer's angle again. The arc starts 0.3 radians after it
        // and ends 0.3 before it, which leaves a gap of 0.6 around the dot.
        const float e = twoPi - (b + pi);
        ring.addCentredArc(rx + 2.0f, ry + 2.0f, rx, ry, 0.0f, e + 0.3f, e + twoPi - 0.3f, true);
    }

    g.strokePath(ring, juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.fillEllipse(w / 2.0f + (w / 2.0f - 2.0f) * std::sin(b) - 1.5f, h / 2.0f + (h / 2.0f - 2.0f) * std::cos(b) - 1.5f,
                  3.0f, 3.0f);
}

void VellumKnob::setPosition(float x, float y)
{
    setBounds(static_cast<int>(x), static_cast<int>(y), static_cast<int>(knobWidth), static_cast<int>(knobHeight));
}

void VellumKnob::drawLabel(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> position)
{
    if (showLabel)
        RMImageKnob::drawLabel(g, bounds, position);
}
} // namespace vamel
