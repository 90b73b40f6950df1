#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

class cBaseEntity;

// What a unit depends on while it is out of sight: a soldier sitting in a tank depends on
// the tank, and dies with it. The unit's handle owns the record.
struct cUnitDependencyComponent : tComponentRecord2<cBaseEntity>
{
    static constexpr int32_t UPDATE_BUDGET = -1;
    static constexpr eComponentGroup UPDATE_GROUP = eComponentGroup::A;

    // Once the entity depended on has no hit points left, the unit's go too, through the
    // game's own hit-point message (so every peer sees the kill), and the record goes.
    void Update(float dtSeconds);

    cEntityHandle mDependsOn;
};

extern template class tComponentManager2<cUnitDependencyComponent>;
