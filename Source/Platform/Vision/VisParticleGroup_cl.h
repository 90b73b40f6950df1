#pragma once

#include "Vision/VisVector_cl.h"

#include <cstdint>

class VisObject3D_cl;
class VisParticleGroup_cl;

// Orders the frame's particle groups before they are drawn.
class IVisParticleGroupSorter_cl
{
public:
    virtual ~IVisParticleGroupSorter_cl() = default;
    virtual void SortParticleGroups(int count, VisParticleGroup_cl** groups) = 0;
};

// A particle group as the renderer orders it: where it is and how it ranks.
class VisParticleGroup_cl
{
public:
    VisObject3D_cl* GetParent() const { return mParent; }
    void SetParent(VisObject3D_cl* parent) { mParent = parent; }
    void SetBoundingBox(const VisVector_cl& min, const VisVector_cl& max)
    {
        mBoxMin = min;
        mBoxMax = max;
    }
    VisVector_cl GetBoundingBoxCentre() const;
    int16_t GetSortPriority() const { return mSortPriority; }
    void SetSortPriority(int16_t priority) { mSortPriority = priority; }

    // The game's sorter, or null for the engine's own order.
    static void SetParticleGroupSorter(IVisParticleGroupSorter_cl* sorter);
    static IVisParticleGroupSorter_cl* GetParticleGroupSorter();

private:
    VisObject3D_cl* mParent = nullptr;
    VisVector_cl mBoxMin;
    VisVector_cl mBoxMax;
    int16_t mSortPriority = 0;
};
