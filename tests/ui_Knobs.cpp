/*
 * Checks rotary knobs in three stages: the general image knob, a variant that loads its pictures
 * from an archive, and one that can change its size afterwards. Input is simulated with a pointer,
 * and a recording delegate keeps what the knob reports. Rotation is measured on a test disc with a
 * red mark, whose angle is worked out from the painted image. The archive tests write small
 * pictures with a known size and colour for each entry, so a loaded image tells which entry it
 * came from. Marks and captions are checked in the rendered background, where sizes are doubled.
 */
#include "ui/framework/RMAssetArchive.h"
#include "ui/framework/RMBackground.h"
#include "ui/framework/RMImageKnob.h"
#include "ui/framework/ResizeableVellumKnob.h"
#include "ui/framework/VellumKnob.h"

#include "support/ArchiveBuilder.h"
#include "support/JucePrinters.h"
#include "support/ParameterWidgetTesting.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cmath>
#include <memory>

namespace vamel
{
namespace
{
using testing::Pointer;

// A grey disc of size x size with a red mark at the top centre: turning the image moves the mark.
juce::Image markedDisc(int size)
{
    // Starts transparent, so the corners outside the disc stay clear and the disc's outline can be
    // measured by alpha.
    juce::Image image(juce::Image::ARGB, size, size, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::grey);
    g.fillEllipse(0.0f, 0.0f, (float) size, (float) size);
    g.setColour(juce::Colours::red);
    // For size 40 the mark is 8 x 8 pixels, from x = 16 to 24, touching the top edge.
    g.fillRect((float) size * 0.4f, 0.0f, (float) size * 0.2f, (float) size * 0.2f);
    return image;
}

// The angle of the red mark's centre about the image centre, clockwise from 12 o'clock, in degrees.
double markAngle(const juce::Image& image)
{
    // The tolerance of 60 still finds the mark when scaling and turning have blended its edges.
    const auto box = testing::boxOf(image, testing::near(juce::Colours::red, 60));
    // Without a mark the result is NaN, which fails any EXPECT_NEAR instead of passing for 0
    // degrees.
    if (box.isEmpty())
        return std::nan("");
    const auto c = box.toFloat().getCentre() - image.getBounds().toFloat().getCentre();
    // x comes first and y is negated, as y grows downwards: a mark straight up gives 0, and one
    // straight to the right gives 90.
    return juce::radiansToDegrees(std::atan2((double) c.x, (double) -c.y));
}

// The lowest brightness among the pixels whose centres lie at a distance r0..r1 from the middle of
// the image and at an angle a0..a1 (radians, clockwise from 12 o'clock); 1 when there is none.
float darkestInSector(const juce::Image& image, float r0, float r1, float a0, float a1)
{
    const auto centre = image.getBounds().toFloat().getCentre();
    float darkest = 1.0f;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Half a pixel is added to measure from the pixel's centre, in line with the centre of
            // the image.
            const auto d = juce::Point<float>((float) x + 0.5f, (float) y + 0.5f) - centre;
            const float r = d.getDistanceFromOrigin();
            float a = std::atan2(d.x, -d.y);
            // atan2 jumps from pi to -pi at the bottom. Moving the angle to within one turn after
            // a0 lets a sector cross that point: with a0 = 3.0, an angle of -3.0 becomes 3.28. It
            // also lets callers pass angles beyond pi.
            while (a < a0)
                a += juce::MathConstants<float>::twoPi;
            while (a > a0 + juce::MathConstants<float>::twoPi)
                a -= juce::MathConstants<float>::twoPi;

            // The lower bound a0 needs no test, as the loops above have already ensured it.
            if (r >= r0 && r <= r1 && a <= a1)
                darkest = juce::jmin(darkest, image.getPixelAt(x, y).getBrightness());
        }

    return darkest;
}

class ImageKnobTest : public ::testing::Test
{
protected:
    // Gives the knob a size of 40 x 40, below the 60 pixels at which drags start to depend on the
    // height, and binds it to parameter 5.
    ImageKnobTest()
    {
        knob.setBounds(0, 0, 40, 40);
        knob.setParameterIndex(5);
        knob.setDelegate(&delegate);
    }

    // Counts repaints from now on.
    void countRepaints() { testing::countRepaints(knob, repaints); }

