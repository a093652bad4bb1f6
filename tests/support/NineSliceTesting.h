#pragma once

// Pictures that tell the nine-slice pieces of a panel or box apart, and the check of how they
// were cut.

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

namespace vamel::testing
{
// Each pixel's red and green bytes are its x and y, so a piece tells where it was cut.
inline juce::Image coordinateImage(int w, int h)
{
    juce::Image image(juce::Image::ARGB, w, h, true);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt(x, y,
                             juce::Colour(static_cast<juce::uint8>(x), static_cast<juce::uint8>(y), 0,
                                          static_cast<juce::uint8>(255)));

    return image;
}

inline juce::Point<int> sourceOf(const juce::Image& piece, int x, int y)
{
    const auto colour = piece.getPixelAt(x, y);
    return { colour.getRed(), colour.getGreen() };
}

// A 30 x 30 picture: red corners, green edges, blue middle.
inline juce::Image regionImage()
{
    juce::Image image(juce::Image::ARGB, 30, 30, true);

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
        {
            const bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
            image.setPixelAt(x, y,
                             edgeX && edgeY ? juce::Colours::red
                                            : (edgeX || edgeY ? juce::Colours::lime : juce::Colours::blue));
        }

    return image;
}

// A piece cut from a coordinateImage, the size it must have and where it must come from.
struct CutPiece
{
    const char* name;
    const juce::Image& piece;
    int w, h;
    juce::Point<int> origin;
};

// Each piece is there, w x h, and holds the source's pixels from origin on. A missing piece ends
// the check with a fatal failure, so call it inside ASSERT_NO_FATAL_FAILURE.
inline void expectPiecesCut(std::initializer_list<CutPiece> pieces)
{
    for (const auto& c : pieces)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.piece.isValid());
        EXPECT_EQ(c.piece.getWidth(), c.w);
        EXPECT_EQ(c.piece.getHeight(), c.h);
        EXPECT_EQ(sourceOf(c.piece, 0, 0), c.origin);
        EXPECT_EQ(sourceOf(c.piece, c.w - 1, c.h - 1), c.origin + juce::Point<int>(c.w - 1, c.h - 1));
    }
}
} // namespace vamel::testing
