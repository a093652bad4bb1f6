/*
 * Paints the unchanging parts of a component tree into one image at twice the design resolution
 * and gives byte-level access to it. renderBackground replaces the RMDynamicImage and draws the
 * lower layers, then renderElementsInto walks the children and has the visible elements it reaches
 * draw themselves on top. It ends by renewing the held bitmap, so that pixel access starts from
 * the finished drawing. A null bitmap marks a null image, and the pixel methods test for it before
 * touching memory.
 */
#include "ui/framework/RMBackground.h"

#include <cstring>

namespace vamel
{
void DefaultPixelFilter::filter(std::uint32_t& out, std::uint32_t value)
{
    out = value;
}

//==============================================================================
RMDynamicImage::RMDynamicImage(int widthToUse, int heightToUse, std::unique_ptr<RMPixelFilter> filterToUse)
    : filter(std::move(filterToUse)),
      width(widthToUse),
      height(heightToUse),
      image(std::make_unique<juce::Image>())
{
    if (width > 0 && height > 0)
    {
        *image = juce::Image(juce::Image::ARGB, width, height, true, juce::NativeImageType());
        restoreBitmapAccess();
    }
}

RMDynamicImage::~RMDynamicImage()
{
    // The bitmap maps the image's pixels, so it is released first.
    bitmap.reset();
    image.reset();
}

void RMDynamicImage::restoreBitmapAccess()
{
    // Ends the old access before the new one starts; the assignment alone would build the second
    // BitmapData while the first still exists.
    bitmap.reset();

    if (image->isValid())
        bitmap = std::make_unique<juce::Image::BitmapData>(*image, juce::Image::BitmapData::readWrite);
}

std::uint8_t* RMDynamicImage::pixelAddress(int x, int y) const
{
    // Checks nothing: callers must first make sure that bitmap exists and that the point lies
    // inside the image.
    return bitmap->getPixelPointer(x, y);
}

std::uint32_t RMDynamicImage::getPixelAt(int x, int y) const
{
    if (bitmap == nullptr || ! juce::isPositiveAndBelow(x, width) || ! juce::isPositiveAndBelow(y, height))
        return 0;

    std::uint32_t value = 0;
    std::memcpy(&value, pixelAddress(x, y), sizeof(value));
    return value;
}

void RMDynamicImage::clear()
{
    if (bitmap == nullptr)
        return;

    // Goes line by line because rows may be padded beyond width * 4 bytes.
    for (int y = 0; y < height; ++y)
        std::memset(bitmap->getLinePointer(y), 0, static_cast<size_t>(width) * 4);
}

void RMDynamicImage::fade(int alphaStep, int colourStep)
{
    if (bitmap == nullptr)
        return;

    // The subtraction happens in int, so 10 - 16 gives -6 and is limited to 0 instead of wrapping
    // to 250.
    const auto lower = [](std::uint8_t& byte, int step)
    { byte = static_cast<std::uint8_t>(juce::jlimit(0, 255, byte - step)); };

    for (int y = 0; y < height; ++y)
    {
        auto* p = bitmap->getLinePointer(y);

        for (int x = 0; x < width; ++x, p += 4)
        {
            lower(p[0], colourStep);
            lower(p[1], colourStep);
            lower(p[2], colourStep);
            lower(p[3], alphaStep);
        }
    }
}

void RMDynamicImage::setPixelFilter(std::unique_ptr<RMPixelFilter> newFilter)
{
    // Destroys the previous filter, so a pointer obtained earlier from getPixelFilter is no longer
    // valid.
    filter = std::move(newFilter);
}

void RMDynamicImage::setColour(std::uint32_t argb)
{
    colour = juce::Colour(argb);

    const std::uint32_t alpha = argb >> 24;
    // Adding 127 before dividing rounds: channel 100 at alpha 128 gives 12927 / 255 = 50. The
    // result cannot exceed alpha, as premultiplied pixels require.
    const auto premultiply = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };

    pixel = (alpha << 24) | (premultiply((argb >> 16) & 0xff) << 16) | (premultiply((argb >> 8) & 0xff) << 8) |
            premultiply(argb & 0xff);
}

void RMDynamicImage::setPixel(int x, int y)
{
    setPixelColour(x, y, pixel);
}

void RMDynamicImage::setPixelColour(int x, int y, std::uint32_t value)
{
    // Must precede the limits below: without a bitmap the width may be 0, and jlimit(0, -1, x) is
    // not a valid range.
    if (bitmap == nullptr)
        return;

    // A 32-bit ARGB value in native byte order is JUCE's pixel layout: blue, green, red, alpha.
    const auto px = juce::jlimit(0, width - 1, x);
    const auto py = juce::jlimit(0, height - 1, y);
    std::memcpy(pixelAddress(px, py), &value, sizeof(value));
}

//==============================================================================
void RMBackground::renderBackground(juce::Component& component, float width, float height)
{
    // Points into dynamicImage, so it is cleared before that object is destroyed.
    renderedImage = nullptr;
    dynamicImage.reset();

    dynamicImage = std::make_unique<RMDynamicImage>(static_cast<int>(2.0f * width), static_cast<int>(2.0f * height),
                                                    std::make_unique<DefaultPixelFilter>());

    if (dynamicImage->getImage().isValid())
    {
        {
            // The enclosing block ends this context before the elements open their own on the same
            // image.
            juce::Graphics g(dynamicImage->getImage());
            g.fillAll(backgroundColour);

            if (backgroundImage.isValid())
                g.drawImage(backgroundImage, { 0.0f, 0.0f, 2.0f * width, 2.0f * height },
                            juce::RectanglePlacement::stretchToFit);

            if (delegate != nullptr)
            {
                // The scale lets the delegate draw in design units, its point (10, 5) landing on
                // pixel (20, 10).
                g.saveState();
                g.addTransform(juce::AffineTransform::scale(2.0f, 2.0f));
                delegate->drawBackground(g, width, height);
                g.restoreState();
            }
        }

        renderElementsInto(component.getChildren(), *dynamicImage, 0.0f, 0.0f);
    }

    dynamicImage->restoreBitmapAccess();
    // For an empty size this points to a null image, so users must test isValid as well as the
    // pointer.
    renderedImage = &dynamicImage->getImage();
}

void RMBackground::renderElementsInto(juce::Array<juce::Component*> children, RMDynamicImage& target, float x, float y)
{
    for (auto* child : children)
    {
        if (child == nullptr)
            continue;

        // With x = 10 and a child at 5 in its parent, the element starts at pixel (5 + 10) * 2 =
        // 30.
        if (auto* element = dynamic_cast<RMBackgroundElement*>(child); element != nullptr && child->isVisible())
            element->renderInto(*child, (static_cast<float>(child->getX()) + x) * 2.0f,
                                (static_cast<float>(child->getY()) + y) * 2.0f, target);

        // A layer that is itself an element has been drawn above; only its children are skipped.
        // An invisible child hides its whole subtree.
        if (dynamic_cast<RMBackgroundLayer*>(child) == nullptr && child->isVisible())
            renderElementsInto(child->getChildren(), target, x + static_cast<float>(child->getX()),
                               y + static_cast<float>(child->getY()));
    }
}
} // namespace vamel
