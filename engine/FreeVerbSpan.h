#pragma once

#include <stk/FreeVerb.h>

namespace vamel
{
// stk::FreeVerb::tick over a span of frames: the same operations in the same order on each delay
// line and filter as that many ticks, the reverb left as those ticks leave it (its last frame
// and its parts' last outputs included). It runs each comb and all-pass over the whole span in
// turn, rather than every filter at each frame: the filters of one channel meet only in sums
// that keep their order.
class FreeVerbSpan
{
public:
    static constexpr int maxFrames = 256;

    // Ticks the reverb once per frame with (left[i], right[i]); the wet frames go to wetLeft and wetRight.
    void process(stk::FreeVerb& reverb, const float* left, const float* right, int numFrames) noexcept;

    // True when every delay line and low-pass of the reverb holds only zeros: a tick with silent
    // input then gives silence and leaves it so.
    static bool isSilent(const stk::FreeVerb& reverb) noexcept;

    alignas(64) double wetLeft[maxFrames];
    alignas(64) double wetRight[maxFrames];

private:
    alignas(64) double input[maxFrames];
    alignas(64) double sumLeft[maxFrames];
    alignas(64) double sumRight[maxFrames];
};
} // namespace vamel
