/*
 * Turns mouse movement over a rectangle into two parameter values between 0 and 1 and draws a
 * handle where they meet. setup must run first, since it binds both indices and loads the images
 * the other methods rely on. Drags change the stored values and report them to the delegate, while
 * setParameterValue and updateFromDelegate bring outside changes in. paint draws the moving parts
 * from those values, and drawCustom draws the panel and labels that don't depend on them.
 */
#include "ui/framework/VellumXYPad.h"

#include "ui/framework/RMAssetArchive.h"

namespace vamel
{
void VellumXYPad::setup(int xParameterIndex, int yParameterIndex, RMParameterDelegate* newDelegate,
                        RMAssetArchive& archive, const juce::String& xAxisLabel, const juce::String& yAxisLabel)
{
    // The base class holds a single index, so it gets this marker while the two real ones live in
    // xIndex and yIndex.
    setParameterIndex(multiParameterIndex);
    axisStyle = makeRegularLabelStyle(archive, { 0.0f, 0.0f });
    dragging = false;
    // Must come before the reads below, which go through the inherited delegate.
    setDelegate(newDelegate);

    if (delegate != nullptr)
    {
        xValue = delegate->getValue(xParameterIndex);
        yValue = delegate->getValue(yParameterIndex);
    }

    xIndex = xParameterIndex;
    yIndex = yParameterIndex;
    xLabel = xAxisLabel;
    yLabel = yAxisLabel;

    activeImage = loadArchiveImage(archive, "xy_active.png");
    defaultImage = loadArchiveImage(archive, "xy_default.png");
    // The handle is drawn at half the image's pixel size, so a 48-pixel image gives a 24-pixel
    // handle. Both images share the size of the active one.
    handleWidth = static_cast<float>(activeImage.getWidth()) * 0.5f;
    handleHeight = static_cast<float>(activeImage.getHeight()) * 0.5f;

    plate.loadPanelImage(archive);
}

void VellumXYPad::mouseEnter(const juce::MouseEvent&)
{
    // Hovering is reported for both parameters without the isEnabled check that press, drag and
    // release make.
    if (delegate != nullptr)
    {
        delegate->mouseEntered(this, xIndex);
        delegate->mouseEntered(this, yIndex);
    }

    repaint();
}

void VellumXYPad::mouseExit(const juce::MouseEvent&)
{
    if (delegate != nullptr)
    {
        delegate->mouseExited(this, xIndex);
        delegate->mouseExited(this, yIndex);
    }

    repaint();
}

void VellumXYPad::mouseDown(const juce::MouseEvent& event)
{
    if (! isEnabled())
        return;

    dragging = true;
    lastMousePosition = event.getMouseDownPosition();

    if (delegate != nullptr)
    {
        // Both gestures open together because a single drag can move either axis; mouseUp closes
        // them in the same order.
        delegate->gestureBegin(this, xIndex);
        delegate->gestureBegin(this, yIndex);
    }
}

void VellumXYPad::mouseDrag(const juce::MouseEvent& event)
{
    if (! isEnabled())
        return;

    const auto position = event.getPosition();
    const float fine = event.mods.isAltDown() ? 0.1f : 1.0f;
    const float dx = static_cast<float>(position.x - lastMousePosition.x) * fine;
    const float dy = static_cast<float>(position.y - lastMousePosition.y) * fine;
    // Each event adds only the movement since the previous one, so pressing or releasing Alt
    // mid-drag changes the speed without making the value jump.
    lastMousePosition = position;

    // An axis without length has nothing to move along (and no division by zero).
    if (getHeight() > 0)
        yValue = yValue - dy / static_cast<float>(getHeight());

    if (getWidth() > 0)
        xValue = xValue + dx / static_cast<float>(getWidth());

    // With a height of 200, dragging up 20 pixels adds 0.1 to yValue, or 0.01 with Alt. Movement
    // beyond the ends is dropped, so turning back moves the value at once.
    xValue = juce::jlimit(0.0f, 1.0f, xValue);
    yValue = juce::jlimit(0.0f, 1.0f, yValue);

    if (delegate != nullptr)
    {
        delegate->valueChanged(this, xIndex, xValue);
        delegate->valueChanged(this, yIndex, yValue);
    }

    repaint();
}

void VellumXYPad::mouseUp(const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    dragging = false;

    if (delegate != nullptr)
    {
        delegate->gestureEnd(this, xIndex);
        delegate->gestureEnd(this, yIndex);
    }
}

void VellumXYPad::setParameterValue(int index, float newValue)
{
    // Stores the value unclamped and doesn't tell the delegate; callers that want a notification
    // send it themselves.
    if (index == xIndex)
    {
        xValue = newValue;
        repaint();
    }

    if (index == yIndex)
    {
        yValue = newValue;
        repaint();
    }
}

bool VellumXYPad::updateFromDelegate(bool notify)
{
    if (delegate == nullptr)
        return false;

    // One axis takes its parameter's value when it differs; the current value is read at the call.
    const auto pull = [this, notify](int index, const float& current)
    {
        const float v = delegate->getValue(index);

        // current is a reference, so if both axes share an index, the first pull updates both and
        // the second finds no difference and doesn't notify again.
        if (v == current)
            return false;

        setParameterValue(index, v);

        if (notify)
            delegate->valueChanged(this, index, v);

        return true;
    };

    // Kept as two separate calls because joining them with || would skip the vertical axis
    // whenever the horizontal one changed.
    const bool xChanged = pull(xIndex, xValue);
    const bool yChanged = pull(yIndex, yValue);
    return xChanged || yChanged;
}

void VellumXYPad::resized()
{
    plate.setBounds(getBounds());
}

juce::Rectangle<float> VellumXYPad::getHandleBounds() const
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());

    // With a width of 200 and a 24-pixel handle the travel is 160, so the left edge runs from 8 to
    // 168. The vertical value is inverted because y grows downwards.
    return { (w - handleWidth - 16.0f) * xValue + 8.0f, (1.0f - yValue) * (h - handleHeight - 16.0f) + 8.0f,
             handleWidth, handleHeight };
}

