#pragma once

// Renders a RhodesChannel frame by frame, with everything already queued.

#include "engine/RhodesChannel.h"

#include <vector>

namespace vamel::testing
{
struct ChannelRender
{
    std::vector<double> left;
    std::vector<double> right;
};

// One block of n frames; returns left and right.
inline ChannelRender renderFrames(RhodesChannel& channel, int n)
{
    ChannelRender out;
    channel.beginBlock(0, n);
    for (int i = 0; i < n; ++i)
    {
        float frame[2] = { 0.0f, 0.0f };
        channel.renderFrame(i, frame);
        out.left.push_back(frame[0]);
        out.right.push_back(frame[1]);
    }
    return out;
}
} // namespace vamel::testing