    // Kept in this order so that JUCE is running before the knob exists and until after it is
    // gone, and so that the delegate outlives the knob.
    juce::ScopedJuceInitialiser_GUI juce;
    testing::RecordingDelegate delegate;
    RMImageKnob knob;
    Pointer pointer { knob };
    int repaints = 0;
};

TEST(DrawRotatedImageTest, TurnsAboutTheCentreAndScalesByTheWidthOnly)
{
    // These tests have no fixture, so each one starts JUCE for itself.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto disc = markedDisc(40);

    const struct
    {
        float angle;
        double expectedDegrees;
    } cases[] = { { 0.0f, 0.0 }, { juce::MathConstants<float>::halfPi, 90.0 }, { -2.356194f, -135.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.angle);
        juce::Image target(juce::Image::ARGB, 40, 60, true);
        {
            // The inner scope ends the Graphics object, so drawing is complete before the pixels
            // are read.
            juce::Graphics g(target);
            // The scale is 20 / 40 = 0.5, from the width alone. If the height of 45 counted, the
            // disc would be larger or lie lower than the box checked below.
            drawRotatedImage(g, disc, { 10.0f, 10.0f, 20.0f, 45.0f }, 1.0f, c.angle);
        }

        // Half size (the height of the bounds is not used), at (10, 10).
        EXPECT_EQ(testing::boxOf(target, [](juce::Colour p) { return p.getAlpha() > 128; }),
                  juce::Rectangle<int>(10, 10, 20, 20));
        // The cut-out is the disc's own square, because markAngle measures about the centre of the
        // image it is given.
        EXPECT_NEAR(markAngle(target.getClippedImage({ 10, 10, 20, 20 })), c.expectedDegrees, 6.0);
    }
}

TEST(DrawRotatedImageTest, OpacityAppliesAndStaysSetAndNullImagesDrawNothing)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::Image target(juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g(target);
        // Set before the image is drawn, to see what the call does to the context's state.
        g.setColour(juce::Colours::blue);
        drawRotatedImage(g, testing::filledImage(10, 10, juce::Colours::red), { 0.0f, 0.0f, 10.0f, 10.0f }, 0.5f, 0.0f);
        // No opacity is set here: the rectangle comes out half transparent because the 0.5 of the
        // image call still applies. Code that draws after drawRotatedImage has to set its own
        // opacity or colour.
        g.fillRect(20, 20, 10, 10);
        drawRotatedImage(g, juce::Image(), { 0.0f, 20.0f, 10.0f, 10.0f }, 1.0f, 0.0f);
        // An angle that is not a number also leaves the target untouched, as the clear pixel at
        // (5, 35) shows.
        drawRotatedImage(g, testing::filledImage(10, 10, juce::Colours::red), { 0.0f, 30.0f, 10.0f, 10.0f }, 1.0f,
                         std::numeric_limits<float>::quiet_NaN());
    }

    EXPECT_NEAR(target.getPixelAt(5, 5).getAlpha(), 128, 2);
    EXPECT_EQ(target.getPixelAt(5, 5).getRed(), 255);
    EXPECT_NEAR(target.getPixelAt(25, 25).getAlpha(), 128, 2);
    EXPECT_NEAR(target.getPixelAt(25, 25).getBlue(), 255, 3);
    EXPECT_EQ(target.getPixelAt(5, 25).getAlpha(), 0);
    EXPECT_EQ(target.getPixelAt(5, 35).getAlpha(), 0);
}

TEST_F(ImageKnobTest, NewKnobIsUnboundAtZeroWithTheDrawnLook)
{
    // Unlike a new fader, which starts at 0.5, a new knob starts at 0.
    RMImageKnob fresh;
    EXPECT_EQ(fresh.getValue(), 0.0f);
    EXPECT_EQ(fresh.getParameterIndex(), -1);
    EXPECT_EQ(fresh.getDelegate(), nullptr);
    EXPECT_FALSE(fresh.knobImage.isValid());
    // In radians; this is 135 degrees to either side of upright.
    EXPECT_FLOAT_EQ(fresh.maxAngle, 2.356194f);
}

