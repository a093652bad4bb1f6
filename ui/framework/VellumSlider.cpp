/*
 * Configures the base slider for one of two orientations and paints its moving part. The base
 * class supplies the track and handle rectangles, and only the label goes into the background.
 */
#include "ui/framework/VellumSlider.h"

#include "ui/framework/RMAssetArchive.h"

namespace vamel
{
void VellumSlider::setup(int newParameterIndex, RMParameterDelegate* newDelegate, RMAssetArchive& archive,
                         const juce::String& label, bool isHorizontal)
{
    handleImages[0] = loadArchiveImage(archive, "fader_handle_horizontal.png");
    handleImages[1] = loadArchiveImage(archive, "fader_handle_vertical.png");

    setParameterIndex(newParameterIndex);
    setDelegate(newDelegate);

    if (isHorizontal)
    {
        // The handle size is fixed here and not taken from the picture, which is stretched to fit
        // it.
        horizontal = true;
        handleImage = handleImages[0];
        handleWidth = 14.0f;
        handleHeight = 42.0f;
    }
    else
    {
        horizontal = false;
        handleImage = handleImages[1];
        handleWidth = 38.0f;
        handleHeight = 18.0f;
    }

    auto labelStyle = makeRegularLabelStyle(archive, { 0.0f, 0.0f });
    labelStyle.position = RMLabelPosition::below;
    labelStyle.offsetX = 0.0f;
    labelStyle.offsetY = 0.0f;

    // An empty image means the background gets no marks for this fader, just the label.
    setImage({});
    labelText = label;
    style = labelStyle;

    trackWidth = 2.0f;
}

void VellumSlider::paint(juce::Graphics& g)
{
    const auto track = getTrackBounds();

    if (track.getWidth() > 0.0f && track.getHeight() > 0.0f)
    {
        g.setColour(juce::Colour(0xff868a8d));
        g.fillRoundedRectangle(track, 1.5f);
    }

    // Drawn after the track so that the handle covers it.
    drawImageStretched(g, handleImage, getHandleBounds());
}
} // namespace vamel
