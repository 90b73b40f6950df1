/*
 * Carries a passenger with its vehicle and puts it down at the drop point. AddBirthVehicle creates
 * the record and resolves the vehicle; Update then runs the states from boarding to riding to
 * born. If the vehicle is lost, a boarding or riding passenger is killed and the record waits, to
 * ride again once the passenger lives and the vehicle is active. IsAtDropPoint decides on arrival,
 * and the drop timer kept on the vehicle spaces out all its passengers.
 */
#include "ai/units/cBirthVehicle.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/nav/cAiPathAreaNode.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cSplinePathArea.h"
#include "entities/cEntityNotifyQueue.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"

#include "Vision/Vision.h"

#include <cmath>

namespace
{
cAiUnit* AsUnit(cBaseEntity* entity) { return dynamic_cast<cAiUnit*>(entity); }

// Whether the vehicle's own route says it has arrived. Path areas cannot yet tell how far
// along their path a point lies, so a vehicle on one never arrives by its path: the
// passenger's area decides.
bool VehiclePathDone(const cAiUnit& vehicle)
{
    const cAiArea* area = vehicle.GetCurrentArea();
    if (dynamic_cast<const cAiPathAreaNode*>(area) || dynamic_cast<const cSplinePathArea*>(area))
        return false;
    // A vehicle still walking its birth path arrives at that path's end.
    const cBirthPathComponent* birth = vehicle.GetBirthPathComponent();
    // A vehicle with no birth path, or one that has finished it, counts as arrived wherever it
    // stands.
    if (!birth || !birth->GetPath() || birth->IsDone())
        return true;
    const cDriver* driver = vehicle.GetDriver();
    return birth->mState == cBirthPathComponent::STATE_WALKING && (!driver || !driver->IsMoving());
}

// Where a passenger without a precise place faces: the mission's camera (the main view),
// else the first local player's unit; without either, the main view still looks on.
VisVector_cl DropTarget()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    if (const cMission* mission = game.GetMission(); mission && mission->mActiveCamera)
        return Vision::GetMainCameraPosition();
    cPlayer* player = game.GetPlayer(0);
    if (auto* unit = player ? dynamic_cast<cBaseEntity*>(player->GetControlledUnit()) : nullptr)
        return unit->GetPosition();
    return Vision::GetMainCameraPosition();
}

void KillPassenger(cAiUnit& passenger) { passenger.SendSetHP(0.0f); }
}

void cBirthVehicle::OnCreate()
{
    mVehicle.Clear();
    mState = STATE_BOARDING;
    mAtDropPoint = 0;
    mPositionTolerance = 0.5f;
}

// The old link is cleared first, so a failed lookup leaves no vehicle. Update treats that as a
// lost one: a boarding passenger is killed with its respawn count at 0.
void cBirthVehicle::ResolveVehicle()
{
    mVehicle.Clear();
    if (!mOwner)
        return;
    cBaseEntity* found[4] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames4(mOwner->GetBirthVehicleScriptId().AsChar(), found, count, "mBirthVehicle");
    // A passenger never rides inside itself.
    if (count > 0 && found[0] && found[0] != mOwner)
        mVehicle.Set(found[0]);
}

// Arrival means that the vehicle's own path is done or that it stands inside the passenger's
// current area; a vehicle that is not a unit has only the area. An inactive vehicle unit never
// counts as arrived. `force` skips the drop pause alone, not the arrival test.
bool cBirthVehicle::IsAtDropPoint(bool force) const
{
    auto* vehicle = dynamic_cast<cBaseEntity*>(mVehicle.Get());
    if (!vehicle || !vehicle->IsAlive() || !mOwner)
        return false;
    bool arrived = false;
    if (const cAiUnit* unit = AsUnit(vehicle))
    {
        if (!unit->IsActive())
            return false;
        arrived = VehiclePathDone(*unit);
    }
    if (!arrived)
    {
        const cAiArea* area = mOwner->GetCurrentArea();
        if (!area || !area->IsInside(vehicle->GetPosition()))
            return false;
    }
    return force || vehicle->GetDropTimerLeft() <= 0.0f;
}

VisVector_cl cBirthVehicle::GetVehiclePosition() const
{
    const auto* vehicle = dynamic_cast<const cPhysXEntity*>(mVehicle.Get());
    return vehicle ? vehicle->GetPhysicsPosition() : VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
}

bool cBirthVehicle::CanVehicleRespawn() const
{
    const auto* vehicle = dynamic_cast<const cAiUnit*>(mVehicle.Get());
    return vehicle && vehicle->CanRespawn();
}

bool cBirthVehicle::IsVehicleAlive() const
{
    const auto* vehicle = dynamic_cast<const cBaseEntity*>(mVehicle.Get());
    // The dead flag: a dying vehicle still counts as alive.
    return vehicle && vehicle->GetLifeState() != cBaseEntity::LIFE_DEAD;
}

void cBirthVehicle::Rebirth()
{
    // A vehicle already at its drop point sets the latch, so the passenger is not put down again
    // until the vehicle has left. Forced, because a running drop pause would otherwise hide the
    // arrival.
    mAtDropPoint = IsAtDropPoint(true) ? 1 : 0;
    mState = STATE_WAITING;
}

