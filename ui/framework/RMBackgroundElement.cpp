/*
 * Draws one element's picture, custom content and caption into the background image, and cuts
 * nine-slice pictures into pieces. renderInto doubles the component's bounds and passes them, with
 * the target point, to drawImage, drawCustom and drawLabel in turn. Because the context has no
 * transform, picture sizes, font heights and offsets all count in target pixels. The setters only
 * store what the next rendering will use.
 */
#include "ui/framework/RMBackgroundElement.h"

#include "ui/framework/RMBackground.h"

namespace vamel
{
void drawImageStretched(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> target)
{
    // Writing the size tests as negated comparisons also rejects NaN, for which every comparison
    // is false.
    if (! image.isValid() || ! (target.getWidth() > 0.0f) || ! (target.getHeight() > 0.0f) || g.isClipEmpty())
        return;

    g.drawImage(image, target, juce::RectanglePlacement::stretchToFit);
}

namespace
{
// A sub-image of that rectangle; a null image for an empty or negative one.
juce::Image cutPiece(const juce::Image& image, int x, int y, int w, int h)
{
    if (! image.isValid() || w <= 0 || h <= 0)
        return {};

    // The piece refers to the source's pixels instead of copying them.
    return image.getClippedImage({ x, y, w, h });
}
} // namespace

NineSlicePieces cutNineSlice(const juce::Image& image)
{
    const int w = image.isValid() ? image.getWidth() : 0;
    const int h = image.isValid() ? image.getHeight() : 0;
    // Integer thirds: a 30 x 30 picture gives c = d = 10, right-hand pieces starting at 2 * c =
    // 20, and a top edge taken from columns 14 and 15. A side shorter than 3 gives 0, for which
    // cutPiece returns null corners.
    const int c = w / 3;
    const int d = h / 3;

    NineSlicePieces pieces;
    pieces.topLeft = cutPiece(image, 0, 0, c, d);
    pieces.top = cutPiece(image, w / 2 - 1, 0, 2, d);
    pieces.topRight = cutPiece(image, 2 * c, 0, c, d);
    pieces.left = cutPiece(image, 0, h / 2 - 2, c, 2);
    pieces.right = cutPiece(image, 2 * c, h / 2 - 1, c, 2);
    pieces.bottomLeft = cutPiece(image, 0, 2 * d, c, d);
    pieces.bottom = cutPiece(image, w / 2 - 1, 2 * d, 2, d);
    pieces.bottomRight = cutPiece(image, 2 * c, 2 * d, c, d);
    pieces.centre = image.isValid() ? image.getPixelAt(w / 2, h / 2) : juce::Colour();
    pieces.cornerWidth = c;
    pieces.cornerHeight = d;
    return pieces;
}

void RMBackgroundElement::drawImage(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> position)
{
    if (! image.isValid())
        return;

    // Centres by half sizes: at position 40, with bounds 100 wide and a picture 60 wide, the left
    // edge is 40 + 50 - 30 = 60 before the offset.
    const juce::Rectangle<float> destination(position.x + bounds.getWidth() / 2.0f - imageWidth / 2.0f + imageOffsetX,
                                             position.y + bounds.getHeight() / 2.0f - imageHeight / 2.0f + imageOffsetY,
                                             imageWidth, imageHeight);
    drawImageStretched(g, image, destination);
}

void RMBackgroundElement::drawLabel(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> position)
{
    if (labelText.isEmpty())
        return;

    g.setFont(style.font);
    g.setColour(style.colour);
    // The box is 5 pixels taller than the font, so the justification decides on which side that
    // slack falls: away from the component. The last argument allows an ellipsis if the text does
    // not fit.
    g.drawText(labelText, getLabelBounds(bounds, position), getLabelJustification(style.position), true);
}

// Empty hook for subclasses, called between the picture and the caption.
void RMBackgroundElement::drawCustom(juce::Graphics&, juce::Rectangle<float>, juce::Point<float>) {}

void RMBackgroundElement::renderInto(juce::Component& component, float x, float y, RMDynamicImage& target)
{
    // A graphics context needs a valid image to draw on.
    if (! target.getImage().isValid())
        return;

    juce::Graphics g(target.getImage());
    const auto area = component.getBounds().toFloat();
    const juce::Rectangle<float> bounds(area.getX() * 2.0f, area.getY() * 2.0f, area.getWidth() * 2.0f,
                                        area.getHeight() * 2.0f);
    const juce::Point<float> position(x, y);

    // The order is the stacking: custom content covers the picture, and the caption covers both.
    drawImage(g, bounds, position);
    drawCustom(g, bounds, position);
    drawLabel(g, bounds, position);
}

juce::Rectangle<float> RMBackgroundElement::getLabelBounds(juce::Rectangle<float> bounds, juce::Point<float> position)
{
    if (labelText.isEmpty())
        return {};

    const float w = style.font.getStringWidthFloat(labelText);
    // The width comes from the font but the height from fontHeight, so the two must be kept in
    // step when a style is edited.
    const float h = style.fontHeight + 5.0f;
    const float bx = position.x, by = position.y;
    const float width = bounds.getWidth(), height = bounds.getHeight();

    // These starting values equal the below case and serve position codes outside the enumeration.
    // For a component at (100, 50) sized 80 x 40, with text 30 wide and fontHeight 24, h is 29 and
    // the box starts at (125, 90); above would give y = 50 - 29 = 21.
    float x = bx + width / 2.0f - w / 2.0f;
    float y = by + height;

    switch (style.position)
    {
        case RMLabelPosition::above:
            x = bx + width / 2.0f - w / 2.0f;
            y = by - h;
            break;
        case RMLabelPosition::right:
            x = bx + width;
            y = by + height / 2.0f - h / 2.0f;
            break;
        case RMLabelPosition::below:
            x = bx + width / 2.0f - w / 2.0f;
            y = by + height;
            break;
        case RMLabelPosition::left:
            x = bx - w;
            y = by + height / 2.0f - h / 2.0f;
            break;
        case RMLabelPosition::aboveLeft:
            x = bx;
            y = by - h;
            break;
        case RMLabelPosition::aboveRight:
            x = bx + width - w;
            y = by - h;
            break;
        case RMLabelPosition::belowLeft:
            x = bx;
            y = by + height;
            break;
        case RMLabelPosition::belowRight:
            x = bx + width - w;
            y = by + height;
            break;
        case RMLabelPosition::centred:
            x = bx + width / 2.0f - w / 2.0f;
            y = by + height / 2.0f - h / 2.0f;
            break;
    }

    return { x + style.offsetX, y + style.offsetY, w, h };
}

void RMBackgroundElement::setImageAndLabel(const juce::Image& newImage, const juce::String& text,
                                           const RMLabelStyle& newStyle)
{
    // Going through setImage keeps the drawn size matched to the new picture.
    setImage(newImage);
    labelText = text;
    style = newStyle;
}

void RMBackgroundElement::setImage(const juce::Image& newImage)
{
    image = newImage;
    // Overwrites an earlier custom size, so a different drawn size has to be set after this call.
    imageWidth = static_cast<float>(image.getWidth());
    imageHeight = static_cast<float>(image.getHeight());
}
} // namespace vamel
