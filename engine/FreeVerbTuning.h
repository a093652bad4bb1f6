#pragma once

#include <stk/FreeVerb.h>

namespace vamel
{
// A FreeVerb whose delays last as long in seconds at sampleRate as STK's do at 44100: STK
// scales its delay tables to the rate current at construction, and this scales the right
// side's fixed 23-sample spread as well. STK's process-wide rate and FreeVerb's static delay
// tables are left as found, so reverbs built one after another at any rates never compound
// the scaling. At 44100 the reverb is exactly the one STK builds. Takes the STK shared-state
// lock; allocates.
stk::FreeVerb makeFreeVerb(double sampleRate);
} // namespace vamel
