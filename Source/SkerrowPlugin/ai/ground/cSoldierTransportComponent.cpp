/*
 * Runs a soldier's helicopter transport as a state machine that Update advances step by step.
 * StartSoldierTransport fills a record, pauses the soldier's own state machine and leaves it to
 * state 0 to choose the path. A pickup goes through 1 to 5 and ends aboard in 6; a drop starts
 * seated in 7, then jumps through 8 and 9 or slides through 12 and 10, and both finish in 11,
 * which removes the record. The driver's route links the states: a walk is planned into it, and an
 * empty route is read as arrival.
 */
#include "ai/ground/cSoldierTransportComponent.h"

#include "MyGameManager.h"
#include "states/cGameState.h"
#include "ai/ground/InfantryMotionStep.h"
#include "ai/units/ModelPointTable.h"
#include "ai/nav/cAiArea.h"
#include "ai/nav/cDriver.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliTransportComponent.h"
#include "ai/ground/cMachineGunAI.h"
#include "core/DebugLog.h"
#include "entities/cEntityAttachment.h"
#include "entities/cEntityNotifyQueue.h"
#include "mission/cMission.h"
#include "msggen/msGenSetSoldierTransportState.h"
#include "net/cNetworkManager.h"

#include <cmath>

namespace
{
// Seconds that one Update call counts for: the timers move by this and the passed time is ignored,
// so 1 s is 20 calls.
constexpr float STEP = 0.05f;
constexpr float START_DELAY_PER_PLACE = 2.0f;
constexpr float SEAT_TURN = 0.5235987715f;      // 30 degrees
constexpr float DOOR_TURN = 1.5707963146f;      // 90 degrees
constexpr float ROPE_SPEED = 120.0f;            // per second
constexpr float FALL_GRAVITY = 1.5f;
constexpr float LANDING_OFFSET = 4.0f;
constexpr float RUN_OFF_DISTANCE = 100.0f;
constexpr float ROPE_OUT_DELAY = 0.6f;
constexpr float ROPE_SLIDE_DELAY = 1.0f;
constexpr float ROPE_SPEED_MULTIPLIER = 2.4f;
constexpr float BOARDING_SPEED_MULTIPLIER = 0.4f;
constexpr uint32_t VISIBLE_BUT_SHADOW = ~2u;

// Where soldiers run after jumping out, one entry after another for every soldier.
constexpr float RUN_OFF_OFFSETS[8][2] = {{50, -100}, {100, 200}, {-200, 150}, {-150, -50},
                                         {100, -150}, {200, -50}, {-50, 100}, {-100, 200}};
// Shared by all soldiers, so those who jump one after another get different offsets. It starts at
// entry 1 and wraps from 7 to 0.
int gRunOffIndex = 1;

bool gStateMessageMissingReported = false;

VisMatrix3x3_cl TurnedAboutVertical(const VisMatrix3x3_cl& rotation, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return rotation * VisMatrix3x3_cl(c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f);
}

VisVector_cl WorldPoint(const VisObject3D_cl& frame, const VisVector_cl& local)
{
    VisVector_cl p = frame.GetRotationMatrix() * VisVector_cl(local.x, local.y, local.z, 0.0f);
    p += frame.GetPosition();
    p.w = 1.0f;
    return p;
}

// Undoes WorldPoint: subtract the position, then turn back. The transposed matrix serves as the
// inverse, which holds only for a rotation without scale.
VisVector_cl LocalPoint(const VisObject3D_cl& frame, const VisVector_cl& world)
{
    VisVector_cl d = world - frame.GetPosition();
    VisVector_cl p = frame.GetRotationMatrix().GetTransposed() * VisVector_cl(d.x, d.y, d.z, 0.0f);
    p.w = 1.0f;
    return p;
}

VisVector_cl Flat(const VisVector_cl& v) { return VisVector_cl(v.x, v.y, 0.0f, 1.0f); }

// A route from the soldier to the goal in the area, into the driver's route.
bool PlanRoute(cMachineGunAI& soldier, cAiArea* area, const VisVector_cl& from, const VisVector_cl& goal,
               bool markQuery)
{
    cDriver* driver = soldier.GetDriver();
    if (!area || !driver)
        return false;
    if (markQuery)
        soldier.SetAreaQueryValue(-1.0f);
    // Cleared first, so a failed plan can leave the route empty, which the walking states take as
    // arrival. Callers must therefore change state only when this returns true.
    driver->GetRoute().Clear();
    const bool planned = area->PlanRouteToPoint(soldier, from, goal, driver->GetRoute(), 0.0f);
    if (markQuery)
        soldier.SetAreaQueryValue(0.0f);
    return planned && driver->GetRoute().GetCount() > 0;
}

void AttachTo(cMachineGunAI& soldier, cRefTargetEntity* parent)
{
    (void)EntityAttachments_SetParent(EntityAttachments_Get(), soldier, parent);
}

void PutOut(cMachineGunAI& soldier, const VisVector_cl& p)
{
    soldier.Teleport(p);
    soldier.SetPosition(p);
}
}

