/*
 * Runs a helicopter's pickup or drop of soldiers as a state machine stepped by Update. State 0
 * waits for the helicopter to be in position, then mMode picks the route: a landed pickup with
 * stopped rotor goes 0, 2, 1, 3, 4, the matching drop 0, 2, 5, 3, 4. GoTo only sends a delayed
 * message and notes the target in mPendingState; mState itself changes in SetState. Until then
 * Update repeats the old state, so the code of each state must bear running several times.
 */
#include "ai/heli/cHeliTransportComponent.h"

#include "MyGameManager.h"
#include "states/cGameState.h"
#include "ai/nav/cAiArea.h"
#include "ai/nav/cDriver.h"
#include "ai/heli/cHeliAI.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cSoldierTransportComponent.h"
#include "core/DebugLog.h"
#include "mission/cMission.h"
#include "msggen/msGenAllSoldiersInTransporter.h"
#include "msggen/msGenHeliTransportCompleted.h"
#include "msggen/msGenSetHeliTransportState.h"
#include "net/cNetworkManager.h"

namespace
{
// With the 0.05 second step used below, the old state runs for about two more updates after GoTo.
constexpr float STATE_DELAY_SECONDS = 0.1f;
// The rotor spins down or up at 0.8 a second, counted in fixed steps so that peers agree.
constexpr float ROTOR_STEP = 0.8f * 0.05f;
// A squared distance, compared without a square root: 90 units, since 90 * 90 = 8100.
constexpr float KNEEL_DISTANCE_SQUARED = 8100.0f;

bool gStateMessageMissingReported = false;
// Silences messages and script events during shutdown; nothing here sets it back to false.
bool gProgramEnding = false;
bool gEventMessageMissingReported = false;

// The flag is the caller's, so a failure that repeats on each update is logged once per flag. The
// completion and all-aboard messages share one flag, so only the first of them to fail is logged.
void ReportMissing(bool& reported, const char* what)
{
    if (!reported)
        DebugLog("HeliTransport: no %s message left; the transport tries again next step", what);
    reported = true;
}

// Gives null both for an empty handle and for an entity of another type, so callers must test the
// result.
cMachineGunAI* Soldier(const cEntityHandle& handle) { return dynamic_cast<cMachineGunAI*>(handle.Get()); }

// Height is left out, so a helicopter above a soldier counts as close.
float Distance2DSquared(const VisVector_cl& a, const VisVector_cl& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool IsEntering(const cMachineGunAI& soldier)
{
    return soldier.IsTransportState5(nullptr);
}
}

void cHeliTransportComponent::ClearSoldiers()
{
    for (cEntityHandle& soldier : mSoldiers)
        soldier = cEntityHandle{};
    mSoldierCount = 0;
}

// Tells the host that the transport is over. Without an owner, or while the program ends or the
// game state changes, nothing is sent.
void cHeliTransportComponent::OnClear()
{
    cHeliAI* heli = mOwner;
    if (!heli || gProgramEnding || cGameState::IsChangePending())
        return;
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network)
        return;
    cMsgHeliTransportCompleted* msg = CreateMsgHeliTransportCompleted();
    if (!msg)
    {
        ReportMissing(gEventMessageMissingReported, "completion");
        return;
    }
    msg->mObjectKey = heli->GetObjectKey();
    msg->mUnitScriptId = heli->GetScriptId();
    network->Send(heli, msg, cNetworkManager::TARGET_HOST);
}

// Clears the pending mark whatever state it named, which lets GoTo send again.
void cHeliTransportComponent::SetState(int32_t state)
{
    mState = state;
    mPendingState = NO_PENDING;
}

void cHeliTransportComponent::GoTo(int32_t state)
{
    // Update calls GoTo again on each step until the state changes; this keeps one transition from
    // sending a message every time.
    if (mPendingState == state)
        return;
    cNetworkManager* network = cNetworkManager::Instance();
    cMsgSetHeliTransportState* msg = network ? CreateMsgSetHeliTransportState() : nullptr;
    if (!msg)
    {
        // mPendingState stays as it was, so the next update's GoTo makes a new attempt.
        ReportMissing(gStateMessageMissingReported, "state");
        return;
    }
    msg->mTransportState = state;
    mPendingState = state;
    network->SendDelayed(mOwner, msg, cNetworkManager::TARGET_ALL, STATE_DELAY_SECONDS);
}

void cHeliTransportComponent::RestoreCollisionGroup(cHeliAI& heli) const
{
    heli.SetCollisionGroup(mSavedCollisionGroup, true);
}

