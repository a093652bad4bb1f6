/*
 * Preloads the pictures for all knob sizes and marks, so that a later switch only picks images
 * already in memory. setup must run first, since setKnobSize and setPosition both read the rows it
 * fills.
 */
#include "ui/framework/ResizeableVellumKnob.h"

#include "ui/framework/RMAssetArchive.h"

namespace vamel
{
void ResizeableVellumKnob::setup(int newParameterIndex, RMParameterDelegate* newDelegate, RMAssetArchive& archive,
                                 const juce::String& label)
{
    for (int size = 0; size < numKnobSizes; ++size)
    {
        auto& row = imageRows[size];
        row.frontImage = loadArchiveImage(archive, knobFrontImageName(size));

        for (int marks = 0; marks < numKnobMarks; ++marks)
            row.marksImages[marks] = loadArchiveImage(archive, knobMarksImageName(size, marks));
    }

    labelStyles[0] = makeRegularLabelStyle(archive, { 0.0f, 0.0f });
    labelStyles[1] = makeSemiboldLabelStyle(archive, { 0.0f, 0.0f }, RMLabelPosition::below);

    // Replaces whatever offsets the style makers set, so both captions sit alike.
    for (auto& labelStyle : labelStyles)
    {
        labelStyle.offsetX = 0.0f;
        labelStyle.offsetY = 10.0f;
    }

    sizeIndex = 0;
    marksIndex = 0;

    setParameterIndex(newParameterIndex);
    setDelegate(newDelegate);
    knobImage = imageRows[sizeIndex].frontImage;

    setImage(imageRows[sizeIndex].marksImages[marksIndex]);
    labelText = label;
    style = labelStyles[0];
}

void ResizeableVellumKnob::setKnobSize(int newSizeIndex, int newMarksIndex)
{
    // Both indices are checked before either is stored, so a bad pair cannot leave half a change
    // behind.
    if (! juce::isPositiveAndBelow(newSizeIndex, numKnobSizes) ||
        ! juce::isPositiveAndBelow(newMarksIndex, numKnobMarks))
        return;

    sizeIndex = newSizeIndex;
    marksIndex = newMarksIndex;
    // The bounds do not follow the new picture; call setPosition afterwards to fit them.
    knobImage = imageRows[sizeIndex].frontImage;
    setImage(imageRows[sizeIndex].marksImages[marksIndex]);
    repaint();
}

void ResizeableVellumKnob::setPosition(float x, float y)
{
    // Limits the index so that the array read stays in range whatever sizeIndex holds.
    const auto& front = imageRows[juce::jlimit(0, numKnobSizes - 1, sizeIndex)].frontImage;
    // Halves are cut off: a front image 101 pixels wide gives a width of 50.
    setBounds(static_cast<int>(x), static_cast<int>(y), static_cast<int>(static_cast<float>(front.getWidth()) * 0.5f),
              static_cast<int>(static_cast<float>(front.getHeight()) * 0.5f));
}
} // namespace vamel