void cSoldierTransportComponent::OnClear()
{
    cMachineGunAI* soldier = mOwner;
    if (!soldier || cGameState::IsChangePending())
        return;
    HeliTransport_RaiseScriptEvent(soldier, "Event_SoldierTransportCompleted", soldier->GetObjectKey(),
                                   soldier->GetScriptId().AsChar());
}

// The state is set before the network is looked at, so a solo game, or one that gets no message,
// still moves on to the next state.
void cSoldierTransportComponent::Publish(int32_t state)
{
    mState = state;
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network || network->GetPlayerCount() <= 1)
        return;
    cMsgSetSoldierTransportState* msg = CreateMsgSetSoldierTransportState();
    if (!msg)
    {
        if (!gStateMessageMissingReported)
            DebugLog("SoldierTransport: no state message left; peers miss state %d", state);
        gStateMessageMissingReported = true;
        return;
    }
    msg->mTransportState = state;
    network->Send(mOwner, msg, cNetworkManager::TARGET_OTHERS);
}

void cSoldierTransportComponent::Update(float)
{
    cMachineGunAI& s = *mOwner;
    auto* heli = dynamic_cast<cHeliAI*>(mTransporter.Get());
    if (!heli || !heli->IsAlive())
    {
        // Up to state 4 the soldier has not boarded, so losing the helicopter only ends the
        // transport; from 5 on it takes the soldier's HP as well. Either way the step stops here,
        // as the code below uses heli.
        if (mState <= 4)
            s.RemoveSoldierTransportRecord(false);
        else
            s.SendSetHP(0.0f);
        return;
    }
    if (!heli->IsActive())
    {
        (void)EntityNotifyQueue_Push(&s, 0, "SoldierTransport");
        return;
    }
    const cAnimationStepEnd stepEnd(s);
    cDriver* driver = s.GetDriver();
    auto* area = dynamic_cast<cAiArea*>(mArea.Get());
    const bool hovering = heli->IsDropWinchHovering();
    auto startWalk = [&](int32_t next) {
        if (!driver)
            return;
        driver->StartRoute(false);
        (void)driver->Activate();
        Publish(next);
        s.SetAnimState(cMachineGunAI::ANM_RUN1, 2);
        driver->SetSpeedMultiplier(1.0f);
        s.SetApplyFlags(7);
    };
    // Loss of the hover sends states 1, 3 and 4 to 3, where the soldier stands until the
    // helicopter hovers again. State 2 is spared, because that walk leads to the area and not to
    // the helicopter.
    auto check = [&]() {
        if (!heli->IsDropWinchHovering() && mState != 2)
        {
            Publish(3);
            s.SetAnimState(cMachineGunAI::ANM_IDLE1, 2);
            if (driver)
                driver->HoldPosition();
        }
    };
    // Shared start of both exits. Resetting the rope timer and flag matters for state 12, which
    // counts from 0 and puts the soldier on the rope once.
    auto outOfHeli = [&](const VisVector_cl& p) {
        PutOut(s, p);
        s.SetRotation(heli->GetRotationMatrix());
        if (driver)
        {
            driver->ResetCarrier();
            driver->Stop(true);
        }
        s.SetFaceDirection(Flat(heli->GetRotationMatrix().GetColumn(1)));
        s.SetAnimState(cMachineGunAI::ANM_JUMP_OUT_HELI, 4);
        mRopeTimer = 0.0f;
        mRopePlaced = 0;
    };
    // Lifts the invulnerability that state 0 gave, unless the soldier had it before the transport.
    // An mProtectionTime of 3 turns it into timed protection of 3; with 0 it ends at once.
    auto endProtection = [&]() {
        if (mWasInvulnerable)
            return;
        if (mProtectionTime > 0.0f)
            s.SetInvulnerableTime(mProtectionTime);
        else
            s.SetInvulnerable(false);
    };
    // Gives back what the ride took away: area, collision, weapons and the soldier's own state
    // machine. The record stays until state 11 removes it in a later step.
    auto outOfTransport = [&]() {
        AttachTo(s, nullptr);
        s.SetArea(area, true);
        if (driver)
            driver->Stop(true);
        s.SetAnimState(cMachineGunAI::ANM_IDLE1, 2);
        s.SetAiMainState(0);
        Publish(11);
        s.ResumeStateMachine();
        s.EnableCollision();
        s.GetWeapons().EnableAll(true);
    };

    switch (mState)
    {
    case 0:
        mModelPoints = ModelPointTable_Find(heli->GetModelFileName());
        // Copied once, so the choice between terrain and area height outlives the area, whose
        // handle may go empty during the transport.
        mFollowTerrain = area && area->mFollowTerrain ? 1 : 0;
        if (mMode == etm_PickupLandedDontStopRotor || mMode == etm_PickupLandedStopRotor)
        {
            Publish(1);
            break;
        }
        if (mMode >= etm_Last)
            break;
        if (!mModelPoints || !area)
        {
            // Nowhere to sit or to go: the transport ends now, with its one completion.
            DebugLog("SoldierTransport: %s has no model points or area; %s stays out", heli->GetObjectKey(),
                     s.GetObjectKey());
            s.ResumeStateMachine();
            s.RemoveSoldierTransportRecord(false);
            s.SetupFsmComponents();
            return;
        }
        // From here the soldier is cargo: no collision, weapons, area or terrain following, hidden
        // and attached to the helicopter. The exit states undo this, so a setting added here needs
        // its counterpart there.
        s.SetInvulnerable(true);
        s.SetArea(nullptr, true);
        s.SetTerrainPermission(false);
        s.DisableCollision(false);
        s.GetWeapons().EnableAll(false);
        s.SetAnimState(cMachineGunAI::ANM_JUMP_IN_HELI, 4);
        PutOut(s, WorldPoint(*heli, mModelPoints->mA));
        s.SetRotation(TurnedAboutVertical(heli->GetRotationMatrix(), SEAT_TURN));
        s.SetVisibleBitmask(0);
        s.SetRiding(true);
        AttachTo(s, heli);
        if (driver)
        {
            driver->ResetCarrier();
            driver->Stop(true);
        }
        Publish(7);
        break;
    case 1:
        if (hovering && area && PlanRoute(s, s.GetCurrentArea(), s.GetPosition(), area->GetPosition(), true))
            startWalk(2);
        check();
        break;
    case 2:
        if (driver && driver->GetRoute().GetCount() == 0)
        {
            Publish(3);
            s.SetAnimState(cMachineGunAI::ANM_IDLE1, 2);
            s.SetApplyFlags(0);
        }
        check();
        break;
    case 3:
        if (hovering && mModelPoints)
        {
            mDoorTarget = WorldPoint(*heli, mModelPoints->mA);
            if (PlanRoute(s, area, s.GetPosition(), mDoorTarget, true))
                startWalk(4);
        }
        check();
        break;
    case 4:
        if (driver && driver->GetRoute().GetCount() > 0)
            mDoorTarget = driver->GetCurrentPoint();
        else if (driver)
        {
            s.mMarkerKind = 7;
            s.RefreshHudMarker();
            s.SetAnimState(cMachineGunAI::ANM_JUMP_IN_HELI, 4);
            Publish(5);
            s.SetApplyFlags(0);
            const VisMatrix3x3_cl turned = TurnedAboutVertical(heli->GetRotationMatrix(), DOOR_TURN);
            s.SetRotation(turned);
            s.SetFaceDirection(Flat(turned.GetColumn(0)));
            mBoardingTimer = 0.0f;
            mBoardingPrepared = 0;
        }
        check();
        break;
    case 5:
        mBoardingTimer += STEP;
        // Boarding takes two steps after the animation: one frees the soldier from collision, area
        // and terrain, the next attaches and hides it. The flag is tested first; otherwise a
        // finished animation could repeat the preparation instead of attaching.
        if (mBoardingPrepared)
        {
            AttachTo(s, heli);
            if (driver)
                driver->SetSpeedMultiplier(1.0f);
            Publish(6);
            s.SetVisibleBitmask(0);
            s.SetRiding(true);
        }
        else if (s.IsAnimStateDone())
        {
            s.SetApplyFlags(7);
            s.DisableCollision(false);
            s.SetArea(nullptr, true);
            s.SetTerrainPermission(false);
            if (driver)
            {
                driver->GetRoute().Clear();
                driver->SetSpeedMultiplier(BOARDING_SPEED_MULTIPLIER);
            }
            ++mBoardingPrepared;
        }
        break;
    case 7:
        // The soldier stays seated until the helicopter hovers. Mode etm_LandDontStopRotor matches
        // neither branch below, so it stays seated in this state.
        if (!hovering || !mModelPoints)
            break;
        if (mMode == etm_DropInAir)
        {
            // Spaces the exits by place in the list: index 0 leaves on its first hovering step,
            // index 3 waits 6 s, about 120 steps. The delay stands still while the helicopter is
            // not hovering.
            mStartDelay -= STEP;
            if (mStartDelay >= 0.0f)
                break;
            heli->AddRopeUser(&s);
            if (VisBaseEntity_cl* rope = heli->GetOrCreateRope())
                rope->SetPosition(WorldPoint(*heli, mModelPoints->mC));
            const VisVector_cl& b = mModelPoints->mB;
            const VisVector_cl& c = mModelPoints->mC;
            outOfHeli(WorldPoint(*heli, VisVector_cl(c.x, c.y + 3.0f, b.z - 4.0f, 1.0f)));
            s.SetVisibleBitmask(VISIBLE_BUT_SHADOW);
            s.SetRiding(false);
            s.SetApplyFlags(0);
            Publish(12);
        }
        else if (mMode == etm_DropLandedDontStopRotor || mMode == etm_DropLandedStopRotor)
        {
            mStartDelay -= STEP;
            if (mStartDelay >= 0.0f)
                break;
            const VisVector_cl& b = mModelPoints->mB;
            const VisVector_cl& c = mModelPoints->mC;
            const VisVector_cl p = WorldPoint(*heli, VisVector_cl(c.x, c.y + 3.0f, b.z - 4.0f, 1.0f));
            outOfHeli(p);
            mFallPosition = p;
            mLandingPoint = p;
            mLandingPoint.z = cDriver::GetGroundHeight(p, 0.0f) + LANDING_OFFSET;
            mFallSpeed = 0.0f;
            if (driver)
            {
                driver->SetSpeedMultiplier(1.0f);
                (void)driver->Activate();
            }
            s.SetApplyFlags(0);
            Publish(8);
        }
        break;
    case 8:
    {
        s.SetVisibleBitmask(VISIBLE_BUT_SHADOW);
        s.SetRiding(false);
        if (mFallPosition.z > mLandingPoint.z)
        {
            // The speed is in units per step, not per second, and grows by 0.05 * 1.5 = 0.075 each
            // time: the steps drop 0, 0.075, 0.15 and so on, about 3.4 in total after ten.
            mFallPosition.z -= mFallSpeed;
            mFallSpeed += STEP * FALL_GRAVITY;
            if (mFallPosition.z < mLandingPoint.z)
                mFallPosition.z = mLandingPoint.z;
            if (driver)
                driver->Teleport(mFallPosition);
        }
        // The end of the jump animation, not the landing, lets the soldier go on; it is then put
        // at a point worked out anew from the helicopter, whatever height the fall had reached.
        if (!s.IsAnimStateDone() || !mModelPoints)
            break;
        endProtection();
        if (s.GetAttachParent() == heli)
            AttachTo(s, nullptr);
        VisVector_cl p = WorldPoint(*heli, mModelPoints->mC);
        VisVector_cl d = -s.GetForwardDirection();
        d.z = 0.0f;
        (void)d.Normalize();
        // The goal lies 100 units opposite to where the soldier faces, shifted by the table. From
        // (0, 0), facing +y, with entry 1 (100, 200): (0, -100) becomes (100, 100).
        VisVector_cl g = p + d * RUN_OFF_DISTANCE;
        g.x += RUN_OFF_OFFSETS[gRunOffIndex][0];
        g.y += RUN_OFF_OFFSETS[gRunOffIndex][1];
        // Advanced before planning, so if no route is found the state stays 8 and the next step
        // tries another offset.
        gRunOffIndex = (gRunOffIndex + 1) % 8;
        if (mFollowTerrain)
        {
            p.z = cDriver::GetGroundHeight(p, 0.0f) + LANDING_OFFSET;
            g.z = cDriver::GetGroundHeight(g, 0.0f) + LANDING_OFFSET;
        }
        else
        {
            const float height = area ? area->GetPosition().z : p.z;
            p.z = height + LANDING_OFFSET;
            g.z = height + LANDING_OFFSET;
        }
        s.Teleport(p);
        if (!PlanRoute(s, area, p, g, false))
            break;
        if (driver)
        {
            driver->ResetCarrier();
            s.SetTerrainPermission(mFollowTerrain != 0);
            (void)driver->Activate();
            driver->StartRoute(false);
            driver->SetSpeedMultiplier(1.0f);
        }
        s.SetFaceDirection(Flat(d));
        s.SetApplyFlags(7);
        s.SetAnimState(cMachineGunAI::ANM_RUN1, 2);
        Publish(9);
        break;
    }
    case 9:
        if (driver && driver->GetRoute().GetCount() == 0)
            outOfTransport();
        break;
    case 10:
    {
        // Slides 6 units per step (0.05 * 120) in the rope's own space, so the soldier stays on
        // the rope if it moves.
        mRopePoint.z -= STEP * ROPE_SPEED;
        const VisBaseEntity_cl* rope = heli->GetRope();
        VisVector_cl p = rope ? WorldPoint(*rope, mRopePoint) : WorldPoint(*heli, mRopePoint);
        if (driver && driver->GetRoute().GetCount() > 0)
        {
            cRoutePoint* first = driver->GetRoute().GetPoint(0);
            if (area)
                first->mPosition.z = area->GetPosition().z;
            // Less than 0.1 above the end height, or below it, counts as landed. A step of 6 units
            // can pass that height, so the soldier is set exactly on it; clearing the route
            // triggers the release further down in this same step.
            if (p.z - first->mPosition.z < 0.1f)
            {
                p.z = first->mPosition.z;
                driver->GetRoute().Clear();
                driver->StartRoute(false);
                if (!s.GetCurrentArea())
                    s.SetArea(area, true);
                s.AdoptBehaviourAfterRope();
            }
        }
        PutOut(s, p);
        if (driver && driver->GetRoute().GetCount() == 0)
        {
            endProtection();
            AttachTo(s, nullptr);
            driver->ResetCarrier();
            s.SetTerrainPermission(mFollowTerrain != 0);
            outOfTransport();
            s.SetApplyFlags(7);
            if (mMode == etm_DropInAir)
                heli->RemoveRopeUser(&s);
            s.SetAnimSpeed(1.0f);
        }
        break;
    }
    case 11:
        s.SetupFsmComponents();
        s.RemoveSoldierTransportRecord(false);
        break;
    case 12:
        // After 0.6 s (12 steps) the soldier's place on the rope is stored and the rope animation
        // starts; after 1 s (20 steps), and once the animation is done, the slide begins. The
        // small tolerance is needed because twenty float additions of 0.05 need not reach exactly
        // 1.
        mRopeTimer += STEP;
        if (mRopeTimer >= ROPE_SLIDE_DELAY - 1e-4f)
        {
            if (!s.IsAnimStateDone() || !driver)
                break;
            driver->ResetCarrier();
            driver->Stop(true);
            VisVector_cl below = s.GetPosition();
            below.z = mFollowTerrain ? cDriver::GetGroundHeight(below, 0.0f)
                                     : (area ? area->GetPosition().z : below.z);
            cRoutePoint point;
            point.mPosition = below;
            (void)driver->GetRoute().AddPoint(point);
            s.SetRotation(heli->GetRotationMatrix());
            s.SetFaceDirection(Flat(heli->GetRotationMatrix().GetColumn(1)));
            s.SetTerrainPermission(false);
            driver->StartRoute(false);
            (void)driver->Activate();
            driver->SetSpeedMultiplier(ROPE_SPEED_MULTIPLIER);
            s.SetApplyFlags(0);
            Publish(10);
        }
        else if (mRopeTimer >= ROPE_OUT_DELAY - 1e-4f && !mRopePlaced)
        {
            mRopePlaced = 1;
            const VisBaseEntity_cl* rope = heli->GetRope();
            mRopePoint = rope ? LocalPoint(*rope, s.GetPosition()) : LocalPoint(*heli, s.GetPosition());
            s.SetAnimState(cMachineGunAI::ANM_GUN_ROPE, 4);
        }
        break;
    default:
        break;
    }
}