// The first pass finds the nearest living soldier who is neither entering nor inside; the second
// gives orders and notes whether anyone is still outside. Dead soldiers are skipped in both, so
// they cannot hold up the departure.
void cHeliTransportComponent::UpdateBoarding(cHeliAI& heli)
{
    const VisVector_cl& heliPosition = heli.GetPosition();
    cMachineGunAI* picked = nullptr;
    float pickedDistance = 0.0f;
    // Starts true so that the first soldier may go when nobody is entering yet.
    bool lastEnteringLongEnough = true;
    for (int32_t i = 0; i < mSoldierCount; ++i)
    {
        cMachineGunAI* soldier = Soldier(mSoldiers[i]);
        if (!soldier || !soldier->IsAlive())
            continue;
        if (soldier->IsTransportState5(&lastEnteringLongEnough))
            continue;
        if (soldier->IsTransportState6())
            continue;
        const float distance = Distance2DSquared(soldier->GetPosition(), heliPosition);
        if (!picked || distance < pickedDistance)
        {
            picked = soldier;
            pickedDistance = distance;
        }
    }
    // One at a time: the nearest runs in once the last one is well inside; the others kneel
    // when they come close.
    bool waiting = false;
    for (int32_t i = 0; i < mSoldierCount; ++i)
    {
        cMachineGunAI* soldier = Soldier(mSoldiers[i]);
        if (!soldier || !soldier->IsAlive() || soldier->IsTransportState6())
            continue;
        // Set before the entering test: a soldier on his way in still keeps the helicopter
        // waiting.
        waiting = true;
        if (IsEntering(*soldier))
            continue;
        cDriver* driver = soldier->GetDriver();
        if (soldier == picked)
        {
            // Only a kneeling soldier needs the order to run. One who is already running as the
            // nearest just carries on.
            if (soldier->GetAnimState() == cMachineGunAI::ANM_KNEE_DOWN && lastEnteringLongEnough)
            {
                if (driver)
                    (void)driver->Activate();
                soldier->SetAnimState(cMachineGunAI::ANM_RUN1, 2);
            }
        }
        else if (soldier->GetAnimState() == cMachineGunAI::ANM_RUN1 &&
                 Distance2DSquared(soldier->GetPosition(), heliPosition) < KNEEL_DISTANCE_SQUARED)
        {
            if (driver)
                driver->Deactivate();
            soldier->SetAnimState(cMachineGunAI::ANM_KNEE_DOWN, 4);
        }
    }
    // The pending test keeps the all-aboard message from going out again while the state change is
    // under way. An empty soldier list passes here at once.
    if (waiting || mPendingState != NO_PENDING)
        return;

    cNetworkManager* network = cNetworkManager::Instance();
    cMsgAllSoldiersInTransporter* msg = network ? CreateMsgAllSoldiersInTransporter() : nullptr;
    if (!msg)
    {
        ReportMissing(gEventMessageMissingReported, "all-aboard");
        return;
    }
    msg->mObjectKey = heli.GetObjectKey();
    msg->mUnitScriptId = heli.GetScriptId();
    // This is the last soldier in the list, not the last to board; the key is empty when there is
    // none.
    const cMachineGunAI* last = mSoldierCount > 0 ? Soldier(mSoldiers[mSoldierCount - 1]) : nullptr;
    msg->mSoldierObjectKey = last ? last->GetObjectKey() : "";
    network->Send(&heli, msg, cNetworkManager::TARGET_HOST);
    // With a stopped rotor the transport collision group stays on until state 3 has spun it up
    // again; otherwise it ends here.
    if (mMode == etm_PickupLandedStopRotor)
        GoTo(3);
    else
    {
        RestoreCollisionGroup(heli);
        GoTo(4);
    }
}

// Open while soldiers board or get out, but not in state 5 of etm_LandDontStopRotor, which waits
// for nobody to leave.
bool cHeliTransportComponent::IsDoorOpen() const
{
    return mState == 1 || (mState == 5 && mMode != etm_LandDontStopRotor);
}

