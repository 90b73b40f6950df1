/*
 * Tracks which entities are within the camera's view range and ticks those that are. The step pass
 * stores the camera position and lets Evaluate turn each crossing into a notice, a flag and a
 * pause or resume. The frame pass ticks the active records, then refreshes the range for later
 * steps. Both passes walk the same static snapshot, so neither may be started from an owner's
 * callback.
 */
#include "entities/cEntityVisibility2.h"

#include "entities/cPhysXEntity.h"

#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisVector_cl.h"
#include "Vision/Vision.h"

#include <cmath>
#include <vector>

template class tComponentManager2<cEntityVisibility2>;

namespace
{
using cVisibilityManager = tComponentManager2<cEntityVisibility2>;

VisVector_cl gCameraPosition(0.0f, 0.0f, 0.0f);
float gViewRangeSq = 7500.0f * 7500.0f;

struct cRecordRef
{
    int32_t mIndex;
    int32_t mSerial;
};

// The passes call out to the owners, which may add, remove, pause or resume records and so
// move them. Walking a copy of the handles visits every record once, whatever moves.
std::vector<cRecordRef>& TakeSnapshot(bool activeOnly)
{
    static std::vector<cRecordRef> snapshot;
    const tComponentArray<cEntityVisibility2>& records = cVisibilityManager::Instance().GetRecords();
    if (snapshot.capacity() < records.GetCapacity())
        snapshot.reserve(records.GetCapacity());   // once: the capacity is fixed
    snapshot.clear();
    // Paused records lie before the first active one, so starting there leaves them out.
    for (uint32_t pos = activeOnly ? records.GetFirstActive() : 0; pos < records.GetCount(); ++pos)
    {
        const cEntityVisibility2& record = records.At(pos);
        if (record.mIndex >= 0)
            snapshot.push_back({record.mIndex, record.mSerial});
    }
    return snapshot;
}
}

void cEntityVisibility2::SetNotify(bool on, bool now)
{
    mFlags = on ? (mFlags | FLAG_NOTIFY) : (mFlags & ~FLAG_NOTIFY);
    // Comes last because the owner's answer may remove or move this record.
    if (on && now && mOwner)
        mOwner->OnVisibilityChanged(IsInRange());
}

void cEntityVisibility2::SetHold(bool on)
{
    mFlags = on ? (mFlags | FLAG_HOLD) : (mFlags & ~FLAG_HOLD);
    // A record held back while its entity was near gets its notice and resumes here. The record
    // may have moved afterwards, as after any Evaluate.
    if (!on)
        Evaluate();
}

void cEntityVisibility2::Evaluate()
{
    cPhysXEntity* owner = mOwner;
    if (!owner)
        return;
    // An entity exactly at the range counts as outside, and so does one whose distance is not a
    // number.
    const bool near = (owner->GetTrackedPosition() - gCameraPosition).GetLengthSquared() < gViewRangeSq;
    // Without a crossing nothing happens, so owners hear of changes and not of every step.
    if (near == IsInRange())
        return;
    const int32_t index = mIndex;
    const int32_t serial = mSerial;
    cVisibilityManager& manager = cVisibilityManager::Instance();
    // The flag is still the old one during this call: an owner that asks IsInRange gets the state
    // before the crossing, and only the argument tells the new one.
    if (!IsHeld() && WantsNotices())
        owner->OnVisibilityChanged(near);
    // The owner's answer may have removed, moved or held the record.
    cEntityVisibility2* record = manager.Find(index, serial);
    if (!record)
        return;
    if (near)
    {
        // The flag stays off, so the crossing is still pending and each later evaluation comes
        // back here until the hold is released.
        if (record->IsHeld())
            return;
        // The flag is written before SetPaused, which may move the record and leave this pointer
        // stale.
        record->mFlags |= FLAG_IN_RANGE;
        manager.SetPaused(index, serial, false);
    }
    else
    {
        record->mFlags &= ~FLAG_IN_RANGE;
        manager.SetPaused(index, serial, true);
    }
}

void EntityVisibility_StepPass()
{
    gCameraPosition = Vision::GetMainCameraPosition();
    cVisibilityManager& manager = cVisibilityManager::Instance();
    for (const cRecordRef& ref : TakeSnapshot(false))
        if (cEntityVisibility2* record = manager.Find(ref.mIndex, ref.mSerial))
            record->Evaluate();
}

void EntityVisibility_FramePass()
{
    cVisibilityManager& manager = cVisibilityManager::Instance();
    for (const cRecordRef& ref : TakeSnapshot(true))
    {
        // A record paused by an earlier call this frame has left the range.
        cEntityVisibility2* record = manager.Find(ref.mIndex, ref.mSerial);
        if (record && record->IsInRange() && record->mOwner)
            record->mOwner->VisibleFrameTick();
    }
    if (const VisRenderContext_cl* context = VisRenderContext_cl::GetCurrentContext())
    {
        const float farClip = context->GetFarClip();
        // A far clip that is not finite leaves the last range in force.
        if (std::isfinite(farClip))
            gViewRangeSq = farClip * farClip;
    }
}

float EntityVisibility_GetViewRangeSq() { return gViewRangeSq; }
const VisVector_cl& EntityVisibility_GetCameraPosition() { return gCameraPosition; }
