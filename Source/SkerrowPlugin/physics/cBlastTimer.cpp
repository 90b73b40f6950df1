/*
 * Delays a destroyed entity's own blast. BlastTimer_Start arms a record, Update counts it down in
 * fixed steps, and BlastTimer_Fire applies the owner's class blast through one shared blast
 * object, which Set empties before each use.
 */
#include "physics/cBlastTimer.h"

#include "entities/cBaseEntity.h"
#include "entities/cBaseEntityClass.h"
#include "physics/cBlastDamage.h"

#include <cmath>

cBlastTimerManager& cBlastTimerManager::Instance()
{
    static cBlastTimerManager manager;
    return manager;
}

cComponentManagerBase* BlastTimer_GetManager() { return &cBlastTimerManager::Instance(); }

void BlastTimer_Fire(cBaseEntity& owner)
{
    static cBlastDamage blast;
    blast.Set(owner.GetBaseEntityClass(), &owner);
    blast.ApplyEntityBlast(nullptr);
}

void cBlastTimer::Update(float)
{
    if (mRemainingSeconds <= DISARMED)
        return;
    // A delay of 0.12 leaves 0.07, 0.02, then -0.03, so it fires on the third step.
    mRemainingSeconds -= STEP_SECONDS;
    if (mRemainingSeconds > 0.0f)
        return;
    // Disarmed before firing: the record stays until the sweep and must not fire again.
    mRemainingSeconds = DISARMED;
    cBaseEntity* owner = mOwner;
    BlastTimer_Fire(*owner);
    // Removal is swept after the pass, so the record moved into this place is still visited.
    int32_t slot = mIndex;
    cBlastTimerManager::Instance().Remove(owner, &slot, false);
}

void BlastTimer_Start(cBaseEntity& owner, int32_t& slot, float delaySeconds)
{
    cBlastTimerManager& manager = cBlastTimerManager::Instance();
    cBlastTimer* timer = slot >= 0 ? manager.Find(slot, &owner) : nullptr;
    if (!timer)
    {
        slot = manager.Add(&owner);
        timer = slot >= 0 ? manager.Find(slot, &owner) : nullptr;
    }
    if (!timer)
    {
        BlastTimer_Fire(owner);
        return;
    }
    // A negative or non-finite delay becomes 0, which fires on the next update.
    timer->mRemainingSeconds = std::isfinite(delaySeconds) && delaySeconds > 0.0f ? delaySeconds : 0.0f;
}
