// The lane kernel two voices at a time, in SSE2 registers (every x86-64 CPU has them).
#if defined(__x86_64__)
#include "engine/RhodeyLanesKernel.h"

namespace vamel
{
int renderRhodeyLanesSse2(RhodeyLanes& lanes, const RhodeyFrameInputs& inputs, int begin, int end, float* left,
                          float* right)
{
    return Lanes<2>::render(lanes, inputs, begin, end, left, right);
}
} // namespace vamel
#endif
