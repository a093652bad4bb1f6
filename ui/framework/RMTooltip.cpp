/*
 * Shows a small text box beside a target component and fades it in and out. A call to show moves
 * the box into a suitable ancestor of the target, places it and starts the timer; each tick then
 * moves alpha up or down according to the showing flag, and paint draws the box and then the text.
 * Because show blanks the text, setText has to follow it. A call to hide only clears the flag, and
 * the timer finishes the fade and stops itself.
 */
#include "ui/framework/RMTooltip.h"

#include "ui/framework/RMAssetArchive.h"
#include "ui/framework/RMBackgroundElement.h"

#include <algorithm>

namespace vamel
{
RMTooltip::RMTooltip()
{
    setInterceptsMouseClicks(false, false);
    setAlpha(0.0f);
}

RMTooltip::~RMTooltip()
{
    // No tick may arrive once the object is being torn down.
    stopTimer();
}

void RMTooltip::paint(juce::Graphics& g)
{
    drawBox(g);
    drawText(g);
}

void RMTooltip::drawBox(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());

    // The rounded outline is not stroked: the whole area is filled in the outline colour, then a
    // shape inset by border is filled over it, leaving a rim. The default fill is partly
    // transparent, so the outline colour also tints the inside.
    if (cornerRadius > 0.0f)
    {
        g.setColour(outlineColour);
        g.fillRoundedRectangle({ 0.0f, 0.0f, w, h }, border / 2.0f + cornerRadius);
        g.setColour(fillColour);
        // Keeps the inner size from going negative when the box is smaller than its two borders.
        g.fillRoundedRectangle({ border, border, std::max(0.0f, w - 2.0f * border), std::max(0.0f, h - 2.0f * border) },
                               cornerRadius);
    }
    else
    {
        g.fillAll(fillColour);
        g.setColour(outlineColour);
        g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, w, h), 1.0f);
    }
}

void RMTooltip::drawText(juce::Graphics& g)
{
    g.setColour(textColour);
    g.setFont(font);
    g.drawText(text,
               juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight())),
               juce::Justification(justification), true);
}

void RMTooltip::show(juce::Component* target, int width, int height, RMLabelPosition position, float offset,
                     juce::Point<float> offsetPair, int justificationFlags)
{
    justification = justificationFlags;
    showing = true;
    text = {};

    if (target != nullptr && target != this)
    {
        // Detached before the search, so if no RMTooltipParent is found the tooltip ends up
        // without a parent.
        if (auto* oldParent = getParentComponent())
            oldParent->removeChildComponent(this);

        int sx = 0, sy = 0;
        juce::Component* newParent = nullptr;

        // Adds up positions from the target to just below the new parent, which gives the target's
        // place in that parent's coordinates. A target at (10, 20) in a panel at (100, 50), itself
        // directly inside the parent, gives (110, 70). The test looks at each component's parent,
        // so a target that is an RMTooltipParent itself does not count.
        for (auto* c = target; c != nullptr; c = c->getParentComponent())
        {
            sx += c->getX();
            sy += c->getY();

            auto* parent = c->getParentComponent();

            if (dynamic_cast<RMTooltipParent*>(parent) != nullptr)
            {
                newParent = parent;
                break;
            }
        }

        if (newParent != nullptr)
        {
            setVisible(true);
            newParent->addAndMakeVisible(this);

            const auto w = static_cast<float>(target->getWidth());
            const auto h = static_cast<float>(target->getHeight());
            const auto bw = static_cast<float>(width);
            const auto bh = static_cast<float>(height);
            // The anchor is the target's centre, moved by offsetPair; the cases below measure from
            // it.
            const float cx = static_cast<float>(sx) + w / 2.0f + offsetPair.x;
            const float cy = static_cast<float>(sy) + h / 2.0f + offsetPair.y;

            float x = cx - bw / 2.0f, y = cy - bh / 2.0f;

            switch (position)
            {
                // Example: a 40 x 40 target at (100, 100) has its centre at (120, 120). A 60 x 20
                // box with offset 5 goes to x = 90, y = 75, so its lower edge at 95 leaves a gap
                // of 5.
                case RMLabelPosition::above:
                    x = cx - bw / 2.0f;
                    y = cy - h / 2.0f - offset - bh;
                    break;
                case RMLabelPosition::right:
                    x = cx + w / 2.0f + offset;
                    y = cy - bh / 2.0f;
                    break;
                case RMLabelPosition::below:
                    x = cx - bw / 2.0f;
                    y = cy + h / 2.0f + offset;
                    break;
                case RMLabelPosition::left:
                    x = cx - w / 2.0f - offset - bw;
                    y = cy - bh / 2.0f;
                    break;
                case RMLabelPosition::aboveLeft:
                    x = cx - w / 2.0f - offset - bw;
                    y = cy - h / 2.0f - offset - bh;
                    break;
                case RMLabelPosition::aboveRight:
                    x = cx + w / 2.0f + offset;
                    y = cy - h / 2.0f - offset - bh;
                    break;
                case RMLabelPosition::belowLeft:
                    x = cx - w / 2.0f - offset - bw;
                    y = cy + h / 2.0f + offset;
                    break;
                case RMLabelPosition::belowRight:
                    x = cx + w / 2.0f + offset;
                    y = cy + h / 2.0f + offset;
                    break;
                // Keeps the starting x and y, which centre the box on the anchor.
                case RMLabelPosition::centred:
                    break;
            }

            setBounds(static_cast<int>(x), static_cast<int>(y), width, height);
        }
    }

    // alpha is not reset, so a show during a fade-out continues from the current opacity.
    startTimer(fadeIntervalMs);
}

