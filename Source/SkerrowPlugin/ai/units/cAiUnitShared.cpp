// Small operations of the unit that several parts share: interpolated pose, record
// accessors, the change-area-on-enter events, the gunner's seat, collision damage and the
// traffic vehicle's reaction to hits.
#include "ai/units/cAiUnit.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cEventSubscribe.h"
#include "ai/units/cRespawn.h"
#include "core/DebugLog.h"
#include "msggen/msGenEnterVehicleEnteringVehicle.h"

#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisQuaternion_cl.h"

namespace
{
constexpr const char* GUNNER_BONE = "turret";
// The seated soldier faces along the gun.
constexpr float GUNNER_YAW = -90.0f;
constexpr float GUNNER_PITCH = 0.0f;
constexpr float GUNNER_ROLL = -90.0f;
}

// Blends the previous and current tracked positions by the frame's interpolation factor: from x =
// 10 to x = 14 at 0.25 gives 7.5 + 3.5 = 11. Factor 0 is the previous position and 1 the current
// one.
VisVector_cl cAiUnit::GetInterpolatedPosition() const
{
    const float f = MyGameManager::GlobalManager().GetInterpolationFactor();
    const VisVector_cl& previous = GetPreviousTrackedPosition();
    const VisVector_cl& current = GetTrackedPosition();
    return VisVector_cl(previous.x * (1.0f - f) + current.x * f, previous.y * (1.0f - f) + current.y * f,
                        previous.z * (1.0f - f) + current.z * f, 1.0f);
}

// Uses the tracked rotation as it is, without the blending applied to the position.
VisMatrix3x3_cl cAiUnit::GetOrientationMatrix() const { return GetTrackedRotation().GetMatrix(); }

cRespawn* cAiUnit::GetRespawnRecord() const
{
    // A negative slot means the unit has no respawn record, so the manager isn't asked.
    if (mRespawnSlot < 0)
        return nullptr;
    return cRespawnManager::Instance().Find(mRespawnSlot, this);
}

// Creates the list on first use. Code that only wants to remove a subscription should test
// mRespawnSubscriptions instead, as UnchangeAreaOnEnter does, to avoid building an empty list.
cEventList& cAiUnit::GetRespawnSubscriptions()
{
    if (!mRespawnSubscriptions)
        mRespawnSubscriptions = std::make_unique<cEventList>();
    return *mRespawnSubscriptions;
}

namespace
{
// Paused while the unit is out of play, running while it is in.
void MatchActivity(cAiUnit& unit, const cAutoAreaChange& record)
{
    // Sets the state once, from the unit's activity at this moment, so it has to be called after a
    // record is set up.
    tComponentManager2<cAutoAreaChange>::Instance().SetPaused(record.mIndex, record.mSerial, !unit.IsActive());
}
}

void cAiUnit::ChangeAreaOnEnter(cAiArea* area, int behaviour)
{
    cAutoAreaChange* record = mAutoAreaChange.Get();
    if (!record)
        record = mAutoAreaChange.Create();
    if (!record)
    {
        // A full manager reports itself; the unit stays as it was.
        DebugLog("ChangeAreaOnEnter: no area-change record for unit %s", GetObjectKey());
        return;
    }
    record->SetArea(area);
    record->mBehaviour = behaviour;
    // Subscribed only once the record exists, because the record keeps the handle that
    // UnchangeAreaOnEnter needs to remove it. The parameter carries its own area and behaviour,
    // which lets OnRespawnChangeArea fill a fresh record without the old one.
    record->mSubscription = EventSubscriptions_Add<cAiUnit>(GetRespawnSubscriptions(), this,
                                                            &cAiUnit::OnRespawnChangeArea,
                                                            new cEventParameter_ChangeArea(area, behaviour));
    MatchActivity(*this, *record);
}

