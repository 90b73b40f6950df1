/*
 * Keeps a unit's weapon searchlights up to date: the record calls its owner, which passes the
 * update to each weapon. EnsureReflectorComponent creates a record only if the handle resolves to
 * none.
 */
#include "ai/units/cReflectorComponent.h"

#include "ai/units/cAiUnit.h"
#include "entities/tComponentManagerTable.h"
#include "weapons/cWeapon.h"

template class tComponentManager2<cReflectorComponent>;

void cReflectorComponent::Update(float)
{
    if (mOwner)
        mOwner->UpdateWeaponSearchlights();
}

void cAiUnit::EnsureReflectorComponent()
{
    if (!mReflector.Get())
        (void)mReflector.Create();
}

void cAiUnit::UpdateWeaponSearchlights()
{
    mWeapons.ForEachWeapon([](cWeapon& weapon) { weapon.UpdateSearchlight(); });
}
