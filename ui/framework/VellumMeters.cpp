/*
 * Gives two LED columns the same pictures and smooths their levels. Each setLevels call stores the
 * new level first and then has the column repaint the LEDs that changed. The fall is counted per
 * call, not in time, so the caller's rate sets its speed.
 */
#include "ui/framework/VellumMeters.h"

#include "ui/framework/RMAssetArchive.h"

#include <algorithm>

namespace vamel
{
namespace
{
void configure(RMMeters& meter, const juce::Image& greenLed, const juce::Image& yellowLed, const juce::Image& redLed,
               const juce::Image& offLed)
{
    meter.ledImages[0] = greenLed;
    meter.ledImages[1] = yellowLed;
    meter.ledImages[2] = redLed;
    meter.offImage = offLed;
    meter.ledCount = 30;
    meter.horizontal = false;
    meter.ledSize = 4.0f;
}

float nextLevel(float shown, float incoming)
{
    // NaN compares false and so falls like silence.
    incoming = std::min(incoming, VellumMeters::maxLevelDb);
    // From a shown -10, an incoming -3 shows -3, -10.5 shows -10.5, and -40 shows -11. The fall
    // ends at the incoming level.
    return incoming > shown - 1.0f ? incoming : shown - 1.0f;
}
} // namespace

void VellumMeters::loadLedImages(RMAssetArchive& archive)
{
    const auto greenLed = loadArchiveImage(archive, "led_green.png");
    const auto yellowLed = loadArchiveImage(archive, "led_yellow.png");
    const auto redLed = loadArchiveImage(archive, "led_red.png");
    const auto offLed = loadArchiveImage(archive, "led_off.png");

    configure(left, greenLed, yellowLed, redLed, offLed);
    configure(right, greenLed, yellowLed, redLed, offLed);

    addAndMakeVisible(left);
    addAndMakeVisible(right);
}

void VellumMeters::setLevels(float leftDb, float rightDb)
{
    left.levelDb = nextLevel(left.levelDb, leftDb);
    left.repaintChangedLeds();
    right.levelDb = nextLevel(right.levelDb, rightDb);
    right.repaintChangedLeds();
}

void VellumMeters::resized()
{
    // Leaves a gap of two pixels between the columns. At width 21 both are 9 wide, the left from 0
    // and the right from 11.
    const double half = getWidth() / 2.0;
    const int h = getHeight();
    const int meterWidth = static_cast<int>(half - 1.0);

    left.setBounds(0, 0, meterWidth, h);
    right.setBounds(static_cast<int>(half + 1.0), 0, meterWidth, h);
}
} // namespace vamel
