#pragma once

#include <stk/Stk.h>

namespace vamel
{
// The frames tick of our STK generators: one channel of frames gets one next() per frame, in
// order. A channel outside the buffer, or an empty buffer, writes nothing.
template <typename NextSample>
stk::StkFrames& fillChannel(stk::StkFrames& frames, unsigned int channel, NextSample&& next)
{
    if (channel >= frames.channels() || frames.frames() == 0)
        return frames;

    const unsigned int hop = frames.channels();
    stk::StkFloat* samples = &frames[channel];
    for (unsigned int i = 0; i < frames.frames(); ++i, samples += hop)
        *samples = next();
    return frames;
}
} // namespace vamel