TEST_F(ImageKnobTest, ValueMapsToMinus135ThroughUprightToPlus135Degrees)
{
    // The value is spread evenly over 270 degrees: 0.75 lies halfway between upright and the right
    // end, at 67.5.
    EXPECT_NEAR(juce::radiansToDegrees(knob.valueToAngle(0.0f)), -135.0, 1e-4);
    EXPECT_NEAR(juce::radiansToDegrees(knob.valueToAngle(0.5f)), 0.0, 1e-4);
    EXPECT_NEAR(juce::radiansToDegrees(knob.valueToAngle(1.0f)), 135.0, 1e-4);
    EXPECT_NEAR(juce::radiansToDegrees(knob.valueToAngle(0.75f)), 67.5, 1e-4);
}

TEST_F(ImageKnobTest, PaintTurnsTheImageByTheValue)
{
    // The picture is twice the knob's size, so painting has to scale it as well as turn it.
    knob.knobImage = markedDisc(80);

    const struct
    {
        float value;
        double degrees;
    } cases[] = { { 0.0f, -135.0 }, { 0.5f, 0.0 }, { 1.0f, 135.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        knob.setValueAndRepaint(c.value);
        const auto image = testing::paintOf(knob);
        EXPECT_NEAR(markAngle(image), c.degrees, 5.0);
        // The disc fills the same square at each angle, which shows that it turns about its centre
        // and does not drift.
        EXPECT_EQ(testing::boxOf(image, [](juce::Colour p) { return p.getAlpha() > 128; }),
                  juce::Rectangle<int>(0, 0, 40, 40));
    }
}

TEST_F(ImageKnobTest, WithoutImageItDrawsADiscWithADotFiveInsideTheEdge)
{
    const struct
    {
        float value;
        juce::Point<float> dotCentre;
    } cases[] = {
        { 0.5f, { 20.0f, 5.0f } },
        { 1.0f, { 20.0f + 15.0f * std::sin(2.356194f), 20.0f - 15.0f * std::cos(2.356194f) } },
        { 0.0f, { 20.0f - 15.0f * std::sin(2.356194f), 20.0f - 15.0f * std::cos(2.356194f) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        knob.setValueAndRepaint(c.value);
        const auto image = testing::paintOf(knob);
        // Picks the bright dot out of the dark, translucent disc.
        const auto dot =
            testing::boxOf(image, [](juce::Colour p) { return p.getBrightness() > 0.8f && p.getAlpha() > 200; });
        ASSERT_FALSE(dot.isEmpty());
        EXPECT_NEAR(dot.toFloat().getCentreX(), c.dotCentre.x, 1.0f);
        EXPECT_NEAR(dot.toFloat().getCentreY(), c.dotCentre.y, 1.0f);

        // A point below the centre that the dot reaches in none of the three positions.
        const auto disc = image.getPixelAt(20, 30);
        EXPECT_EQ(disc.getAlpha(), 0xa0);
        EXPECT_NEAR(disc.getRed(), 0x22, 1); // stored premultiplied
    }
}

TEST_F(ImageKnobTest, VerticalDragsChangeTheValueByPixelsOverAtLeastSixty)
{
    const struct
    {
        int height;
        float dy;
        bool alt;
        // The change is dy * 0.45 / max(60, height): 45 * 0.45 / 60 = 0.3375, and at a height of
        // 100 it is 45 * 0.45 / 100 = 0.2025.
        float change;
    } cases[] = {
        { 40, -45.0f, false, 0.3375f },  // up 45 on a knob below 60 pixels
        { 40, -45.0f, true, 0.03375f },  // ten times finer with Alt
        { 100, -45.0f, false, 0.2025f }, // the height itself above 60
        { 40, 20.0f, false, -0.15f },    // down lowers it
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.height);
        knob.setSize(40, c.height);
        knob.setValueAndRepaint(0.5f);
        delegate.calls.clear();

        // The 13 pixels sideways must have no effect; only the vertical part counts.
        pointer.dragBy({ 20.0f, 30.0f }, { 13.0f, c.dy }, c.alt ? Pointer::alt() : juce::ModifierKeys());

        EXPECT_NEAR(knob.getValue(), 0.5f + c.change, 1e-6f);
        EXPECT_EQ(delegate.names(), (std::vector<std::string> { "begin", "value", "end" }));
        ASSERT_EQ(delegate.reportedValues().size(), 1u);
        // The delegate receives exactly the value the knob holds afterwards.
        EXPECT_EQ(delegate.reportedValues()[0], knob.getValue());
        EXPECT_EQ(delegate.calls[0].index, 5);
    }
}

TEST_F(ImageKnobTest, DragIsRelativeToThePreviousEventAndLimitedToTheRange)
{
    knob.setValueAndRepaint(0.9f);
    pointer.press({ 10.0f, 50.0f });
    pointer.drag({ 10.0f, 40.0f });   // +0.075
    pointer.drag({ 30.0f, 40.0f });   // sideways: no change
    pointer.drag({ 10.0f, -200.0f }); // far up: limited to 1
    pointer.drag({ 10.0f, -180.0f }); // down 20 from the last event: -0.15
    pointer.release({ 10.0f, -180.0f });

    const auto values = delegate.reportedValues();
    // The sideways drag is reported too, with its value unchanged, which makes four reports for
    // four drags.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_NEAR(values[0], 0.975f, 1e-6f);
    EXPECT_NEAR(values[1], 0.975f, 1e-6f);
    EXPECT_EQ(values[2], 1.0f);
    EXPECT_NEAR(values[3], 0.85f, 1e-6f);

    knob.setValueAndRepaint(0.1f);
    // Down 300 would take away 2.25, so the value stops at 0.
    pointer.dragBy({ 10.0f, 10.0f }, { 0.0f, 300.0f });
    EXPECT_EQ(knob.getValue(), 0.0f);
}

TEST_F(ImageKnobTest, DragsRepaintButPressAndReleaseDoNot)
{
    // The knob has been set up by now, so the count starts at 0.
    countRepaints();
    pointer.press({ 10.0f, 10.0f });
    EXPECT_EQ(repaints, 0);
    pointer.drag({ 10.0f, 5.0f });
    EXPECT_EQ(repaints, 1);
    pointer.release({ 10.0f, 5.0f });
    EXPECT_EQ(repaints, 1);
}

TEST_F(ImageKnobTest, WheelStepsReportValuesWithoutAGestureAndStayWithTheKnob)
{
    testing::WheelCountingParent parent;
    parent.addAndMakeVisible(knob);

    knob.setValueAndRepaint(0.5f);
    // One unit is worth 0.2 and, with Alt, 0.02: 0.5 units add 0.1, then 0.01.
    pointer.wheel(0.5f);
    EXPECT_NEAR(knob.getValue(), 0.6f, 1e-6f);
    pointer.wheel(0.5f, Pointer::alt());
    EXPECT_NEAR(knob.getValue(), 0.61f, 1e-6f);
    pointer.wheel(-1.0f);
    EXPECT_NEAR(knob.getValue(), 0.41f, 1e-6f);
    // The two large steps run into the limits at 1 and 0.
    pointer.wheel(5.0f);
    EXPECT_EQ(knob.getValue(), 1.0f);
    pointer.wheel(-9.0f);
    EXPECT_EQ(knob.getValue(), 0.0f);

    // Five plain value calls: a wheel step opens no gesture, so there is no begin or end to match
    // up.
    EXPECT_EQ(delegate.names(), (std::vector<std::string>(5, "value")));
    // The knob uses up the wheel event, so a scrolling parent would not move with it.
    EXPECT_EQ(parent.wheels, 0);
}

TEST_F(ImageKnobTest, DoubleClickResetsToTheDefaultAsAWholeGesture)
{
    // The delegate supplies the default for parameter 5; it differs from the start value, so the
    // reset is visible.
    delegate.defaults[5] = 0.25f;
    knob.setValueAndRepaint(0.8f);
    countRepaints();
    pointer.doubleClick({ 20.0f, 20.0f });

    EXPECT_EQ(knob.getValue(), 0.25f);
    EXPECT_EQ(delegate.calls,
              (std::vector<testing::DelegateCall> { { "begin", 5, 0.0f }, { "value", 5, 0.25f }, { "end", 5, 0.0f } }));
    EXPECT_EQ(repaints, 1);

    // Without a delegate a double-click does nothing, but drags still move the knob.
    RMImageKnob loose;
    loose.setSize(40, 40);
    loose.setValueAndRepaint(0.8f);
    Pointer loosePointer(loose);
    loosePointer.doubleClick({ 20.0f, 20.0f });
    EXPECT_EQ(loose.getValue(), 0.8f);
    // 10 pixels up on a knob 40 high: 10 * 0.45 / 60 = 0.075.
    loosePointer.dragBy({ 20.0f, 20.0f }, { 0.0f, -10.0f });
    EXPECT_NEAR(loose.getValue(), 0.875f, 1e-6f);
}

TEST_F(ImageKnobTest, DisabledKnobIgnoresInputButReportsEnterAndExit)
{
    juce::Component parent;
    parent.addAndMakeVisible(knob);
    knob.setValueAndRepaint(0.5f);
    // A default other than 0.5 makes a double-click that gets through show up in the value.
    delegate.defaults[5] = 0.0f;

    testing::expectInputIgnoredWhileDisabled(knob, parent, delegate, pointer, { 20.0f, 20.0f }, { 0.0f, -20.0f },
                                             { 20.0f, 20.0f }, 0.5f);
}

TEST_F(ImageKnobTest, ValuesFromOutsideRepaintOnlyOnAChangeAndNeverReport)
{
    knob.setValueAndRepaint(0.5f);
    countRepaints();

    // Three ways to set the value already held, none of which repaints. The fader differs here and
    // repaints even then.
    knob.setValueAndRepaint(0.5f);
    knob.setParameterValue(9, 0.5f);
    knob.setValue(0.5f, true);
    EXPECT_EQ(repaints, 0);

    knob.setValueAndRepaint(0.6f);
    EXPECT_EQ(repaints, 1);
    // The index 9 is not the knob's own 5, and the value is accepted all the same.
    knob.setParameterValue(9, 0.7f);
    EXPECT_EQ(knob.getValue(), 0.7f);
    EXPECT_EQ(repaints, 2);
    // With false the value is stored but not drawn, so the caller has to see to the repaint.
    knob.setValue(0.1f, false);
    EXPECT_EQ(knob.getValue(), 0.1f);
    EXPECT_EQ(repaints, 2);

    // The refresh from the delegate goes through the same rule.
    delegate.values[5] = 0.1f;
    // The return value tells whether the value changed: 0.1 is what the knob already holds, so the
    // answer is false and nothing is repainted.
    EXPECT_FALSE(knob.updateFromDelegate(false));
    delegate.values[5] = 0.3f;
    EXPECT_TRUE(knob.updateFromDelegate(false));
    EXPECT_EQ(repaints, 3);
    EXPECT_TRUE(delegate.calls.empty());
}

//==============================================================================
TEST(KnobNamesTest, SizesMarksAndEntryNames)
{
    EXPECT_EQ(knobSizeNames(0), "XS");
    EXPECT_EQ(knobSizeNames(3), "L");
    EXPECT_EQ(knobMarksNames(0), "marks_grid");
    EXPECT_EQ(knobMarksNames(1), "marks_range-top-grid");
    EXPECT_EQ(knobMarksNames(2), "marks_range-top");
    EXPECT_EQ(knobMarksNames(3), "marks_range");
    EXPECT_EQ(knobMarksNames(4), "marks_top");
    EXPECT_EQ(knobMarksNames(5), "shadow");
    // File names join the size and marks names: "knob_" + "XS" + "_" + "shadow" + ".png" gives
    // knob_XS_shadow.png.
    EXPECT_EQ(knobFrontImageName(1), "knob_S_front.png");
    EXPECT_EQ(knobMarksImageName(3, 1), "knob_L_marks_range-top-grid.png");
    EXPECT_EQ(knobMarksImageName(0, 5), "knob_XS_shadow.png");

    // One index below the range, the first one past it and one far outside. The composed names
    // come back wholly empty too, not as a name with a gap in it.
    for (int bad : { -1, 4, 100 })
    {
        EXPECT_TRUE(knobSizeNames(bad).isEmpty());
        EXPECT_TRUE(knobFrontImageName(bad).isEmpty());
        EXPECT_TRUE(knobMarksImageName(bad, 0).isEmpty());
    }

    // Marks run from 0 to 5, so they have a limit of their own, different from that of the sizes.
    EXPECT_TRUE(knobMarksNames(6).isEmpty());
    EXPECT_TRUE(knobMarksImageName(1, -1).isEmpty());
}

// Front images: XS 24, S 40, M 56, L 80 pixels square, each a marked disc. Marks pictures are
// 8 pixels larger and coloured by size and marks index.
juce::Colour marksColour(int size, int marks)
{
    // Red carries the size and green the marks, in steps of 40, far more than the tolerance of 4
    // used when searching. Size 1 with marks 3 gives (60, 140, 200). The highest green, 220, still
    // fits a byte.
    return juce::Colour((juce::uint8)(40 * size + 20), (juce::uint8)(40 * marks + 20), 200, (juce::uint8) 255);
}

// Indexed by size, in the order of knobSizeNames.
constexpr int frontSizes[] = { 24, 40, 56, 80 };

// Writes four front images and 24 marks images, named with the same functions the previous test
// checks, so the entries follow those names. The fonts can be left out.
juce::File writeKnobArchive(const testing::TempDataFolder& data, bool withFont = true)
{
    testing::ArchiveBuilder builder;

    for (int size = 0; size < 4; ++size)
    {
        builder.add(knobFrontImageName(size).toStdString(), testing::makePng(markedDisc(frontSizes[size])));

        for (int marks = 0; marks < 6; ++marks)
            builder.add(knobMarksImageName(size, marks).toStdString(),
                        testing::makePng(frontSizes[size] + 8, frontSizes[size] + 8, marksColour(size, marks)));
    }

    if (withFont)
    {
        builder.add("fonts/overpass-regular.ttf", testing::systemFontData());
        builder.add("fonts/overpass-semibold.ttf", testing::systemFontData());
    }

    return testing::ArchiveBuilder::write(data.file("Assets.rma"), builder.build());
}

// Has no knob of its own: each test makes the kind it needs and loads it from an archive in the
// temporary folder.
class VellumKnobTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    testing::TempDataFolder data;
    testing::RecordingDelegate delegate;
};

TEST_F(VellumKnobTest, SetupTakesTheSmallFrontMarksAndCaption)
{
    RMAssetArchive archive(writeKnobArchive(data));
    VellumKnob knob;
    EXPECT_TRUE(knob.showLabel);
    knob.setup(5, &delegate, archive, "AIR");

    EXPECT_EQ(knob.getParameterIndex(), 5);
    EXPECT_EQ(knob.getDelegate(), &delegate);
    // Setup picks size 1, "S", and marks 3, "marks_range", without being asked for either.
    EXPECT_EQ(knob.sizeIndex, 1);
    EXPECT_EQ(knob.marksIndex, 3);
    // Pictures are made for double density, so the knob is half as large as its 40-pixel front
    // image.
    EXPECT_EQ(knob.knobWidth, 20.0f);
    EXPECT_EQ(knob.knobHeight, 20.0f);
    EXPECT_EQ(knob.knobImage.getWidth(), 40);
    EXPECT_EQ(knob.image.getWidth(), 48);
    // The colour identifies the entry: any other size or marks index would give a different red or
    // green.
    EXPECT_EQ(knob.image.getPixelAt(4, 4).getARGB(), marksColour(1, 3).getARGB());
    EXPECT_EQ(knob.imageWidth, 48.0f);
    EXPECT_EQ(knob.labelText, "AIR");
    EXPECT_EQ(knob.style.colour.getARGB(), 0xff4a4a4au);
    EXPECT_EQ(knob.style.fontHeight, 24.0f);
    EXPECT_EQ(knob.style.position, RMLabelPosition::below);
    EXPECT_EQ(knob.style.offsetX, 0.0f);
    EXPECT_EQ(knob.style.offsetY, 10.0f);

    // Fractions are dropped, not rounded: 856.9 becomes 856. Width and height come from the front
    // image.
    knob.setPosition(856.9f, 80.2f);
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(856, 80, 20, 20));
}

