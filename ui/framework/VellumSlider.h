#pragma once

#include "ui/framework/RMSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
class RMAssetArchive;

// The Vellum fader: a drawn 2-pixel track with a handle image from the asset archive and its
// label in the pre-rendered background.
class VellumSlider : public RMSlider
{
public:
    VellumSlider() = default;

    // Loads both handle images, binds the fader and picks the orientation (horizontal: handle
    // 14 x 42; vertical: 38 x 18); the label in the regular caption style, below.
    void setup(int parameterIndex, RMParameterDelegate* delegate, RMAssetArchive& archive, const juce::String& label,
               bool isHorizontal);

    // The track in 0xff868a8d, rounded by 1.5, then the handle image; no drawn handle.
    void paint(juce::Graphics& g) override;

    // [0] horizontal, [1] vertical.
    juce::Image handleImages[2];

private:
    JUCE_DECLARE_NON_COPYABLE(VellumSlider)
};
} // namespace vamel