void VellumXYPad::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto handle = getHandleBounds();
    const float cx = handle.getX() + handleWidth / 2.0f;
    const float cy = handle.getY() + handleHeight / 2.0f;
    const float dashes[] = { 3.0f, 3.0f };

    g.setColour(juce::Colour(0x78868a8d));
    g.drawDashedLine({ cx, handleHeight / 2.0f, cx, h - handleHeight / 2.0f }, dashes, 2, 1.0f);
    g.drawDashedLine({ handleWidth / 2.0f, cy, w - handleWidth / 2.0f, cy }, dashes, 2, 1.0f);

    // The line colour is translucent and its alpha would carry over to the image, so opacity is
    // restored first.
    g.setOpacity(1.0f);
    drawImageStretched(g, dragging ? activeImage : defaultImage, handle);
}

void VellumXYPad::drawCustom(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Point<float> position)
{
    plate.drawImage(g, bounds, position);

    g.setFont(axisStyle.font);
    g.setColour(axisStyle.colour);

    // Moving the area down 16 and cutting its height by 32 leaves the text 16 pixels above the
    // bottom edge.
    const juce::Rectangle<float> xArea(bounds.getX(), bounds.getY() + 16.0f, juce::jmax(0.0f, bounds.getWidth()),
                                       juce::jmax(0.0f, bounds.getHeight() - 32.0f));
    g.drawText(xLabel, xArea, juce::Justification::centredBottom, true);

    juce::GlyphArrangement glyphs;
    // The huge width keeps the label from being shortened. It becomes a path so that it can be
    // rotated as a shape.
    glyphs.addCurtailedLineOfText(axisStyle.font, yLabel, 0.0f, 0.0f, 1.0e10f, false);
    juce::Path path;
    glyphs.createPath(path);

    if (path.isEmpty())
        return;

    const auto box = path.getBounds();
    const auto centre = box.getCentre();
    // Turns the text a quarter anticlockwise about its own centre, then moves it. A 60-pixel label
    // starting at 0 has its centre at 30, which lands at 30 + 1 - 30 + 26 = 27 pixels from the
    // left, so label length doesn't shift the column.
    path.applyTransform(juce::AffineTransform::rotation(-juce::MathConstants<float>::halfPi, centre.x, centre.y)
                            .translated(bounds.getX() + 1.0f - box.getWidth() / 2.0f + 26.0f,
                                        bounds.getY() + bounds.getHeight() / 2.0f));
    g.fillPath(path);
}
} // namespace vamel