void cHeliTransportComponent::Update(float)
{
    cHeliAI& heli = *mOwner;
    if (!heli.IsAlive())
    {
        heli.RemoveTransportRecord(false);
        return;
    }
    switch (mState)
    {
    case 0:
        if (!heli.IsTransportInPosition())
            return;
        // State 0 runs again while its transition is pending. By then the pickup modes have set
        // the transport group, and saving that would lose the helicopter's own group.
        if (heli.GetCollisionGroup() != cHeliAI::TRANSPORT_COLLISION_GROUP)
            mSavedCollisionGroup = heli.GetCollisionGroup();
        switch (mMode)
        {
        case etm_PickupLandedDontStopRotor:
            heli.SetCollisionGroup(cHeliAI::TRANSPORT_COLLISION_GROUP);
            GoTo(1);
            break;
        case etm_PickupLandedStopRotor:
            heli.SetCollisionGroup(cHeliAI::TRANSPORT_COLLISION_GROUP);
            GoTo(2);
            break;
        case etm_DropLandedStopRotor:
            GoTo(2);
            break;
        default:
            GoTo(5);
            break;
        }
        break;
    case 1:
        UpdateBoarding(heli);
        break;
    case 2:
        // 0.04 per update, so a full stop from 1.0 takes about 25 updates. Further passes while
        // the transition is pending are held at 0 by the clamp below.
        heli.SetRotorSpeed(heli.GetRotorSpeed() - ROTOR_STEP);
        if (heli.GetRotorSpeed() <= 0.0f)
        {
            heli.SetRotorSpeed(0.0f);
            GoTo(mMode == etm_DropLandedStopRotor ? 5 : 1);
        }
        break;
    case 3:
        heli.SetRotorSpeed(heli.GetRotorSpeed() + ROTOR_STEP);
        if (heli.GetRotorSpeed() >= 1.0f)
        {
            RestoreCollisionGroup(heli);
            heli.SetRotorSpeed(1.0f);
            GoTo(4);
        }
        break;
    case 4:
        // This mode stays in state 4 and keeps its transport record.
        if (mMode == etm_LandDontStopRotor)
            return;
        // A helicopter whose driver does not fly the maneuver ends the stand-in here.
        if (!heli.IsTransportFlown() && heli.IsTransportInPosition())
            heli.SetTransportManeuverState(cHeliAI::MANEUVER_DONE);
        if (!heli.IsTransportManeuverOver())
            return;
        heli.ResumeStateMachine();
        RestoreCollisionGroup(heli);
        // Comes last, after the helicopter has its state machine and collision group back; Update
        // does nothing more with the component afterwards.
        heli.RemoveTransportRecord(false);
        break;
    case 5:
        if (mMode != etm_LandDontStopRotor)
        {
            for (int32_t i = 0; i < mSoldierCount; ++i)
            {
                // Each living soldier in the list must be free of the transport before the
                // helicopter moves on; dead or vanished ones do not count.
                const cMachineGunAI* soldier = Soldier(mSoldiers[i]);
                if (soldier && soldier->IsAlive() && !soldier->HasNoTransport())
                    return;
            }
            GoTo(mMode == etm_DropLandedStopRotor ? 3 : mMode == etm_DropInAir ? 7 : 4);
            break;
        }
        // Clearing the list makes this a single event although state 5 goes on running. Without a
        // mission the list is kept and the next update tries again.
        if (mSoldierCount > 0)
        {
            cMission* mission = MyGameManager::GlobalManager().GetMission();
            if (!mission)
                return;
            const cMachineGunAI* first = Soldier(mSoldiers[0]);
            if (first)
                HeliTransport_RaiseScriptEvent(const_cast<cMachineGunAI*>(first), "Event_SoldierTransportCompleted",
                                               first->GetObjectKey(), first->GetScriptId().AsChar());
            ClearSoldiers();
        }
        break;
    case 6:
        GoTo(5);
        break;
    case 7:
        GoTo(4);
        break;
    default:
        break;
    }
}

// The body of a destructor runs before members and bases are destroyed, so components cleared
// after this point send nothing.
cHeliTransportComponentManager::~cHeliTransportComponentManager() { HeliTransport_SetProgramEnding(); }

cHeliTransportComponentManager& cHeliTransportComponentManager::Instance()
{
    static cHeliTransportComponentManager manager;
    return manager;
}

cComponentManagerBase* HeliTransport_GetManager() { return &cHeliTransportComponentManager::Instance(); }

void HeliTransport_SetProgramEnding() { gProgramEnding = true; }

void HeliTransport_RaiseScriptEvent(VisBaseEntity_cl* entity, const char* function, const char* objectKey,
                                    const char* scriptId, const char* third)
{
    if (gProgramEnding)
        return;
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!mission || cGameState::IsChangePending())
        return;
    // Null strings become empty ones, as the script call below takes each as a string argument.
    const char* key = objectKey ? objectKey : "";
    const char* id = scriptId ? scriptId : "";
    if (!mission->HasScript())
    {
        // Without a script the event carries a single string: the third argument if given, else
        // the script id.
        mission->PostScriptEvent(entity, function, third ? third : id);
        return;
    }
    // Every peer runs the soldiers' machines; the host's script alone hears of them.
    const cNetworkManager* network = cNetworkManager::Instance();
    if (network && network->GetPlayerCount() > 1 && !mission->IsHost())
        return;
    if (third)
        (void)mission->CallScriptFunction(function, "*sss", key, id, third);
    else
        (void)mission->CallScriptFunction(function, "*ss", key, id);
}
