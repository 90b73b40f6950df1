/*
 * Watches physics items dropped toward an area and completes each drop once the item has stayed
 * inside, low enough and nearly still, for its hold time. Start attaches a pooled record to the
 * item, whose handle slot (index and serial) is the way back to it. The manager's updates then
 * pull the item toward its remembered spot and run the hold timer. Complete releases the load,
 * informs the script on the host and frees the record.
 */
#include "mission/cDropItemToArea.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/heli/cHeliAI.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cBaseEntity.h"
#include "entities/cPhysXEntity.h"
#include "mission/cMission.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VisError_cl.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cmath>

// Instantiates the whole manager template for this type in this source file.
template class tComponentManager2<cDropItemToArea>;

namespace
{
tComponentManager2<cDropItemToArea>& Manager()
{
    return tComponentManager2<cDropItemToArea>::Instance("DropItemToArea", cDropItemToArea::CAPACITY);
}

float Length(const VisVector_cl& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
}

// Sets every working field, so nothing from a slot's previous use carries over into a new drop.
void cDropItemToArea::OnCreate()
{
    mArea.Clear();
    mAreaMatrix = VisMatrix4x4_cl();
    mAreaInverse = VisMatrix4x4_cl();
    mLastPosition = mOwner ? mOwner->GetPhysicsPosition() : VisVector_cl();
    mMaxLocalVelocity = 0.0f;
    mMaxHeight = 0.0f;
    mHoldTime = 0.0f;
    mHoldTimer = 0.0f;
    mLocalTarget = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    mHasLocalTarget = false;
    mForceMinDistance = 1.0f;
    mForceMaxDistance = 100.0f;
    mForceStrength = 10.0f;
}

cDropItemToArea* cDropItemToArea::Find(const cPhysXEntity& item)
{
    const cComponentHandleSlot& slot = item.DropItemToAreaSlot();
    cDropItemToArea* record = Manager().Find(slot.mIndex, slot.mSerial);
    // The owner is checked as well, so a handle that resolves to another item's record counts as
    // no drop.
    return record && record->mOwner == &item ? record : nullptr;
}

cDropItemToArea* cDropItemToArea::Start(cPhysXEntity& item, const cRefTargetEntity* area, float maxLocalVelocity,
                                        float maxHeight, float holdTime, const VisVector_cl& forceParameters)
{
    cDropItemToArea* record = Find(item);
    // An item already being watched keeps its record, and a second Start replaces the area and
    // limits on it.
    if (!record)
    {
        record = Manager().Add(&item);
        if (!record)
        {
            VisError_cl::Get().Warning("DropItemToArea: all %u drops are watched already; %s is not", CAPACITY,
                                       VPrintableText(item.GetObjectKey()).c_str());
            return nullptr;
        }
        item.DropItemToAreaSlot() = cComponentHandleSlot{record->mIndex, record->mSerial};
    }
    record->mArea.Set(area);
    record->mMaxLocalVelocity = maxLocalVelocity;
    record->mMaxHeight = maxHeight;
    record->mHoldTime = holdTime;
    record->mForceMinDistance = forceParameters.x;
    record->mForceMaxDistance = forceParameters.y;
    record->mForceStrength = forceParameters.z;
    (void)record->StoreLastCheck();
    // While the item hangs on a winch its record is paused; SetPaused resumes the checks later.
    Manager().SetPaused(record->mIndex, record->mSerial, item.IsWinched());
    return record;
}

void cDropItemToArea::Stop(cPhysXEntity& item)
{
    cComponentHandleSlot& slot = item.DropItemToAreaSlot();
    if (Find(item))
        Manager().Remove(slot.mIndex, slot.mSerial, false);
    // Cleared even when no record was found, so a stale handle does not linger on the item.
    slot = cComponentHandleSlot{};
}

void cDropItemToArea::SetPaused(const cPhysXEntity& item, bool paused)
{
    if (const cDropItemToArea* record = Find(item))
        Manager().SetPaused(record->mIndex, record->mSerial, paused);
}

// Stores position and area matrix together, because the next Update measures movement from this
// pair. Without an area only the position is refreshed.
bool cDropItemToArea::StoreLastCheck()
{
    mLastPosition = mOwner->GetPhysicsPosition();
    const auto* area = dynamic_cast<const VisBaseEntity_cl*>(mArea.Get());
    if (!area)
        return false;
    mAreaMatrix = area->GetWorldMatrix();
    if (!mAreaMatrix.GetInverse(mAreaInverse))
        mAreaInverse = VisMatrix4x4_cl();
    return true;
}

void cDropItemToArea::Update(float)
{
    // Without its area the drop can neither be checked nor complete: it waits.
    const auto* area = dynamic_cast<const cAiArea*>(mArea.Get());
    if (!area || !mOwner)
        return;
    const VisMatrix4x4_cl matrix = area->GetWorldMatrix();
    VisMatrix4x4_cl inverse;
    // A matrix with no inverse skips the step, leaving the hold timer and last check untouched.
    if (!matrix.GetInverse(inverse))
        return;
    const VisVector_cl position = mOwner->GetPhysicsPosition();
    if (mHasLocalTarget)
    {
        // The target is kept in area space and converted with the current matrix, so the pull
        // follows an area that moves.
        const VisVector_cl target = matrix.TransformPoint(mLocalTarget);
        const float dx = target.x - position.x;
        const float dy = target.y - position.y;
        const float distance = std::hypot(dx, dy);
        // No force acts at or beyond either limit. With the OnCreate values 1, 100 and 10, an item
        // 3 units away is pulled with (3 - 1) * 10 = 20, horizontally only.
        if (distance > mForceMinDistance && distance < mForceMaxDistance)
            if (vPhysXActor* actor = mOwner->GetActor())
            {
                const float strength = (distance - mForceMinDistance) * mForceStrength;
                actor->AddForce(VisVector_cl(dx / distance * strength, dy / distance * strength, 0.0f));
            }
    }
    if (area->IsInside(position))
    {
        // Refreshed on each step spent inside, so an item that slips out is drawn back to its last
        // inside position.
        mLocalTarget = inverse.TransformPoint(position);
        mHasLocalTarget = true;
        // Each position is converted with the area matrix of its own moment, so an item riding on
        // a moving area counts as still.
        const VisVector_cl moved = inverse.TransformPoint(position) - mAreaInverse.TransformPoint(mLastPosition);
        // The limit is compared with a step's movement times the step, as scripts know it.
        if (std::fabs(position.z - matrix.GetTranslation().z) <= mMaxHeight &&
            Length(moved) * STEP_SECONDS <= mMaxLocalVelocity)
        {
            (void)StoreLastCheck();
            // The comparison is strict: the timer must exceed the hold time, not just reach it.
            mHoldTimer += STEP_SECONDS;
            if (mHoldTimer > mHoldTime)
                Complete();
            // Complete may have freed this record, so no member may be touched after it.
            return;
        }
    }
    (void)StoreLastCheck();
    // Leaving the area, rising too high or moving too fast restarts the hold from zero; the time
    // must be unbroken.
    mHoldTimer = 0.0f;
}

void cDropItemToArea::Complete()
{
    // Taken before anything else because mOwner may be gone once the record is removed, while the
    // item's slot is still cleared at the end.
    cPhysXEntity& item = *mOwner;
    if (const cUnitRegistry* registry = cUnitRegistry::Instance())
        if (cHeliAI* heli = registry->FindHelicopterCarrying(&item))
            heli->DropWinched();
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    // Only the host raises the event, but each peer that gets here frees its own record.
    if (mission && mission->IsHost())
    {
        const auto* base = dynamic_cast<const cBaseEntity*>(&item);
        const auto* area = dynamic_cast<const VisBaseEntity_cl*>(mArea.Get());
        (void)mission->CallScriptFunction("Event_DropItemCompleted", "*sss", item.GetObjectKey(),
                                          base ? base->GetScriptId().AsChar() : "",
                                          area ? area->GetObjectKey() : "");
    }
    // The script may have stopped the drop itself: the record is checked before it goes.
    Manager().Remove(mIndex, mSerial, false);
    item.DropItemToAreaSlot() = cComponentHandleSlot{};
}
