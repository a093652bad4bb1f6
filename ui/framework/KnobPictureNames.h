#pragma once

#include <juce_core/juce_core.h>

// The names of the knob pictures: the knobs load them from the asset archive and the artwork
// tool draws them. tools/artwork/CMakeLists.txt reads the two name lists below from this file.
namespace vamel
{
inline constexpr int numKnobSizes = 4;
inline constexpr int numKnobMarks = 6;

inline constexpr const char* knobSizeNameList[numKnobSizes] = { "XS", "S", "M", "L" };
inline constexpr const char* knobMarksNameList[numKnobMarks] = {
    "marks_grid", "marks_range-top-grid", "marks_range-top", "marks_range", "marks_top", "shadow",
};

// "XS", "S", "M", "L" for 0..3; an empty text for any other index.
inline juce::String knobSizeNames(int index)
{
    return juce::isPositiveAndBelow(index, numKnobSizes) ? juce::String(knobSizeNameList[index]) : juce::String();
}

// "marks_grid", "marks_range-top-grid", "marks_range-top", "marks_range", "marks_top", "shadow"
// for 0..5; an empty text for any other index.
inline juce::String knobMarksNames(int index)
{
    return juce::isPositiveAndBelow(index, numKnobMarks) ? juce::String(knobMarksNameList[index]) : juce::String();
}

// "knob_<size>_front.png"; empty for an unknown size.
inline juce::String knobFrontImageName(int sizeIndex)
{
    if (! juce::isPositiveAndBelow(sizeIndex, numKnobSizes))
        return {};

    return "knob_" + knobSizeNames(sizeIndex) + "_front.png";
}

// "knob_<size>_<marks>.png"; empty for an unknown size or marks index.
inline juce::String knobMarksImageName(int sizeIndex, int marksIndex)
{
    if (! juce::isPositiveAndBelow(sizeIndex, numKnobSizes) || ! juce::isPositiveAndBelow(marksIndex, numKnobMarks))
        return {};

    return "knob_" + knobSizeNames(sizeIndex) + "_" + knobMarksNames(marksIndex) + ".png";
}
} // namespace vamel