TEST_F(VellumKnobTest, MissingFrontGivesADrawnKnobOfNoSize)
{
    // An archive without entries: setup finishes, but no picture is valid.
    RMAssetArchive archive(juce::File {});
    VellumKnob knob;
    knob.setup(5, &delegate, archive, "AIR");
    EXPECT_FALSE(knob.knobImage.isValid());
    EXPECT_FALSE(knob.image.isValid());
    knob.setPosition(10.0f, 10.0f);
    // The position is applied even so, but the size derived from the missing front image is 0 x 0,
    // so the knob stays invisible until it is given a size.
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(10, 10, 0, 0));

    knob.setSize(40, 40);
    knob.setValueAndRepaint(0.5f);
    // The same translucent disc as a plain image knob draws without a picture.
    const auto disc = testing::paintOf(knob).getPixelAt(20, 30);
    EXPECT_EQ(disc.getAlpha(), 0xa0);
    EXPECT_NEAR(disc.getRed(), 0x22, 1);
}

TEST_F(VellumKnobTest, MarksAndLabelGoIntoTheBackgroundOnlyWithShowLabel)
{
    RMAssetArchive archive(writeKnobArchive(data));
    juce::Component content;
    content.setBounds(0, 0, 100, 100);
    VellumKnob knob;
    knob.setup(5, &delegate, archive, "AIR");
    content.addAndMakeVisible(knob);
    // Comes after setup, because the size it applies is taken from the loaded front image.
    knob.setPosition(30.0f, 20.0f);

    const auto marks = marksColour(1, 3);
    RMBackground background;
    background.backgroundColour = juce::Colours::white;
    background.renderBackground(content, 100.0f, 100.0f);
    const auto& rendered = *background.renderedImage;

    // Knob at (60, 40) 40 x 40 in the doubled image; the 48-pixel marks centred on it.
    EXPECT_EQ(testing::boxOf(rendered, testing::near(marks, 4)), juce::Rectangle<int>(56, 36, 48, 48));
    // The caption starts 10 pixels below the knob's bottom edge (80).
    const auto caption =
        testing::boxOf(rendered.getClippedImage({ 0, 85, 200, 115 }), testing::near(juce::Colour(0xff4a4a4a), 60));
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_GE(caption.getY() + 85, 90);
    EXPECT_NEAR(caption.getCentreX(), 80, 3);

    // The flag is read at render time, so a knob already set up can lose its caption by rendering
    // again. The marks stay.
    knob.showLabel = false;
    background.renderBackground(content, 100.0f, 100.0f);
    EXPECT_TRUE(testing::boxOf(background.renderedImage->getClippedImage({ 0, 85, 200, 115 }),
                               testing::near(juce::Colour(0xff4a4a4a), 60))
                    .isEmpty());
    EXPECT_EQ(testing::boxOf(*background.renderedImage, testing::near(marks, 4)), juce::Rectangle<int>(56, 36, 48, 48));
}

