/*
 * Counts a unit's activation delay down and activates the unit when it has run out. The countdown
 * branch does not remove the record itself: a visit that finds the owner active does, which also
 * covers a unit activated early by other means.
 */
#include "ai/units/cUnitActivateTimer.h"

#include "ai/units/cAiUnit.h"
#include "entities/tComponentManagerTable.h"

void cUnitActivateTimer::OnCreate() { mTimeLeft = mOwner ? mOwner->GetActivateTime() : 0.0f; }

void cUnitActivateTimer::Update(float)
{
    cAiUnit* owner = mOwner;
    if (!owner)
        return;
    if (owner->IsActive())
    {
        owner->SetActivateTime(-1.0f);
        owner->RemoveActivateTimer(true);
        return;
    }
    mTimeLeft -= COMPONENT_STEP_SECONDS;
    // A rest of a few ulps counts as run out: 3 s are 60 visits.
    if (mTimeLeft <= 1e-4f)
    {
        owner->SetActivateTime(-1.0f);
        owner->SetActive(true);
    }
}

cUnitActivateTimerManager& cUnitActivateTimerManager::Instance()
{
    static cUnitActivateTimerManager manager;
    return manager;
}

cComponentManagerBase* UnitActivateTimer_GetManager() { return &cUnitActivateTimerManager::Instance(); }
