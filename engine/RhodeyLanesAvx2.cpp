// The lane kernel four voices at a time; built for AVX2, run only where the CPU has it.
#if defined(__x86_64__)
#include "engine/RhodeyLanesKernel.h"

namespace vamel
{
int renderRhodeyLanesAvx2(RhodeyLanes& lanes, const RhodeyFrameInputs& inputs, int begin, int end, float* left,
                          float* right)
{
    return Lanes<4>::render(lanes, inputs, begin, end, left, right);
}
} // namespace vamel
#endif
