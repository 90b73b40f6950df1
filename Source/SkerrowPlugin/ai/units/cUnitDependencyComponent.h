#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

class cRefTargetEntity;

// What a unit depends on while it is out of sight: a soldier sitting in a tank depends on
// the tank.
struct cUnitDependencyComponent : tComponentRecord2<cRefTargetEntity>
{
    static constexpr int32_t UPDATE_BUDGET = -1;
    static constexpr eComponentGroup UPDATE_GROUP = eComponentGroup::A;

    cEntityHandle mDependsOn;
};

extern template class tComponentManager2<cUnitDependencyComponent>;
