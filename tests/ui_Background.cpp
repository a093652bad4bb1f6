/*
 * Checks how a component tree is rendered into the picture behind the interface, and how the pixel
 * buffer holding that picture behaves. A test hangs small probe components under a content
 * component, calls renderBackground with a design size and then reads pixels from renderedImage,
 * which is twice that size. The probes note which draw calls reached them and with what geometry,
 * so call order and skipped components can be checked apart from the pixels. Pixels are read after
 * the render call, because rendering again replaces the image.
 */
#include "ui/framework/RMBackground.h"

#include "support/ComponentTesting.h"
#include "support/JucePrinters.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <string>
#include <vector>

namespace vamel
{
namespace
{
using testing::argbAt;

// Fills its bounds, in the target's pixels, and records what the renderer handed it.
struct FillingElement : juce::Component, RMBackgroundElement
{
    // The log is optional: without one the element still counts its calls, and the name matters
    // only for log entries.
    explicit FillingElement(juce::Colour colourToUse, std::vector<std::string>* logToUse = nullptr,
                            std::string nameToUse = {})
        : colour(colourToUse),
          log(logToUse),
          name(std::move(nameToUse))
    {
    }

    // Draws nothing, so the pixels a test sees come from drawCustom alone. It keeps both
    // rectangles of geometry for comparison.
    void drawImage(juce::Graphics&, juce::Rectangle<float> b, juce::Point<float> p) override
    {
        record("image");
        bounds = b;
        position = p;
    }

    // Takes the place from p and only the size from b, whose origin is relative to the parent. No
    // scale is applied here, so the fill lands right only if the graphics context works in target
    // pixels.
    void drawCustom(juce::Graphics& g, juce::Rectangle<float> b, juce::Point<float> p) override
    {
        record("custom");
        g.setColour(colour);
        g.fillRect(juce::Rectangle<float>(p.x, p.y, b.getWidth(), b.getHeight()));
    }

    void drawLabel(juce::Graphics&, juce::Rectangle<float>, juce::Point<float>) override { record("label"); }

    // Counts before it looks at the log, so calls is right for elements without a log too. An
    // entry reads like "first image".
    void record(const char* what)
    {
        ++calls;
        if (log != nullptr)
            log->push_back(name + " " + what);
    }

    juce::Colour colour;
    // Borrowed, may be null; the vector has to outlive the rendering.
    std::vector<std::string>* log;
    std::string name;
    juce::Rectangle<float> bounds;
    juce::Point<float> position;
    int calls = 0;
};

// A layer that is not an element: it has no draw calls of its own, and the renderer is expected to
// leave out its children.
struct Layer : juce::Component, RMBackgroundLayer
{
};

// Both element and layer: it is drawn itself, while its children are left out.
struct LayerElement : FillingElement, RMBackgroundLayer
{
    using FillingElement::FillingElement;
};

// Stores the size it was given and paints a fixed black rectangle, so a test can tell design units
// from pixels.
struct RectangleDelegate : RMBackground::Delegate
{
    void drawBackground(juce::Graphics& g, float w, float h) override
    {
        width = w;
        height = h;
        g.setColour(juce::Colours::black);
        g.fillRect(0.0f, 0.0f, 100.0f, 10.0f);
    }

