/*
 * Plays a scripted list of animations on a cMachineGunAI. AddAnimation and StartAnimation create
 * the record when there is none, and Start hands the first entry to Begin, which sets state and
 * speed on the owner. Update then moves from entry to entry until the list ends, or wraps round
 * when looping. Entries stay after the list has ended, so another Start replays them from the
 * first, and MAX_ENTRIES counts everything added since OnCreate.
 */
#include "ai/units/cAnimationSequenceSetComponent.h"

#include "ai/ground/cMachineGunAI.h"
#include "entities/tComponentManagerTable.h"

#include "Vision/VisError_cl.h"
#include "Vision/VPrintableText.h"

#include <cmath>

template class tComponentManager2<cAnimationSequenceSetComponent>;

void cAnimationSequenceSetComponent::OnCreate()
{
    mCount = 0;
    mPlaying = false;
    mLoop = false;
    mEntryLooping = false;
    mCurrent = 0;
    mTimeLeft = 0.0f;
}

bool cAnimationSequenceSetComponent::Add(int32_t animState, float duration, float speed)
{
    if (!std::isfinite(duration) || !std::isfinite(speed))
        return false;
    if (mCount >= MAX_ENTRIES)
    {
        VisError_cl::Get().Warning("AddAnimationForInfantry: %s already lists %d animations; one more is refused",
                                   VPrintableText(mOwner ? mOwner->GetObjectKey() : "").c_str(), MAX_ENTRIES);
        return false;
    }
    mEntries[mCount++] = cEntry{animState, duration == 0.0f ? UNTIL_DONE : duration, speed};
    return true;
}

void cAnimationSequenceSetComponent::Start(bool loop)
{
    mLoop = loop;
    mPlaying = mCount > 0;
    if (mPlaying)
        Begin(0);
}

void cAnimationSequenceSetComponent::Begin(int32_t entry)
{
    mCurrent = entry;
    const cEntry& current = mEntries[entry];
    // A timed entry repeats to fill its time, and a looping list of one entry repeats that entry
    // by itself.
    mEntryLooping = (mLoop && mCount == 1) || current.mDuration > 0.0f;
    mTimeLeft = current.mDuration;
    if (!mOwner)
        return;
    mOwner->SetAnimState(current.mAnimState, mOwner->GetAnimFlag());
    mOwner->SetAnimSpeed(current.mSpeed);
}

void cAnimationSequenceSetComponent::Update(float)
{
    if (!mOwner)
        return;
    // A soldier that dies stops acting.
    if (!mOwner->IsAlive())
    {
        // The record may be gone after this, so Update returns without touching a member.
        tComponentManager2<cAnimationSequenceSetComponent>::Instance().Remove(mIndex, mSerial, true);
        return;
    }
    if (!mPlaying || mCount <= 0)
        return;
    mOwner->AgeAnimation();
    const cEntry& current = mEntries[mCurrent];
    bool finished = false;
    if (current.mDuration == UNTIL_DONE)
        finished = mOwner->IsAnimStateDone() && !(mLoop && mCount == 1);
    else
    {
        mTimeLeft -= COMPONENT_STEP_SECONDS;
        // A looping list of one never finishes, so Begin does not restart its animation. The
        // countdown uses the fixed component step, not the argument of Update.
        finished = mTimeLeft <= 0.0f && !(mLoop && mCount == 1);
    }
    if (!finished)
        return;
    if (mCurrent + 1 < mCount)
        Begin(mCurrent + 1);
    else if (mLoop)
        Begin(0);
    else
        mPlaying = false;
}

void cMachineGunAI::AddAnimation(int32_t animState, float duration, float speed)
{
    cAnimationSequenceSetComponent* list = mAnimationList.Get();
    if (!list)
    {
        list = mAnimationList.Create();
        // A list made for an inactive unit starts out paused.
        PauseAnimationList(!IsActive());
    }
    if (list)
        (void)list->Add(animState, duration, speed);
}

// Entries should be added first: starting an empty list leaves it stopped, and a later
// AddAnimation only appends without setting it going.
void cMachineGunAI::StartAnimation(bool loop)
{
    RemoveCivilRecord(false);
    RemoveSoldierRecord(false);
    SetApplyFlags(7);
    cAnimationSequenceSetComponent* list = mAnimationList.Get();
    if (!list)
    {
        list = mAnimationList.Create();
        PauseAnimationList(!IsActive());
    }
    if (list)
        list->Start(loop);
}

void cMachineGunAI::PauseAnimationList(bool paused)
{
    tComponentManager2<cAnimationSequenceSetComponent>::Instance().SetPaused(mAnimationList.GetIndex(),
                                                                         mAnimationList.GetSerial(), paused);
}

void cMachineGunAI::DropAnimationList() { mAnimationList.Remove(); }
