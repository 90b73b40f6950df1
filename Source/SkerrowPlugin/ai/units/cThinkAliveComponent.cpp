/*
 * Passes each record's step on to its owner's matching method and does nothing without an owner.
 * The driver record also checks the life state and removes itself for a dead unit.
 */
#include "ai/units/cThinkAliveComponent.h"

#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "entities/tComponentManager2.h"

void cThinkAliveComponent::Update(float)
{
    if (!mOwner)
        return;
    mOwner->RefreshTeamMarker();
    mOwner->ThinkAlive();
}

void cThinkDyingComponent::Update(float)
{
    if (mOwner)
        mOwner->ThinkDying();
}

void cThinkDeadComponent::Update(float)
{
    if (mOwner)
        mOwner->ThinkDead();
}

void cFSMComponent::Update(float)
{
    if (mOwner)
        mOwner->UpdateStateMachine();
}

void cDriverComponent::Update(float dtSeconds)
{
    if (!mOwner)
        return;
    if (mOwner->GetLifeState() == cAiUnit::LIFE_DEAD)
    {
        // The walk sweeps the slot afterwards; the owner's handle no longer resolves.
        tComponentManager2<cDriverComponent>::Instance().Remove(mIndex, mSerial, true);
        return;
    }
    cDriver* driver = mOwner->GetDriver();
    // While the unit is attached to a parent its driver gets no time, but the record stays and
    // resumes after detaching.
    if (driver && !mOwner->GetAttachParent())
        driver->Update(dtSeconds);
}