void cAiUnit::OnRespawnChangeArea(cEventParameter* parameter)
{
    // A null parameter or one of another type gives null here, and the event is ignored.
    const auto* change = dynamic_cast<const cEventParameter_ChangeArea*>(parameter);
    if (!change)
        return;
    cAutoAreaChange* record = mAutoAreaChange.Get();
    if (!record)
        record = mAutoAreaChange.Create();
    if (!record)
        return;
    // The kept subscription stays as it is: a new record keeps none.
    record->SetArea(change->mArea);
    record->mBehaviour = change->mBehaviour;
    MatchActivity(*this, *record);
}

void cAiUnit::UnchangeAreaOnEnter(const cAiArea* area)
{
    cAutoAreaChange* record = mAutoAreaChange.Get();
    // A request naming an area the record doesn't hold changes nothing, so one area's caller can't
    // cancel another's order.
    if (!record || !record->HoldsArea(area))
        return;
    // The subscription goes first: its handle lives in the record, which the Remove below gives
    // up.
    if (record->mSubscription && mRespawnSubscriptions)
        EventSubscriptions_Remove(*mRespawnSubscriptions, record->mSubscription);
    mAutoAreaChange.Remove();
}

void cAiUnit::AttachAsTurretGunner(const cMsgEnterVehicleEnteringVehicle& msg)
{
    auto* soldier = dynamic_cast<cPhysXEntity*>(msg.mSoldier.Get());
    // The unit can't be seated on itself. A missing soldier, or one that isn't a cPhysXEntity,
    // skips only the seating.
    if (soldier && soldier != this)
    {
        VisQuaternion_cl rotation;
        rotation.SetEuler(GUNNER_YAW, GUNNER_PITCH, GUNNER_ROLL);
        VisMatrix4x4_cl offset;
        offset.SetRotation(rotation.GetMatrix());
        // The ride position from the message becomes the offset from the bone, combined with the
        // fixed gunner rotation.
        offset.SetTranslation(VisVector_cl(msg.mRidePos.x, msg.mRidePos.y, msg.mRidePos.z, 1.0f));
        if (!AttachToBone(soldier, GUNNER_BONE, offset, false))
            DebugLog("AttachAsTurretGunner: %s could not seat its gunner", GetObjectKey());
    }
    // Reached whether or not a gunner was attached, so a failed seating still resumes the unit and
    // enables its weapons.
    ResumeStateMachine();
    mWeapons.SetFireMode(3);
    mWeapons.EnableAll(true);
}

void cAiUnit::SetCollisionDamage(bool enable, float damageFactor, float sizeMargin, bool spareVehicles)
{
    if (!enable)
    {
        // Dropping the record also drops its settings: the getters below return their defaults
        // until the next enabling call supplies new values.
        mCollision.Remove();
        return;
    }
    cUnitCollisionComponent* record = mCollision.Get();
    if (!record)
        record = mCollision.Create();
    if (!record)
        return;   // the manager reported it is full; the unit stays without
    // Applies to an existing record as well, so a repeated call updates the values in place.
    record->Configure(damageFactor, sizeMargin, spareVehicles);
}

float cAiUnit::GetCollisionDamageFactor() const
{
    const cUnitCollisionComponent* record = mCollision.Get();
    // A result of 1.0 doesn't prove that collision damage is on; a unit without a record gives the
    // same.
    return record ? record->GetDamageFactor() : 1.0f;
}

float cAiUnit::GetCollisionSizeMargin() const
{
    const cUnitCollisionComponent* record = mCollision.Get();
    return record ? record->GetSizeMargin() : cUnitCollisionComponent::DEFAULT_SIZE_MARGIN;
}

bool cAiUnit::GetCollisionSparesVehicles() const
{
    const cUnitCollisionComponent* record = mCollision.Get();
    // False both without a record and with one that doesn't spare vehicles.
    return record && record->SparesVehicles();
}

// Safe to repeat, as an existing record is returned unchanged. Callers should allow for null,
// which Create can return when the manager is full.
cTrafficComponent* cAiUnit::AddTrafficComponent()
{
    if (cTrafficComponent* record = mTraffic.Get())
        return record;
    return mTraffic.Create();
}