void RMTooltip::setText(const juce::String& newText)
{
    text = newText;
    repaint();
}

void RMTooltip::hide()
{
    showing = false;
}

void RMTooltip::timerCallback()
{
    // alpha climbs to 1.5 while the opacity stops at 1. After hide the box therefore stays opaque
    // for about five ticks, roughly 80 ms with the default step, before it starts to fade.
    if (showing)
        alpha = std::min(alpha + fadeStep, 1.5f);
    else if (alpha != 0.0f)
        alpha = std::max(alpha - fadeStep, 0.0f);

    setAlpha(std::min(alpha, 1.0f));

    // Also when it was already 0: a tooltip hidden before it faded in must not keep its timer.
    if (alpha == 0.0f && ! showing)
        stopTimer();
}

//==============================================================================
VellumTooltip::VellumTooltip(RMAssetArchive& archive)
{
    setBoxImage(loadArchiveImage(archive, "scale9_tooltip_box.png"));
    arrowImage = loadArchiveImage(archive, "scale9_tooltip_arrow.png");
    font = loadArchiveFont(archive, "fonts/overpass-regular.ttf");
    font.setHeight(14.0f);
}

// Cuts the picture once and keeps the pieces, so drawBox only has to place them. The corner width
// becomes pieceSize, which drawBox uses for both sides of a corner.
void VellumTooltip::setBoxImage(const juce::Image& image)
{
    const auto pieces = cutNineSlice(image);
    topLeft = pieces.topLeft;
    topEdge = pieces.top;
    topRight = pieces.topRight;
    leftEdge = pieces.left;
    rightEdge = pieces.right;
    bottomLeft = pieces.bottomLeft;
    bottomEdge = pieces.bottom;
    bottomRight = pieces.bottomRight;
    centreColour = pieces.centre;
    pieceSize = static_cast<float>(pieces.cornerWidth);
}

void VellumTooltip::drawBox(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float c = pieceSize;

    g.setOpacity(1.0f);
    // Corners keep the size c while the edges stretch between them: with w = 100 and c = 10 the
    // top edge starts at 10 and is 80 wide.
    drawImageStretched(g, topLeft, { 0.0f, 0.0f, c, c });
    drawImageStretched(g, topEdge, { c, 0.0f, w - 2.0f * c, c });
    drawImageStretched(g, topRight, { w - c, 0.0f, c, c });
    drawImageStretched(g, rightEdge, { w - c, c, c, h - 2.0f * c });
    drawImageStretched(g, bottomRight, { w - c, h - c, c, c });
    drawImageStretched(g, bottomEdge, { c, h - c, w - 2.0f * c, c });
    drawImageStretched(g, bottomLeft, { 0.0f, h - c, c, c });
    drawImageStretched(g, leftEdge, { 0.0f, c, c, h - 2.0f * c });

    const juce::Rectangle<float> middle(c, c, w - 2.0f * c, h - 2.0f * c);

    // A box no larger than two corners in either direction has no middle to fill.
    if (middle.getWidth() > 0.0f && middle.getHeight() > 0.0f)
    {
        g.setColour(centreColour);
        g.fillRect(middle);
    }

    if (showArrow && arrowImage.isValid())
    {
        // Images take the context's opacity, which the centre fill has just changed.
        g.setOpacity(1.0f);
        const auto aw = static_cast<float>(arrowImage.getWidth());
        const auto ah = static_cast<float>(arrowImage.getHeight());
        // Drawn at half its pixel size, centred across the box, with its own centre 2 pixels above
        // the lower edge. A 40 x 20 picture in a 100 x 36 box lands at (40, 29) and measures 20 x
        // 10.
        drawImageStretched(g, arrowImage, { w / 2.0f - aw / 4.0f, h - ah / 4.0f - 2.0f, aw / 2.0f, ah / 2.0f });
    }
}

// Uses this class's own font and a fixed colour, so setting textColour has no effect here.
void VellumTooltip::drawText(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xff4a4a4a));
    g.setFont(font);
    g.drawText(text,
               juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight())),
               juce::Justification(justification), true);
}

void VellumTooltip::show(juce::Component* target, int width, int, RMLabelPosition position, float offset,
                         juce::Point<float> offsetPair, int justificationFlags)
{
    showArrow = true;
    // The adjusted size is passed on before placement, so the gap and centring fit the real box: a
    // request for 80 is placed as 85 x 36.
    RMTooltip::show(target, width + 5, 36, position, offset, offsetPair, justificationFlags);
}
} // namespace vamel
