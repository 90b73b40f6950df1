/*
 * Gives up one reference by compare-and-swap, so that a count of zero is never lowered, and calls
 * DeleteThis when the last one goes.
 */
#include "Vision/VRefCounter.h"

#include <cassert>

int VRefCounter::Release()
{
    int current = mRefCount.load(std::memory_order_relaxed);
    do
    {
        if (current <= 0)
        {
            assert(!"VRefCounter::Release without a reference");
            return 0;
        }
    } while (!mRefCount.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel,
                                              std::memory_order_relaxed));
    if (current == 1)
        DeleteThis();
    // Uses the local value, since the object may be gone.
    return current - 1;
}
