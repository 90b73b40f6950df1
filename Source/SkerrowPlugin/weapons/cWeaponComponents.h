#pragma once
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include <cstdint>

class cWeapon;

// The six per-step tasks of a weapon, one manager each (update group A): the firing cycle
// of an active weapon, the cool-down and reload of a weapon out of use, the one shot of a
// follower weapon, the automatic and the scripted target choice (four weapons a step) and
// one line-of-sight ray at a time (four a step).
struct cWeaponMainUpdateComponent : tComponentRecord2<cWeapon>
{
    void Update(float dtSeconds);
};

struct cWeaponPrepareToDeactivateComponent : tComponentRecord2<cWeapon>
{
    void Update(float dtSeconds);
};

struct cWeaponNotMainShootComponent : tComponentRecord2<cWeapon>
{
    void Update(float dtSeconds);
};

struct cWeaponAutoTargetSelectComponent : tComponentRecord2<cWeapon>
{
    static constexpr int32_t UPDATE_BUDGET = 4;
    void Update(float dtSeconds);
};

struct cWeaponScriptedTargetSelectComponent : tComponentRecord2<cWeapon>
{
    static constexpr int32_t UPDATE_BUDGET = 4;
    void Update(float dtSeconds);
};

struct cWeaponLineOfSightComponent : tComponentRecord2<cWeapon>
{
    static constexpr int32_t UPDATE_BUDGET = 4;
    int32_t mRecord = 0;   // which of the weapon's four line-of-sight records to cast
    void Update(float dtSeconds);
};

extern template class tComponentManager2<cWeaponMainUpdateComponent>;
extern template class tComponentManager2<cWeaponPrepareToDeactivateComponent>;
extern template class tComponentManager2<cWeaponNotMainShootComponent>;
extern template class tComponentManager2<cWeaponAutoTargetSelectComponent>;
extern template class tComponentManager2<cWeaponScriptedTargetSelectComponent>;
extern template class tComponentManager2<cWeaponLineOfSightComponent>;