// A precise birth uses the spawn position and rotation. Otherwise the passenger lands
// DROP_DISTANCE from the vehicle towards the drop target: from (0, 0, 0) with the target at (300,
// 400, 0), the length is 500 and the place is (60, 80, 0).
void cBirthVehicle::PutDown(cAiUnit& passenger, cBaseEntity& vehicle)
{
    const VisVector_cl from = vehicle.GetPosition();
    VisVector_cl place = from;
    VisMatrix3x3_cl rotation = passenger.GetRotationMatrix();
    if (passenger.IsBirthPrecise())
    {
        place = passenger.GetSpawnPosition();
        rotation = passenger.GetSpawnRotation();
    }
    else
    {
        const VisVector_cl target = DropTarget();
        const float dx = target.x - from.x, dy = target.y - from.y, dz = target.z - from.z;
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        // A target on the vehicle itself gives no way to face: the passenger stays at it.
        if (length > 1e-4f)
            place = VisVector_cl(from.x + DROP_DISTANCE * dx / length, from.y + DROP_DISTANCE * dy / length,
                                 from.z + DROP_DISTANCE * dz / length, 1.0f);
    }
    passenger.Teleport(place);
    passenger.SetRotationMatrix(rotation);
    passenger.TrackPosition(place);
    // Activated after the move, so the unit becomes active at its drop place and not inside the
    // vehicle.
    passenger.SetActive(true);
    if (cDriver* driver = passenger.GetDriver())
        driver->Stop(true);
    // Update has no branch for this state, so losing the vehicle later no longer kills the
    // passenger.
    mState = STATE_BORN;
    // The timer belongs to the vehicle: the other riders fail IsAtDropPoint(false) until it has
    // run out, so they leave one by one.
    vehicle.SetDropTimer(DROP_PAUSE_SECONDS);
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->PostScriptEvent(&passenger, "UnitBirth", vehicle.GetObjectKey());
}

void cBirthVehicle::Update(float)
{
    cAiUnit* passenger = mOwner;
    if (!passenger || !passenger->IsAlive())
        return;
    auto* vehicle = dynamic_cast<cBaseEntity*>(mVehicle.Get());
    cAiUnit* vehicleUnit = AsUnit(vehicle);
    if (!vehicle || !vehicle->IsAlive())
    {
        if (mState == STATE_BOARDING || mState == STATE_RIDING)
        {
            // Leaving the riding states makes this loss count once. The respawn count survives
            // only if the vehicle is a unit that can respawn.
            mState = STATE_WAITING;
            if (!vehicleUnit || !vehicleUnit->CanRespawn())
                passenger->SetRespawnCount(0);
            KillPassenger(*passenger);
            if (passenger->IsActive())
                passenger->SetActive(false);
        }
        else if (mState == STATE_WAITING && vehicleUnit && vehicleUnit->IsActive() && !vehicleUnit->CanRespawn())
        {
            // The vehicle is gone for good: so is the passenger.
            passenger->SetRespawnCount(0);
            KillPassenger(*passenger);
            passenger->RemoveBirthVehicle();
        }
        return;
    }
    switch (mState)
    {
    case STATE_BOARDING:
        // A passenger still active is queued for a notice, while its position follows the
        // vehicle's from the first update on.
        if (passenger->IsActive())
            (void)EntityNotifyQueue_Push(passenger, 0, "BirthVehicle");
        passenger->SetPosition(vehicle->GetPosition());
        if (!vehicleUnit || vehicleUnit->IsActive())
            mState = STATE_RIDING;
        break;
    case STATE_RIDING:
        passenger->SetPosition(vehicle->GetPosition());
        // While the latch is set there is no drop, and the update that clears it still breaks off;
        // the drop test comes in a later one.
        if (mAtDropPoint)
        {
            if (!IsAtDropPoint(true))
                mAtDropPoint = 0;
            break;
        }
        if (IsAtDropPoint(false))
            PutDown(*passenger, *vehicle);
        break;
    // The passenger is not moved here. The latch has to clear before riding resumes, so a vehicle
    // standing at its drop point keeps it waiting.
    case STATE_WAITING:
        if (!vehicleUnit || !vehicleUnit->IsActive())
            break;
        if (mAtDropPoint)
        {
            if (!IsAtDropPoint(true))
                mAtDropPoint = 0;
        }
        else
            mState = STATE_RIDING;
        break;
    default:
        break;
    }
}

cBirthVehicleManager& cBirthVehicleManager::Instance()
{
    static cBirthVehicleManager manager;
    return manager;
}

cComponentManagerBase* BirthVehicle_GetManager() { return &cBirthVehicleManager::Instance(); }

cBirthVehicle* cAiUnit::GetBirthVehicleRecord() const
{
    return mBirthVehicleSlot >= 0 ? cBirthVehicleManager::Instance().Find(mBirthVehicleSlot, this) : nullptr;
}

// An existing record keeps its state and only looks up its vehicle again. False means no record
// could be had; a vehicle that was not found still returns true.
bool cAiUnit::AddBirthVehicle()
{
    cBirthVehicle* record = GetBirthVehicleRecord();
    if (!record)
    {
        mBirthVehicleSlot = cBirthVehicleManager::Instance().Add(this);
        record = GetBirthVehicleRecord();
    }
    if (!record)
        return false;
    record->ResolveVehicle();
    return true;
}

void cAiUnit::RemoveBirthVehicle()
{
    if (mBirthVehicleSlot >= 0)
        cBirthVehicleManager::Instance().Remove(this, &mBirthVehicleSlot, false);
    mBirthVehicleSlot = -1;
}
