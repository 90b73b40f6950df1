#pragma once

#include "Physics/VisPhysicsRaycastBase_cl.h"

// Keeps every hit of a ray, nearest first, up to the capacity given at construction.
class VisPhysicsRaycastAllResults_cl : public VisPhysicsRaycastBase_cl
{
public:
    static constexpr int MAX_HITS = 32;

    // The capacity is clamped into 0..MAX_HITS.
    explicit VisPhysicsRaycastAllResults_cl(int maxHits = MAX_HITS);

    void Reset() override;
    bool onHit(VisPhysicsHit_cl& hit) override;

    int GetNumHits() const { return mHitCount; }
    // Null outside 0..GetNumHits()-1.
    const VisPhysicsHit_cl* GetHit(int index) const;
    // True when the ray crossed more shapes than there was room for.
    bool WasTruncated() const { return mTruncated; }

private:
    VisPhysicsHit_cl mHits[MAX_HITS];
    int mMaxHits = MAX_HITS;
    int mHitCount = 0;
    bool mTruncated = false;
};
