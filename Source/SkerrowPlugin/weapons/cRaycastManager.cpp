/*
 * Runs weapons' raycasts through one shared manager, where a record is found by its slot and its
 * weapon. A ray is either queued for the manager's pass or cast at once through the same record,
 * and executing a record also asks for its removal.
 */
#include "weapons/cRaycastManager.h"

#include "entities/cBaseEntity.h"
#include "physics/cRaycastResults.h"

#include "Physics/VisPhysicsRaycastBase_cl.h"

cRaycastManager& cRaycastManager::Instance()
{
    static cRaycastManager manager;
    return manager;
}

cComponentManagerBase* Raycast_GetManager() { return &cRaycastManager::Instance(); }

void cRaycast::Execute()
{
    if (mRay)
    {
        mRay->Reset();
        PerformRaycast(nullptr, *mRay);
    }
    // Removal is swept after the manager's pass, so no queued ray is skipped.
    int32_t slot = mIndex;
    cRaycastManager::Instance().Remove(mOwner, &slot, false);
}

bool Raycast_Queue(cWeapon& weapon, int32_t& slot, VisPhysicsRaycastBase_cl& ray, const cBaseEntity* entity)
{
    cRaycastManager& manager = cRaycastManager::Instance();
    slot = manager.Add(&weapon);
    cRaycast* record = slot >= 0 ? manager.Find(slot, &weapon) : nullptr;
    if (!record)
        return false;
    // Only the ray's address is kept, so the ray must outlive the record.
    record->mRay = &ray;
    record->mEntity = entity ? entity->GetHandle() : cEntityHandle();
    return true;
}

void Raycast_CastNow(cWeapon& weapon, int32_t& slot, VisPhysicsRaycastBase_cl& ray, const cBaseEntity* entity)
{
    if (!Raycast_Queue(weapon, slot, ray, entity))
        return;
    if (cRaycast* record = cRaycastManager::Instance().Find(slot, &weapon))
        record->Execute();
    // Execute hands the removal its own copy of the slot, so the caller's is cleared here.
    slot = -1;
}

bool Raycast_IsPending(cWeapon& weapon, int32_t slot)
{
    return slot >= 0 && cRaycastManager::Instance().Find(slot, &weapon) != nullptr;
}

// The slot is -1 afterwards in every case, so a repeated call does nothing.
void Raycast_Remove(cWeapon& weapon, int32_t& slot)
{
    if (slot >= 0)
        cRaycastManager::Instance().Remove(&weapon, &slot, false);
    slot = -1;
}
