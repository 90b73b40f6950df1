/*
 * Keeps a countdown for a vehicle between two passenger drops. SetDropTimer creates or restarts
 * the record, Update counts it down by the fixed component step and removes it at the end, and
 * GetDropTimerLeft reads what remains.
 */
#include "ai/units/cBirthVehicleDropTimer.h"

#include "entities/cBaseEntity.h"
#include "entities/tComponentManagerTable.h"

namespace
{
// Steps of 0.05 leave a rest of a few ulps: 1 s lasts 20 steps, not 21.
constexpr float STEP_REST = 1e-4f;
}

void cBirthVehicleDropTimer::Update(float)
{
    mTimeLeft -= COMPONENT_STEP_SECONDS;
    cBaseEntity* owner = mOwner;
    if (mTimeLeft > STEP_REST || !owner)
        return;
    mTimeLeft = 0.0f;
    // Remove takes a pointer to the slot, so it gets a copy; the owner was also copied, as the
    // record may be gone afterwards.
    int32_t slot = mIndex;
    cBirthVehicleDropTimerManager::Instance().Remove(owner, &slot, true);
    // The vehicle's link reads the record as gone from now on.
    owner->ForgetDropTimer();
}

cBirthVehicleDropTimerManager& cBirthVehicleDropTimerManager::Instance()
{
    static cBirthVehicleDropTimerManager manager;
    return manager;
}

cComponentManagerBase* BirthVehicleDropTimer_GetManager() { return &cBirthVehicleDropTimerManager::Instance(); }

void cBaseEntity::SetDropTimer(float seconds)
{
    cBirthVehicleDropTimerManager& manager = cBirthVehicleDropTimerManager::Instance();
    cBirthVehicleDropTimer* record = manager.Find(mBirthVehicleDropTimer.mSlot, this);
    if (!record)
    {
        mBirthVehicleDropTimer.mSlot = manager.Add(this);
        record = manager.Find(mBirthVehicleDropTimer.mSlot, this);
    }
    // A running timer is overwritten, not extended: 0.4 s left and a new 1 s gives 1 s.
    if (record)
        record->mTimeLeft = seconds;
}

float cBaseEntity::GetDropTimerLeft() const
{
    const cBirthVehicleDropTimer* record =
        cBirthVehicleDropTimerManager::Instance().Find(mBirthVehicleDropTimer.mSlot, this);
    // No record reads as 0, so a first drop need not wait.
    return record ? record->mTimeLeft : 0.0f;
}

void cBaseEntity::ForgetDropTimer() { mBirthVehicleDropTimer.mSlot = -1; }
