// The lane kernel two voices at a time, in Neon registers (every AArch64 CPU has them).
#if defined(__aarch64__)
#include "engine/RhodeyLanesKernel.h"

namespace vamel
{
int renderRhodeyLanesNeon(RhodeyLanes& lanes, const RhodeyFrameInputs& inputs, int begin, int end, float* left,
                          float* right)
{
    return Lanes<2>::render(lanes, inputs, begin, end, left, right);
}
} // namespace vamel
#endif
