#pragma once

#include "ui/framework/RMBackgroundElement.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

namespace vamel
{
// Turns a pixel into the one written.
class RMPixelFilter
{
public:
    virtual ~RMPixelFilter() = default;
    virtual void filter(std::uint32_t& out, std::uint32_t pixel) = 0;
};

// Writes the pixel unchanged.
class DefaultPixelFilter : public RMPixelFilter
{
public:
    void filter(std::uint32_t& out, std::uint32_t pixel) override;
};

// An ARGB image of fixed size (native image type, cleared) with read-write pixel access held for
// its whole life. Pixels are 32-bit premultiplied ARGB values, stored blue, green, red, alpha.
// A size below 1 gives a null image on which every operation does nothing.
class RMDynamicImage
{
public:
    RMDynamicImage(int width, int height, std::unique_ptr<RMPixelFilter> filter);
    virtual ~RMDynamicImage();

    virtual void clear();

    // Lowers the three colour bytes by colourStep and the alpha byte by alphaStep, floored at 0.
    virtual void fade(int alphaStep, int colourStep);

    virtual void setPixelFilter(std::unique_ptr<RMPixelFilter> newFilter);

    // colour = argb; pixel = the same colour premultiplied (rounded to nearest).
    virtual void setColour(std::uint32_t argb);

    // Coordinates are limited to the image.
    virtual void setPixel(int x, int y);
    virtual void setPixelColour(int x, int y, std::uint32_t value);

    // Drops and takes again the held pixel access over the whole image.
    void restoreBitmapAccess();

    juce::Image& getImage() noexcept { return *image; }
    const juce::Image& getImage() const noexcept { return *image; }
    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    juce::Colour getColour() const noexcept { return colour; }
    std::uint32_t getPixelValue() const noexcept { return pixel; }
    std::uint32_t getPixelAt(int x, int y) const;
    RMPixelFilter* getPixelFilter() const noexcept { return filter.get(); }

private:
    std::uint8_t* pixelAddress(int x, int y) const;

    std::unique_ptr<RMPixelFilter> filter;
    juce::Colour colour { 0xffffffff };
    std::uint32_t pixel = 0;
    int width;
    int height;
    std::unique_ptr<juce::Image> image;
    std::unique_ptr<juce::Image::BitmapData> bitmap;

    JUCE_DECLARE_NON_COPYABLE(RMDynamicImage)
};

// Marker: the background renderer does not look inside components of this type.
class RMBackgroundLayer
{
public:
    virtual ~RMBackgroundLayer() = default;
};

// Renders the editor's static look into one image of twice the design size: the background
// colour, the background picture stretched over it, the delegate's decorations in design units,
// then every visible RMBackgroundElement of the component tree at its place.
class RMBackground
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void drawBackground(juce::Graphics& g, float width, float height) = 0;
    };

    RMBackground() = default;
    ~RMBackground() = default;

    // Replaces the rendering with a new one of 2 x width by 2 x height pixels.
    void renderBackground(juce::Component& component, float width, float height);

    // Renders the elements in these subtrees, back to front; (x, y) is the subtrees' parent's
    // position relative to the rendered component, in design units.
    void renderElementsInto(juce::Array<juce::Component*> children, RMDynamicImage& target, float x, float y);

    Delegate* delegate = nullptr;
    juce::Colour backgroundColour { 0xff7f7f7f };
    juce::Image backgroundImage;
    std::unique_ptr<RMDynamicImage> dynamicImage;
    juce::Image* renderedImage = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE(RMBackground)
};
} // namespace vamel