void cMachineGunAI::StartSoldierTransport(cHeliAI* transporter, cAiArea* area, int mode, float protectionTime,
                                          int listIndex)
{
    if (!transporter || !transporter->IsAlive())
        return;
    cSoldierTransportComponentManager& manager = cSoldierTransportComponentManager::Instance();
    // Refused before the old records are removed, so a soldier turned away keeps what it was
    // doing. One who already has a transport record passes even when the manager is full, since
    // removing that record frees a slot.
    if (!HasSoldierTransportRecord() && manager.GetCount() >= manager.GetCapacity())
    {
        DebugLog("SoldierTransport: %u transports run already; %s stays as it is", manager.GetCapacity(),
                 GetObjectKey());
        return;
    }
    RemoveCivilRecord(false);
    RemoveSoldierRecord(false);
    RemoveSoldierTransportRecord(false);
    mTransportSlot = manager.Add(this);
    cSoldierTransportComponent* record = manager.Find(mTransportSlot, this);
    if (!record)
        return;     // the full manager reported it; the unit stays as it was, without its FSM record
    record->mTransporter.Set(transporter);
    record->mArea.Set(area);
    record->mProtectionTime = protectionTime;
    record->mMode = mode;
    // The field defaults to 1, so 0 must be set here; otherwise a drop would never look up its
    // model points or be seated.
    record->mState = 0;
    record->mStartDelay = static_cast<float>(listIndex) * START_DELAY_PER_PLACE;
    // Read now, before state 0 makes the soldier invulnerable, so endProtection knows whether to
    // leave it that way.
    record->mWasInvulnerable = IsInvulnerable() ? 1 : 0;
    PauseStateMachine();
}

cSoldierTransportComponentManager::~cSoldierTransportComponentManager() { HeliTransport_SetProgramEnding(); }

cSoldierTransportComponentManager& cSoldierTransportComponentManager::Instance()
{
    static cSoldierTransportComponentManager manager;
    return manager;
}

cComponentManagerBase* SoldierTransport_GetManager() { return &cSoldierTransportComponentManager::Instance(); }