TEST_F(VellumKnobTest, ExtraSmallKnobIsAWhiteDiscWithARingOpenAtThePointer)
{
    VellumKnob knob;
    // The marked disc is set on purpose: were it painted, its red mark would be found below.
    knob.knobImage = markedDisc(80);
    // Size 0 alone selects the drawn look, even with a valid front image.
    knob.sizeIndex = 0;
    knob.setSize(40, 40);

    // The second value turns the pointer to 135 degrees, so some of the sectors pass the bottom,
    // where the angles wrap round.
    for (float value : { 0.5f, 1.0f })
    {
        SCOPED_TRACE(value);
        knob.setValueAndRepaint(value);
        const auto image = testing::paintOf(knob);
        EXPECT_TRUE(
            testing::boxOf(image, testing::near(juce::Colours::red, 60)).isEmpty()); // the front image is not drawn
        EXPECT_EQ(image.getPixelAt(20, 20).getARGB(), 0xfffafafau);

        const float angle = knob.valueToAngle(value);

        // The ring (radius 18 about the centre) is there away from the pointer and open beside it;
        // the pointer dot fills the middle of the gap.
        EXPECT_LT(darkestInSector(image, 17.0f, 19.0f, angle + 0.4f, angle + 0.6f), 0.5f);
        EXPECT_LT(darkestInSector(image, 17.0f, 19.0f, angle + 2.5f, angle + 3.5f), 0.5f);
        // Both sides are checked, so the gap has to lie evenly about the pointer and not just on
        // one side.
        EXPECT_GT(darkestInSector(image, 17.0f, 19.0f, angle + 0.14f, angle + 0.26f), 0.9f);
        EXPECT_GT(darkestInSector(image, 17.0f, 19.0f, angle - 0.26f, angle - 0.14f), 0.9f);
        EXPECT_LT(darkestInSector(image, 17.0f, 19.0f, angle - 0.03f, angle + 0.03f), 0.5f);
    }

    // At another size the image turns again.
    knob.sizeIndex = 2;
    knob.setValueAndRepaint(0.5f);
    EXPECT_NEAR(markAngle(testing::paintOf(knob)), 0.0, 5.0);
}

