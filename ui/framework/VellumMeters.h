#pragma once

#include "ui/framework/RMMeters.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
class RMAssetArchive;

// The left and right LED columns side by side, with the fall-back ballistics: a higher level
// shows at once, a lower one brings the shown level down by 1 dB per update.
class VellumMeters : public juce::Component
{
public:
    // Levels above this count as this, so that a shown level can always fall again.
    static constexpr float maxLevelDb = 100.0f;

    VellumMeters() = default;

    // The LED pictures for both meters, 30 vertical LEDs of size 4; adds both meters.
    void loadLedImages(RMAssetArchive& archive);

    void setLevels(float leftDb, float rightDb);

    void resized() override;

    RMMeters left;
    RMMeters right;

private:
    JUCE_DECLARE_NON_COPYABLE(VellumMeters)
};
} // namespace vamel
