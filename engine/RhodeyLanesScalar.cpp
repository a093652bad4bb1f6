// The lane kernel one voice at a time: the plain scalar path.
#include "engine/RhodeyLanesKernel.h"

namespace vamel
{
int renderRhodeyLanesScalar(RhodeyLanes& lanes, const RhodeyFrameInputs& inputs, int begin, int end, float* left,
                            float* right)
{
    return Lanes<1>::render(lanes, inputs, begin, end, left, right);
}
} // namespace vamel