TEST_F(VellumKnobTest, ResizeableKnobStartsExtraSmallAndLoadsEverySize)
{
    RMAssetArchive archive(writeKnobArchive(data));
    ResizeableVellumKnob knob;
    knob.setup(6, &delegate, archive, "LOW");

    // Each size is loaded during setup, which lets setKnobSize switch later without the archive.
    for (int size = 0; size < 4; ++size)
    {
        SCOPED_TRACE(size);
        EXPECT_EQ(knob.imageRows[size].frontImage.getWidth(), frontSizes[size]);

        for (int marks = 0; marks < 6; ++marks)
            EXPECT_EQ(knob.imageRows[size].marksImages[marks].getPixelAt(1, 1).getARGB(),
                      marksColour(size, marks).getARGB());
    }

    // Starts at size 0 and marks 0, where the fixed-size knob starts at 1 and 3.
    EXPECT_EQ(knob.sizeIndex, 0);
    EXPECT_EQ(knob.marksIndex, 0);
    EXPECT_EQ(knob.getParameterIndex(), 6);
    EXPECT_EQ(knob.knobImage.getWidth(), 24);
    EXPECT_EQ(knob.image.getPixelAt(1, 1).getARGB(), marksColour(0, 0).getARGB());
    // 24 + 8 = 32: the width follows the marks picture, not the front image.
    EXPECT_EQ(knob.imageWidth, 32.0f);
    EXPECT_EQ(knob.labelText, "LOW");
    EXPECT_EQ(knob.style.fontHeight, 24.0f);
    EXPECT_EQ(knob.style.offsetY, 10.0f);
    // A second label style is prepared next to the one in use; it has larger type but the same
    // place.
    EXPECT_EQ(knob.labelStyles[1].fontHeight, 30.0f);
    EXPECT_EQ(knob.labelStyles[1].position, RMLabelPosition::below);
    EXPECT_EQ(knob.labelStyles[1].offsetY, 10.0f);

    // "XS" ignores its front image when painting but takes its size from it.
    knob.setPosition(10.0f, 20.0f);
    // 24 / 2 = 12 pixels square.
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(10, 20, 12, 12));
    EXPECT_TRUE(testing::boxOf(testing::paintOf(knob), testing::near(juce::Colours::red, 60)).isEmpty());
}

