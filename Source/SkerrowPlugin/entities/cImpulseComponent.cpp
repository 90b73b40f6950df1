/*
 * Turns pushes into forces that fade with time. AddImpulse fills a slot with a direction and a
 * clamped strength, each step StepPushes lowers the time left and scales the strength by the
 * slot's curve, and GetForce adds up the slots of one kind. Update removes the component once
 * StepPushes reports that nothing is active any more.
 */
#include "entities/cImpulseComponent.h"

#include "entities/tComponentManagerTable.h"

#include <cmath>

template class tComponentManager2<cImpulseComponent>;

namespace
{
// Anything shorter has no usable direction.
constexpr float SHORTEST_IMPULSE = 0.001f;

void StartImpulse(cImpulseSlot& slot, const VisVector_cl& vector, float duration, bool kind, float largestMagnitude,
                  float smallestMagnitude)
{
    slot.mDirection[0] = vector.x;
    slot.mDirection[1] = vector.y;
    slot.mDirection[2] = vector.z;
    slot.mW = vector.w;
    slot.mKind = kind;
    const float length = std::sqrt(vector.x * vector.x + vector.y * vector.y + vector.z * vector.z);
    slot.mMagnitude = length;
    // Infinite lengths and durations would turn the force into NaN on the next step.
    if (!(length > SHORTEST_IMPULSE) || !(duration > 0.0f) || !std::isfinite(length) || !std::isfinite(duration))
        return;
    slot.mDuration = duration;
    slot.mTimeLeft = duration;
    for (float& component : slot.mDirection)
        component /= length;
    if (length > largestMagnitude)
        slot.mMagnitude = largestMagnitude;
    else if (length < smallestMagnitude)
        slot.mMagnitude = smallestMagnitude;
    // Until the first step the push acts at its clamped strength, without the curve. A vector (3,
    // 4, 0) with a largest magnitude of 2 becomes direction (0.6, 0.8, 0) and force (1.2, 1.6, 0).
    slot.mForce.Set(slot.mDirection[0] * slot.mMagnitude, slot.mDirection[1] * slot.mMagnitude,
                    slot.mDirection[2] * slot.mMagnitude, 1.0f);
}
}

void cImpulseComponent::AddImpulse(const VisVector_cl& vector, float duration, bool kind, const cControlCurve* curve,
                                   float largestMagnitude, float smallestMagnitude)
{
    // With nothing counted as active, slot 0 is idle and needs no search.
    int slot = 0;
    if (mActiveCount != 0)
    {
        while (slot < SLOT_COUNT && mSlots[slot].IsActive())
            ++slot;
        if (slot == SLOT_COUNT)
            return;
    }
    StartImpulse(mSlots[slot], vector, duration, kind, largestMagnitude, smallestMagnitude);
    // A refused push is counted too; the next step counts afresh, and a component without another
    // active push is then removed.
    ++mActiveCount;
    if (curve)
        mSlots[slot].mCurve = *curve;
}

VisVector_cl cImpulseComponent::GetForce(bool kind) const
{
    VisVector_cl sum(0.0f, 0.0f, 0.0f, 1.0f);
    for (const cImpulseSlot& slot : mSlots)
    {
        if (slot.IsActive() && slot.mKind == kind)
            sum += slot.mForce;
    }
    return sum;
}

bool cImpulseComponent::HasFreshImpulse() const
{
    for (const cImpulseSlot& slot : mSlots)
    {
        if (slot.IsActive() && slot.mTimeLeft > slot.mDuration - COMPONENT_STEP_SECONDS)
            return true;
    }
    return false;
}

void cImpulseComponent::Update(float dtSeconds)
{
    if (StepPushes(dtSeconds))
        tComponentManager2<cImpulseComponent>::Instance().Remove(mIndex, mSerial, true);
}

bool cImpulseComponent::StepPushes(float dtSeconds)
{
    if (mActiveCount == 0)
        return false;
    mActiveCount = 0;
    for (cImpulseSlot& slot : mSlots)
    {
        if (!slot.IsActive())
            continue;
        slot.mTimeLeft -= dtSeconds;
        if (slot.mTimeLeft < 0.0f)
        {
            slot.mForce.Set(0.0f, 0.0f, 0.0f, 1.0f);
            slot.mTimeLeft = 0.0f;
            continue;
        }
        // The fraction of time left runs down from 1 towards 0: with 0.25 of 1 second left, the
        // curve is read at 0.25.
        const float strength = slot.mMagnitude * slot.mCurve.Evaluate(slot.mTimeLeft / slot.mDuration);
        slot.mForce.Set(slot.mDirection[0] * strength, slot.mDirection[1] * strength, slot.mDirection[2] * strength,
                        1.0f);
        // A time left of exactly 0 still counts here although IsActive is already false, so the
        // removal waits one more step.
        ++mActiveCount;
    }
    return mActiveCount == 0;
}
