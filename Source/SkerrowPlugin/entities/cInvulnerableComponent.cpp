/*
 * Keeps the owner invulnerable from OnCreate to OnClear. Update counts the time down in fixed
 * steps, whatever time it is passed, and removes the record when none is left.
 */
#include "entities/cInvulnerableComponent.h"

#include "entities/cBaseEntity.h"
#include "entities/tComponentManagerTable.h"

#include <cmath>

template class tComponentManager2<cInvulnerableComponent>;

void cInvulnerableComponent::OnCreate()
{
    if (mOwner)
        mOwner->SetInvulnerable(true);
}

void cInvulnerableComponent::OnClear()
{
    if (mOwner)
        mOwner->SetInvulnerable(false);
}

// Infinity would never run out, so it becomes 0 as well.
void cInvulnerableComponent::SetTime(float seconds) { mTimeLeft = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f; }

void cInvulnerableComponent::Update(float)
{
    mTimeLeft -= COMPONENT_STEP_SECONDS;
    if (mTimeLeft > 0.0f)
        return;
    // The clear step hands the entity back its vulnerability.
    tComponentManager2<cInvulnerableComponent>::Instance().Remove(mIndex, mSerial, true);
}
