/*
 * Hands out one recursive mutex for the whole process, built on first call.
 */
#include "engine/StkSharedState.h"

namespace vamel
{
std::recursive_mutex& stkSharedStateMutex() noexcept
{
    static std::recursive_mutex mutex;
    return mutex;
}
} // namespace vamel