    float width = 0.0f, height = 0.0f;
};

// Reports its own destruction through a flag owned by the test, which must outlive the filter.
// Pixels pass through unchanged.
struct CountingFilter : RMPixelFilter
{
    explicit CountingFilter(bool& deletedFlag) : deleted(deletedFlag) {}
    ~CountingFilter() override { deleted = true; }
    void filter(std::uint32_t& out, std::uint32_t pixel) override { out = pixel; }
    bool& deleted;
};

// Whether every pixel of image has that colour.
bool isUniform(const juce::Image& image, juce::uint32 argb)
{
    // Colours are read back without premultiplication, so argb is a plain ARGB value. An image
    // without pixels counts as uniform.
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (bitmap.getPixelColour(x, y).getARGB() != argb)
                return false;

    return true;
}

class BackgroundTest : public ::testing::Test
{
protected:
    // Declared first so that it is destroyed last: the components below need the JUCE message
    // system for their whole life.
    juce::ScopedJuceInitialiser_GUI juce;
    RMBackground background;
    juce::Component content;
};

//==============================================================================
TEST_F(BackgroundTest, DynamicImageStartsClearWithWhiteColour)
{
    RMDynamicImage image(6, 4, std::make_unique<DefaultPixelFilter>());
    EXPECT_EQ(image.getWidth(), 6);
    EXPECT_EQ(image.getHeight(), 4);
    EXPECT_EQ(image.getImage().getWidth(), 6);
    EXPECT_EQ(image.getImage().getFormat(), juce::Image::ARGB);
    // The colour starts as opaque white while the stored pixel value is still 0; the two come into
    // step at the first setColour.
    EXPECT_EQ(image.getColour().getARGB(), 0xffffffffu);
    EXPECT_EQ(image.getPixelValue(), 0u);
    EXPECT_TRUE(isUniform(image.getImage(), 0));
}

TEST_F(BackgroundTest, SetColourStoresThePremultipliedPixel)
{
    RMDynamicImage image(4, 4, std::make_unique<DefaultPixelFilter>());
    // Alpha 0x80 halves red: 255 * 128 / 255 = 128, which is 0x80. getColour still returns the
    // colour as it was given.
    image.setColour(0x80ff0000);
    EXPECT_EQ(image.getPixelValue(), 0x80800000u);
    EXPECT_EQ(image.getColour().getARGB(), 0x80ff0000u);

    // Alpha is 64 of 255, so 0x20, 0x40 and 0x80 shrink to 8, 16 and 32, or 0x08, 0x10 and 0x20.
    image.setColour(0x40204080);
    EXPECT_EQ(image.getPixelValue(), 0x40081020u);

    // Written as blue, green, red, alpha.
    image.setPixel(1, 2);
    const auto* bytes =
        juce::Image::BitmapData(image.getImage(), juce::Image::BitmapData::readOnly).getPixelPointer(1, 2);
    // The pixel value 0x40081020 lies in memory with its lowest byte first, so blue comes at
    // offset 0 and alpha at offset 3.
    EXPECT_EQ(bytes[0], 0x20);
    EXPECT_EQ(bytes[1], 0x10);
    EXPECT_EQ(bytes[2], 0x08);
    EXPECT_EQ(bytes[3], 0x40);
}

TEST_F(BackgroundTest, PixelsBeyondTheImageGoToTheNearestEdge)
{
    RMDynamicImage image(5, 3, std::make_unique<DefaultPixelFilter>());
    image.setColour(0xff00ff00);
    // Each coordinate is limited on its own: (-4, 1) becomes (0, 1) and (99, -1) becomes (4, 0) in
    // this 5 x 3 image.
    image.setPixel(-4, 1);
    image.setPixel(99, -1);
    // Row 50 becomes row 2, the last one; the next call ends in the corner (4, 2).
    image.setPixelColour(2, 50, 0xff0000ff);
    image.setPixelColour(1000000, 1000000, 0xffff0000);

    EXPECT_EQ(image.getPixelAt(0, 1), 0xff00ff00u);
    EXPECT_EQ(image.getPixelAt(4, 0), 0xff00ff00u);
    EXPECT_EQ(image.getPixelAt(2, 2), 0xff0000ffu);
    EXPECT_EQ(image.getPixelAt(4, 2), 0xffff0000u);
    // Reading through the juce::Image as well shows that both views share the same pixels.
    EXPECT_EQ(argbAt(image.getImage(), 4, 2), 0xffff0000u);
}

TEST_F(BackgroundTest, FadeLowersEveryByteToNoLessThanZero)
{
    RMDynamicImage image(3, 2, std::make_unique<DefaultPixelFilter>());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixelColour(x, y, 0xff804020);
    // One pixel with bytes smaller than the amounts below, to show that the subtraction stops at
    // zero instead of wrapping round.
    image.setPixelColour(2, 1, 0x05030201);

    // The first amount is taken from alpha, the second from each colour byte: 0xff - 10 = 0xf5,
    // while 300 exceeds any byte and leaves 0.
    image.fade(10, 300);
    EXPECT_EQ(image.getPixelAt(0, 0), 0xf5000000u);
    EXPECT_EQ(image.getPixelAt(2, 1), 0x00000000u);

    // The fade above emptied the colour bytes, so the pixel is written again: 0x80, 0x40 and 0x20
    // less 0x20 give 0x60, 0x20 and 0, and alpha 0xff less 0x10 gives 0xef.
    image.setPixelColour(0, 0, 0xff804020);
    image.fade(0x10, 0x20);
    EXPECT_EQ(image.getPixelAt(0, 0), 0xef602000u);

    image.clear();
    EXPECT_TRUE(isUniform(image.getImage(), 0));
}

TEST_F(BackgroundTest, ImageOwnsItsFilter)
{
    bool firstDeleted = false, secondDeleted = false;
    {
        RMDynamicImage image(2, 2, std::make_unique<CountingFilter>(firstDeleted));
        // Replacing the filter destroys the old one at once, not when the image goes away.
        image.setPixelFilter(std::make_unique<CountingFilter>(secondDeleted));
        EXPECT_TRUE(firstDeleted);
        EXPECT_FALSE(secondDeleted);
    }
    // The image left its scope above and took its current filter with it.
    EXPECT_TRUE(secondDeleted);
}

//==============================================================================
TEST_F(BackgroundTest, PlainRenderingIsTheBackgroundColourAtTwiceTheDesignSize)
{
    EXPECT_EQ(background.renderedImage, nullptr);
    EXPECT_EQ(background.backgroundColour.getARGB(), 0xff7f7f7fu);

    const struct
    {
        float w, h;
        // The last case has fractions: 285.25 * 2 = 570.5 gives 570 pixels, and 10.6 * 2 = 21.2
        // gives 21.
        int pixelsW, pixelsH;
    } cases[] = { { 1024.0f, 335.0f, 2048, 670 }, { 570.0f, 177.0f, 1140, 354 }, { 285.25f, 10.6f, 570, 21 } };

    for (const auto& c : cases)
    {
        // The same background is rendered again at each size, so leftovers of the previous case
        // would show in the size or the colour.
        background.renderBackground(content, c.w, c.h);
        ASSERT_NE(background.renderedImage, nullptr);
        EXPECT_EQ(background.renderedImage->getWidth(), c.pixelsW);
        EXPECT_EQ(background.renderedImage->getHeight(), c.pixelsH);
        EXPECT_TRUE(isUniform(*background.renderedImage, 0xff7f7f7f)) << c.w;
    }
}

TEST_F(BackgroundTest, BackgroundPictureIsStretchedOverTheWholeImage)
{
    // Two pixels are enough: stretched to 200 pixels, each covers 100 columns, and the samples
    // below keep well away from column 100, where the colours blend.
    juce::Image picture(juce::Image::ARGB, 2, 1, true);
    picture.setPixelAt(0, 0, juce::Colours::red);
    picture.setPixelAt(1, 0, juce::Colours::blue);
    background.backgroundImage = picture;

    background.renderBackground(content, 100.0f, 20.0f);
    const auto& image = *background.renderedImage;

    // 200 x 40 pixels: the left half red and the right half blue, away from the blended seam.
    ASSERT_EQ(image.getWidth(), 200);
    EXPECT_EQ(argbAt(image, 0, 0), 0xffff0000u);
    EXPECT_EQ(argbAt(image, 40, 39), 0xffff0000u);
    EXPECT_EQ(argbAt(image, 160, 20), 0xff0000ffu);
    EXPECT_EQ(argbAt(image, 190, 39), 0xff0000ffu);
}

TEST_F(BackgroundTest, DelegateDrawsInDesignUnits)
{
    RectangleDelegate delegate;
    // The delegate is borrowed by pointer, so it must live until the last render call.
    background.delegate = &delegate;
    background.renderBackground(content, 300.0f, 50.0f);
    const auto& image = *background.renderedImage;

    // The delegate is told the design size, not the 600 x 100 pixels of the image.
    EXPECT_EQ(delegate.width, 300.0f);
    EXPECT_EQ(delegate.height, 50.0f);

    // 100 x 10 design units cover 200 x 20 pixels exactly.
    EXPECT_EQ(argbAt(image, 0, 0), 0xff000000u);
    // The last covered pixel is checked together with its neighbours to the right and below, so an
    // edge that is off by one or blurred fails.
    EXPECT_EQ(argbAt(image, 199, 19), 0xff000000u);
    EXPECT_EQ(argbAt(image, 200, 19), 0xff7f7f7fu);
    EXPECT_EQ(argbAt(image, 199, 20), 0xff7f7f7fu);
}

TEST_F(BackgroundTest, ElementsAreDrawnAtTheirDoubledPlaceWithoutScaling)
{
    // A plain component, not an element: it is not drawn, but its offset counts and its children
    // are still reached.
    juce::Component container;
    FillingElement element(juce::Colours::green);
    content.setBounds(0, 0, 300, 150);
    container.setBounds(100, 50, 80, 60);
    element.setBounds(10, 20, 15, 5);
    content.addAndMakeVisible(container);
    container.addAndMakeVisible(element);

    background.renderBackground(content, 300.0f, 150.0f);

    // The position adds up the offsets of the parents before doubling: (100 + 10) * 2 = 220 and
    // (50 + 20) * 2 = 140. The bounds are the element's own, relative to its parent, doubled.
    EXPECT_EQ(element.position, juce::Point<float>(220.0f, 140.0f));
    EXPECT_EQ(element.bounds, juce::Rectangle<float>(20.0f, 40.0f, 30.0f, 10.0f));

    // The element's fill: 30 x 10 pixels from (220, 140).
    const auto& image = *background.renderedImage;
    // The two opposite corners of the fill, then one pixel beyond each of the four sides.
    EXPECT_EQ(argbAt(image, 220, 140), 0xff008000u);
    EXPECT_EQ(argbAt(image, 249, 149), 0xff008000u);
    EXPECT_EQ(argbAt(image, 219, 140), 0xff7f7f7fu);
    EXPECT_EQ(argbAt(image, 250, 149), 0xff7f7f7fu);
    EXPECT_EQ(argbAt(image, 249, 150), 0xff7f7f7fu);
    EXPECT_EQ(argbAt(image, 220, 139), 0xff7f7f7fu);
}

TEST_F(BackgroundTest, ElementsDrawImageCustomAndLabelBackToFrontParentsFirst)
{
    std::vector<std::string> log;
    FillingElement first(juce::Colours::red, &log, "first");
    FillingElement parent(juce::Colours::green, &log, "parent");
    FillingElement child(juce::Colours::blue, &log, "child");
    content.addAndMakeVisible(first);
    content.addAndMakeVisible(parent);
    parent.addAndMakeVisible(child);
    first.setBounds(0, 0, 10, 10);
    parent.setBounds(0, 0, 10, 10);
    child.setBounds(0, 0, 10, 10);

    background.renderBackground(content, 20.0f, 20.0f);

    // Each element finishes its three steps before the next one starts, siblings go in the order
    // they were added, and a parent comes before its child.
    const std::vector<std::string> expected { "first image",  "first custom",  "first label",
                                              "parent image", "parent custom", "parent label",
                                              "child image",  "child custom",  "child label" };
    EXPECT_EQ(log, expected);

    // The child lies on top.
    EXPECT_EQ(argbAt(*background.renderedImage, 5, 5), 0xff0000ffu);
}

TEST_F(BackgroundTest, HiddenElementsAndLayersLeaveNoTrace)
{
    FillingElement hidden(juce::Colours::red);
    juce::Component hiddenContainer;
    FillingElement inHiddenContainer(juce::Colours::red);
    Layer layer;
    FillingElement inLayer(juce::Colours::red);
    LayerElement layerElement(juce::Colours::blue);
    FillingElement inLayerElement(juce::Colours::red);
    FillingElement shown(juce::Colours::green);

    // addChildComponent leaves a component invisible, unlike addAndMakeVisible. The element inside
    // hiddenContainer is visible itself, so it is the hidden parent that has to stop it.
    content.addChildComponent(hidden);
    content.addChildComponent(hiddenContainer);
    hiddenContainer.addAndMakeVisible(inHiddenContainer);
    content.addAndMakeVisible(layer);
    layer.addAndMakeVisible(inLayer);
    content.addAndMakeVisible(layerElement);
    layerElement.addAndMakeVisible(inLayerElement);
    content.addAndMakeVisible(shown);

    for (auto* c : std::initializer_list<juce::Component*> { &hidden, &hiddenContainer, &inHiddenContainer, &layer,
                                                             &inLayer, &layerElement, &inLayerElement })
        c->setBounds(0, 0, 20, 20);
    shown.setBounds(20, 0, 5, 5);

    background.renderBackground(content, 40.0f, 20.0f);

    // The blue of layerElement is drawn later over the same area and would cover red from the
    // elements behind it, so the call counts are needed to show that those were skipped.
    EXPECT_EQ(hidden.calls + inHiddenContainer.calls + inLayer.calls + inLayerElement.calls, 0);
    // One call each for image, custom and label.
    EXPECT_EQ(layerElement.calls, 3);
    EXPECT_EQ(shown.calls, 3);

    // Only the layer element's blue and the shown element's green, nowhere red.
    const auto& image = *background.renderedImage;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // The image is 80 x 40 pixels: blue fills columns 0 to 39 at full height, and the 5 x
            // 5 green element at x = 20 becomes columns 40 to 49 of rows 0 to 9.
            const auto expected = x < 40 ? 0xff0000ffu : (x < 50 && y < 10 ? 0xff008000u : 0xff7f7f7fu);
            ASSERT_EQ(argbAt(image, x, y), expected) << x << ", " << y;
        }
}

TEST_F(BackgroundTest, DoubleDensityPictureKeepsItsPixelSize)
{
    // A 20 x 20 picture on a 10 x 10 component at (5, 7): exactly pixels 10..29 by 14..33.
    struct PictureElement : juce::Component, RMBackgroundElement
    {
    } element;

    juce::Image picture(juce::Image::ARGB, 20, 20, true);
    picture.clear(picture.getBounds(), juce::Colours::yellow);
    // The struct overrides nothing, so the base class draws this picture. Its 20 pixels match the
    // doubled component size, and the exact comparison of each pixel below would catch any
    // resampling.
    element.setImage(picture);
    element.setBounds(5, 7, 10, 10);
    content.addAndMakeVisible(element);

    background.renderBackground(content, 40.0f, 30.0f);
    const auto& image = *background.renderedImage;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const bool inside = x >= 10 && x < 30 && y >= 14 && y < 34;
            ASSERT_EQ(argbAt(image, x, y), inside ? 0xffffff00u : 0xff7f7f7fu) << x << ", " << y;
        }
}

