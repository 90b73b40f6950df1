/*
 * Works out the middle of a group's box and keeps one sorter pointer for all groups, stored as
 * given and not owned here.
 */
#include "Vision/VisParticleGroup_cl.h"

namespace
{
IVisParticleGroupSorter_cl* gSorter = nullptr;
}

VisVector_cl VisParticleGroup_cl::GetBoundingBoxCentre() const
{
    return VisVector_cl((mBoxMin.x + mBoxMax.x) * 0.5f, (mBoxMin.y + mBoxMax.y) * 0.5f, (mBoxMin.z + mBoxMax.z) * 0.5f);
}

void VisParticleGroup_cl::SetParticleGroupSorter(IVisParticleGroupSorter_cl* sorter) { gSorter = sorter; }
IVisParticleGroupSorter_cl* VisParticleGroup_cl::GetParticleGroupSorter() { return gSorter; }
