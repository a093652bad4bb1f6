#pragma once

#include "ui/framework/RMLabelStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vamel
{
class RMDynamicImage;

// Mix-in for widgets that put a picture, custom drawing and a caption into the pre-rendered
// background. In the drawing operations bounds supplies the component's size in the target
// drawing (its x and y are those of the component in its parent) and position the target point
// of the component's top-left corner.
class RMBackgroundElement
{
public:
    RMBackgroundElement() = default;
    virtual ~RMBackgroundElement() = default;

    // The picture at imageWidth x imageHeight, centred on the component and moved by the offsets.
    virtual void drawImage(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> position);

    // The caption in the style's font and colour inside getLabelBounds.
    virtual void drawLabel(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> position);

    virtual void drawCustom(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> position);

    // Draws picture, custom content and caption of this element (whose component is component)
    // with its top-left corner at (x, y) of target, in target pixels and without any transform.
    virtual void renderInto(juce::Component& component, float x, float y, RMDynamicImage& target);

    // The caption box: the text's width by the font height + 5, placed by the style's position and
    // moved by its offsets; the empty rectangle without a caption.
    virtual juce::Rectangle<float> getLabelBounds(juce::Rectangle<float> bounds, juce::Point<float> position);

    virtual void setImageAndLabel(const juce::Image& newImage, const juce::String& text, const RMLabelStyle& newStyle);

    // Stores the picture; the drawn size becomes its pixel size (0 x 0 for a null image).
    virtual void setImage(const juce::Image& newImage);

    RMLabelStyle style;
    juce::Image image;
    juce::String labelText;
    float imageOffsetX = 0.0f;
    float imageOffsetY = 0.0f;
    float imageWidth = 0.0f;
    float imageHeight = 0.0f;
};

// Draws image stretched into target, skipping null images, empty or negative rectangles and an
// empty clip region.
void drawImageStretched(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> target);

// A nine-slice picture cut into its four corners (a third of its size each way) and four edges
// (two pixels long, from the middle of each side), with the colour of its centre pixel. Null
// pieces, a size of 0 and no colour for a null picture.
struct NineSlicePieces
{
    juce::Image topLeft, top, topRight;
    juce::Image left, right;
    juce::Image bottomLeft, bottom, bottomRight;
    juce::Colour centre;
    int cornerWidth = 0;
    int cornerHeight = 0;
};

NineSlicePieces cutNineSlice(const juce::Image& image);
} // namespace vamel