TEST_F(VellumKnobTest, SetKnobSizeSwapsFrontAndMarksButKeepsLabelAndBounds)
{
    RMAssetArchive archive(writeKnobArchive(data));
    ResizeableVellumKnob knob;
    knob.setup(6, &delegate, archive, "LOW");
    knob.setPosition(10.0f, 20.0f);
    // A copy taken before the change, to compare with afterwards.
    const auto labelStyle = knob.style;

    knob.setKnobSize(2, 3);
    EXPECT_EQ(knob.sizeIndex, 2);
    EXPECT_EQ(knob.marksIndex, 3);
    EXPECT_EQ(knob.knobImage.getWidth(), 56);
    EXPECT_EQ(knob.image.getPixelAt(1, 1).getARGB(), marksColour(2, 3).getARGB());
    // 56 + 8 = 64, so the stored width follows the new marks picture.
    EXPECT_EQ(knob.imageWidth, 64.0f);
    EXPECT_EQ(knob.labelText, "LOW");
    EXPECT_EQ(knob.style.fontHeight, labelStyle.fontHeight);
    EXPECT_EQ(knob.style.font, labelStyle.font);
    // Changing the size swaps the pictures but leaves the bounds at 12 x 12. A call to setPosition
    // has to follow before the knob takes its new size.
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(10, 20, 12, 12));

    knob.setPosition(496.0f, 151.0f);
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(496, 151, 28, 28));
    // At size 2 the front image is painted again, so the mark can be measured.
    knob.setValueAndRepaint(1.0f);
    EXPECT_NEAR(markAngle(testing::paintOf(knob)), 135.0, 5.0);

    // Unknown sizes or marks change nothing.
    for (auto bad : { juce::Point<int>(4, 3), { -1, 3 }, { 2, 6 }, { 2, -1 } })
    {
        knob.setKnobSize(bad.x, bad.y);
        EXPECT_EQ(knob.sizeIndex, 2);
        EXPECT_EQ(knob.marksIndex, 3);
        EXPECT_EQ(knob.knobImage.getWidth(), 56);
    }
}
} // namespace
} // namespace vamel
