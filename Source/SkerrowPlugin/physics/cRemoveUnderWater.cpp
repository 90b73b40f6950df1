/*
 * Takes sunken bodies out of the simulation, by one of two watches that compare the owner's height
 * with the mission's water. One removes the physics actor altogether, the other keeps it but
 * freezes it without collisions. Both stop the owner's thinking and its ragdoll, and then end
 * themselves through the owner's link. The entity methods at the end attach a watch or look it up
 * by the slot the entity stores.
 */
#include "physics/cRemoveUnderWater.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "entities/cEntityNotifyQueue.h"
#include "entities/cPhysXEntity.h"
#include "mission/cMission.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VDynamicMesh.h"

#include <algorithm>

namespace
{
// The entity's box at its scaling; false without a model box.
bool ScaledBox(const cPhysXEntity& entity, VisVector_cl& size)
{
    VisVector_cl min = entity.GetModelBoxMin();
    VisVector_cl max = entity.GetModelBoxMax();
    if (const VDynamicMesh* mesh = entity.GetMesh())
        mesh->GetBoundingBox(min, max);
    // Written as a negated test so that a NaN bound is refused along with an inverted box.
    if (!(max.x >= min.x && max.y >= min.y && max.z >= min.z))
        return false;
    const VisVector_cl& scaling = entity.GetScaling();
    size = VisVector_cl((max.x - min.x) * scaling.x, (max.y - min.y) * scaling.y, (max.z - min.z) * scaling.z, 0.0f);
    return true;
}

float WaterHeight()
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    return mission ? mission->GetWaterHeight() : cMission::NO_WATER_HEIGHT;
}
}

void cRemoveUnderWater::Update(float)
{
    cPhysXEntity* owner = mOwner;
    if (!owner)
        return;
    const float z = owner->GetPhysicsPosition().z;
    VisVector_cl box;
    // The longest side serves as the size, so the body is under whichever way it has turned. With
    // water at 0 and a longest side of 60 the limit is 0 - 60 - 100 = -160.
    const float size = ScaledBox(*owner, box) ? std::max({box.x, box.y, box.z}) : 0.0f;
    if (!owner->GetActor())
    {
        owner->RemoveUnderWaterLink().Remove();
        return;
    }
    // A NaN height fails the comparison and leaves the body alone.
    if (!(z < WaterHeight() - size - DEPTH_MARGIN))
        return;
    owner->RemovePhysicsActor();
    owner->StopThinking();
    owner->RemoveRagdollComponent();
    if (dynamic_cast<const cAiUnit*>(owner))
        (void)EntityNotifyQueue_Push(owner, 0, "RemoveUnderWater");
    owner->RemoveUnderWaterLink().Remove();
}

void cDisableUnderWater::Update(float)
{
    cPhysXEntity* owner = mOwner;
    if (!owner)
        return;
    const float z = owner->GetPhysicsPosition().z;
    VisVector_cl box;
    // Here the box's height alone counts: with water at 200 and a height of 50 the limit is 200 -
    // 50 - 300 = -150.
    const float height = ScaledBox(*owner, box) ? box.z : 0.0f;
    if (!owner->GetActor())
    {
        owner->DisableUnderWaterLink().Remove();
        return;
    }
    if (!(z < WaterHeight() - height - DEPTH_MARGIN))
        return;
    // The actor stays in place, so the owner still has a body, but it no longer collides, falls or
    // moves.
    owner->RaiseActorFlag(V_PHYSX_AF_DISABLE_COLLISION | V_PHYSX_AF_DISABLE_RESPONSE);
    owner->RaiseBodyFlag(V_PHYSX_BF_FROZEN | V_PHYSX_BF_DISABLE_GRAVITY);
    owner->StopThinking();
    owner->RemoveRagdollComponent();
    owner->DisableUnderWaterLink().Remove();
}

cRemoveUnderWaterManager& cRemoveUnderWaterManager::Instance()
{
    static cRemoveUnderWaterManager manager;
    return manager;
}

cDisableUnderWaterManager& cDisableUnderWaterManager::Instance()
{
    static cDisableUnderWaterManager manager;
    return manager;
}

cComponentManagerBase* RemoveUnderWater_GetManager() { return &cRemoveUnderWaterManager::Instance(); }
cComponentManagerBase* DisableUnderWater_GetManager() { return &cDisableUnderWaterManager::Instance(); }

void cPhysXEntity::EnsureRemoveUnderWater()
{
    cRemoveUnderWaterManager& manager = cRemoveUnderWaterManager::Instance();
    // The lookup checks slot and owner together, so a slot that is not this entity's does not
    // count, and a repeated call keeps the record it already has.
    if (!manager.Find(mRemoveUnderWater.mSlot, this))
        mRemoveUnderWater.mSlot = manager.Add(this);
}

void cPhysXEntity::EnsureDisableUnderWater()
{
    cDisableUnderWaterManager& manager = cDisableUnderWaterManager::Instance();
    if (!manager.Find(mDisableUnderWater.mSlot, this))
        mDisableUnderWater.mSlot = manager.Add(this);
}

bool cPhysXEntity::HasRemoveUnderWater() const
{
    return cRemoveUnderWaterManager::Instance().Find(mRemoveUnderWater.mSlot, this) != nullptr;
}

bool cPhysXEntity::HasDisableUnderWater() const
{
    return cDisableUnderWaterManager::Instance().Find(mDisableUnderWater.mSlot, this) != nullptr;
}
