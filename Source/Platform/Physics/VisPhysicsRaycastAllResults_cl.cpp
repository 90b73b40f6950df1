/*
 * Fills a fixed array through onHit; Reset empties it by zeroing the count, and GetHit never
 * reaches the old entries left behind.
 */
#include "Physics/VisPhysicsRaycastAllResults_cl.h"

#include <algorithm>

VisPhysicsRaycastAllResults_cl::VisPhysicsRaycastAllResults_cl(int maxHits)
    : mMaxHits(std::clamp(maxHits, 0, MAX_HITS))
{
}

void VisPhysicsRaycastAllResults_cl::Reset()
{
    VisPhysicsRaycastBase_cl::Reset();
    mHitCount = 0;
    mTruncated = false;
}

bool VisPhysicsRaycastAllResults_cl::onHit(VisPhysicsHit_cl& hit)
{
    // Exactly mMaxHits hits leave mTruncated false; only one more sets it and ends the cast.
    if (mHitCount >= mMaxHits)
    {
        mTruncated = true;
        return false;
    }
    mHits[mHitCount++] = hit;
    return true;
}

const VisPhysicsHit_cl* VisPhysicsRaycastAllResults_cl::GetHit(int index) const
{
    return index >= 0 && index < mHitCount ? &mHits[index] : nullptr;
}