TEST_F(BackgroundTest, RenderingAgainReplacesTheImage)
{
    background.renderBackground(content, 10.0f, 10.0f);
    background.backgroundColour = juce::Colours::white;
    background.renderBackground(content, 20.0f, 10.0f);

    ASSERT_NE(background.dynamicImage, nullptr);
    // renderedImage points into dynamicImage, so pixels written through one are seen through the
    // other. Keep no reference to the old image across a render call.
    EXPECT_EQ(background.renderedImage, &background.dynamicImage->getImage());
    EXPECT_EQ(background.renderedImage->getWidth(), 40);
    EXPECT_TRUE(isUniform(*background.renderedImage, 0xffffffff));

    // The held pixel access still reaches the new image.
    background.dynamicImage->setPixelColour(0, 0, 0xff000000);
    EXPECT_EQ(argbAt(*background.renderedImage, 0, 0), 0xff000000u);
}

TEST_F(BackgroundTest, EmptyDesignSizeGivesANullImage)
{
    FillingElement element(juce::Colours::red);
    content.addAndMakeVisible(element);
    RectangleDelegate delegate;
    background.delegate = &delegate;

    background.renderBackground(content, 0.0f, 335.0f);
    // An image object exists even for an empty size, but it is invalid; callers test isValid, not
    // just the pointer.
    ASSERT_NE(background.renderedImage, nullptr);
    EXPECT_FALSE(background.renderedImage->isValid());
    EXPECT_EQ(element.calls, 0);
    EXPECT_EQ(delegate.width, 0.0f);

    // Writing and fading without pixels must do nothing. There is no value to compare, so getting
    // past these calls is the check.
    background.dynamicImage->setPixelColour(3, 3, 0xffffffff);
    background.dynamicImage->fade(1, 1);
}
} // namespace
} // namespace vamel
