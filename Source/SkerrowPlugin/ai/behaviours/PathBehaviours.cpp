/*
 * Walks units along the path of their current area and decides what happens at its ends: turn,
 * wait, stop, or tell the script. Step 0 typically picks a direction and orders the path; later
 * steps watch the driver's route, where an empty one means either a path end or a walk that must
 * be ordered again. FsmUpdate_PathWalker keeps its direction in a cFsmByte, while four other
 * walkers use file-wide bytes. FsmUpdate_FleePath and FsmUpdate_Alarm walk forward once and then
 * finish.
 */
#include "ai/behaviours/PathBehaviours.h"

#include "MyGameManager.h"
#include "ai/behaviours/BehaviourLibrary.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/behaviours/cFsmTimer.h"
#include "ai/ground/cTankAI.h"
#include "ai/nav/cUnitMoveOrders.h"
#include "ai/nav/cUnitPathFollower.h"
#include "ai/units/cUnitRegistry.h"
#include "ai/nav/UnitPathQueries.h"
#include "ai/nav/iPathAreaAnswers.h"
#include "core/DebugLog.h"
#include "mission/cMission.h"

#include <cstring>

namespace
{
constexpr const char* MOVE_DIRECTION = "PathWalker_MoveDirection";
constexpr const char* STOP_AT_END = "PathWalker_StopAtEndPoint";
constexpr const char* TARGET_REACHED = "PathWalker_TargetReached";
constexpr float TANK_CONE_DEGREES = 140.0f;
constexpr float TANK_CONE_RANGE_SHARE = 0.7f;

// 1 is forward and 0 is back. There is one byte for each behaviour, not for each unit, so a unit
// that changes its direction changes it for the others running the same behaviour. The same holds
// for the attacker's closing byte.
uint8_t gSniperDirection = 1;
uint8_t gStopAtAttackDirection = 1;
uint8_t gDontShootDirection = 1;
uint8_t gAttackerDirection = 1;
uint8_t gAttackerClosing = 1;
uint8_t gNoDirection = 1;

bool ParameterIs(const cAiUnit& unit, const char* name, const char* text)
{
    return std::strcmp(unit.GetBehaviourParameter(name).AsChar(), text) == 0;
}

bool WalkPath(cAiUnit& unit, bool forward)
{
    cUnitMoveOrders* orders = unit.GetMoveOrders();
    return orders && orders->FollowAreaPath(forward, false);
}

// The byte is passed by address, so the path can choose the direction and leave its choice in the
// shared byte.
bool WalkPathAuto(cAiUnit& unit, uint8_t& direction)
{
    cUnitMoveOrders* orders = unit.GetMoveOrders();
    return orders && orders->FollowAreaPathAuto(&direction);
}

// No area, no query: a unit without one is never at a path end.
bool AtPathEnd(const cAiUnit& unit, bool forward)
{
    const cAiArea* area = unit.GetCurrentArea();
    return area && PathArea_IsAtPathEnd(*area, unit, forward);
}

// The script hears which path's end was reached.
void PostTargetReached(cAiUnit& unit)
{
    const cAiArea* area = unit.GetCurrentArea();
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (mission && area)
        mission->PostScriptEvent(&unit, TARGET_REACHED, area->GetObjectKey());
}

// False only when the unit sits in cover and no way out can be planned; a planned way out
// becomes the driver's route.
bool LeaveCover(cAiUnit& unit)
{
    cUnitPathFollower* follower = unit.GetPathFollower();
    if (!follower || !follower->IsInCover())
        return true;
    cDriver* driver = unit.GetDriver();
    cRoutePointList exit;
    // The exit is planned before the old route is touched, so a failed plan leaves the driver as
    // it was.
    if (!driver || !follower->PlanCoverExit(exit))
        return false;
    // Without the Clear the unit would walk the rest of its old route before the way out. After
    // this the route may hold points, which is why callers also wait for Fsm_RouteDone.
    driver->GetRoute().Clear();
    (void)driver->GetRoute().AddPoints(exit);
    driver->StartRoute(true);
    driver->Activate();
    return true;
}

void AttackOrTravelSpeed(cAiUnit& unit, bool attack)
{
    if (attack)
        Fsm_AttackSpeed(unit);
    else
        Fsm_TravelSpeed(unit);
}

// The start of the shared-direction walkers: the parameter fixes the direction, anything
// else lets the path choose it. True when walking.
bool StartSharedDirectionWalk(cAiUnit& unit, uint8_t& direction)
{
    // The byte is set even when the walk then fails; the callers stay in step 0 and try again on
    // the next update.
    if (ParameterIs(unit, MOVE_DIRECTION, "1"))
    {
        direction = 1;
        return WalkPath(unit, true);
    }
    if (ParameterIs(unit, MOVE_DIRECTION, "0"))
    {
        direction = 0;
        return WalkPath(unit, false);
    }
    return WalkPathAuto(unit, direction);
}

// At the path end: stopped for good with "PathWalker_StopAtEndPoint" "1", else a wait of the
// timer's default before turning.
void EndWait(cAiUnit& unit, cFsmTimer& waitTimer)
{
    unit.StopDriver();
    if (ParameterIs(unit, STOP_AT_END, "1"))
        return;
    // The timer starts only on entry to the step. Starting it on each update would keep the wait
    // from running out.
    if (unit.IsFsmStepNew())
        waitTimer.StartDefault();
    if (waitTimer.IsEnabled() && waitTimer.Update())
        unit.SetFsmNextStep(1);
}

void ArrivedAtEnd(cAiUnit& unit, bool turnAtOnce)
{
    // Step 1 sets out again at once, step 3 waits first. Since the step changes here, the event
    // goes out once for each arrival.
    unit.SetFsmNextStep(turnAtOnce ? 1 : 3);
    PostTargetReached(unit);
}

// A walk that started goes on in step 2, firing.
void WalkOnFiring(cAiUnit& unit, bool walking)
{
    // A failed walk keeps the step, so the order is repeated on the next update and fire is not
    // yet switched on.
    if (!walking)
        return;
    unit.SetFsmNextStep(2);
    Fsm_FireOn(unit);
}
}

// Hands out the shared byte itself, so what the caller writes steers the behaviour. An id without
// a direction gets a spare byte that is set back to 1 on each such call, so nothing written to it
// lasts.
uint8_t& PathBehaviours_DirectionByte(int32_t behaviour)
{
    switch (behaviour)
    {
    case ab_Sniper:
        return gSniperDirection;
    case ab_PathAB_StopAtAttack:
        return gStopAtAttackDirection;
    case ab_PathWalkerDontShoot:
        return gDontShootDirection;
    case ab_PathAB_Attacker:
        return gAttackerDirection;
    default:
        gNoDirection = 1;
        return gNoDirection;
    }
}

// 1 while FsmUpdate_PathAB_attacker closes in on its target, 0 while it backs off.
uint8_t& PathBehaviours_ClosingByte() { return gAttackerClosing; }

// Puts back the starting values. The bytes outlive the units that wrote them, so without this new
// units would begin with the last direction used.
void PathBehaviours_ResetShared()
{
    gSniperDirection = gStopAtAttackDirection = gDontShootDirection = gAttackerDirection = 1;
    gAttackerClosing = 1;
}

// The walk itself, on a direction byte and timer that the caller supplies. Step 0 chooses the
// direction, 2 walks, 3 waits at the end and 1 turns. The direction is mirrored in the
// PathWalker_MoveDirection parameter, and step 1 trusts that parameter over the byte.
void PathWalker_Update(cAiUnit& unit, cFsmByte& forward, cFsmTimer& endTimer, bool leavesCover)
{
    AttackOrTravelSpeed(unit, Fsm_WeaponTarget(unit) || unit.IsPanicking());
    const cAiArea* area = unit.GetCurrentArea();
    if (!area)
        return;
    const bool loop = PathArea_IsLoopPath(*area);

    switch (unit.GetFsmStep())
    {
    case 0:
    {
        // A value above 0 walks forward and 0 walks back. A negative one, including the default of
        // -1, heads for the far end of the path, and the choice is written to the parameter for
        // step 1 to find.
        const int32_t asked = unit.GetBehaviourParameterInt(MOVE_DIRECTION, -1);
        if (asked >= 0)
            forward.Set(asked > 0 ? 1 : 0);
        else
        {
            forward.Set(PathArea_GetFarPathEndIndex(*area, unit.GetPosition()) > 0 ? 1 : 0);
            unit.SetBehaviourParameter(MOVE_DIRECTION, forward.Get() ? "1" : "0");
        }
        WalkOnFiring(unit, WalkPath(unit, forward.Get() != 0));
        break;
    }
    case 3:
        EndWait(unit, endTimer);
        break;
    case 2:
        if (!Fsm_RouteDone(unit))
            break;
        // On a loop there is nothing to turn round for, so the unit goes on without the wait, as
        // one that never stops does.
        if (AtPathEnd(unit, forward.Get() != 0))
            ArrivedAtEnd(unit, unit.GetNeverStop() || loop);
        else
            (void)WalkPath(unit, forward.Get() != 0);
        break;
    case 1:
        // A unit with a follower first walks its way out of cover; until that route is done the
        // step repeats.
        if (leavesCover && unit.GetPathFollower() && !(LeaveCover(unit) && Fsm_RouteDone(unit)))
            break;
        if (ParameterIs(unit, MOVE_DIRECTION, "1"))
            forward.Set(1);
        if (ParameterIs(unit, MOVE_DIRECTION, "0"))
            forward.Set(0);
        // The flip comes after the parameter is read: on an open path "1" sets the byte to 1,
        // turns it to 0 and is written back as "0". A loop keeps its direction.
        if (!loop)
        {
            forward.Set(forward.Get() ? 0 : 1);
            unit.SetBehaviourParameter(MOVE_DIRECTION, forward.Get() ? "1" : "0");
        }
        WalkOnFiring(unit, WalkPath(unit, forward.Get() != 0));
        break;
    default:
        break;
    }
}

void FsmUpdate_PathWalker(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmTimer endTimer(cursor, 4.0f);
    static cFsmByte forward(cursor, "moveFwdOnPath");
    PathWalker_Update(unit, forward, endTimer, true);
}

// Walks the path with fire off, though a weapon target still raises its speed. At an end the path
// itself chooses the new direction in step 1, where FsmUpdate_PathWalker flips it.
void FsmUpdate_PathWalkerDontShoot(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmTimer endTimer(cursor, 4.0f);
    uint8_t& direction = gDontShootDirection;

    AttackOrTravelSpeed(unit, Fsm_WeaponTarget(unit) != nullptr);
    // Repeated on each update, so fire enabled elsewhere does not last.
    Fsm_FireOff(unit);

    switch (unit.GetFsmStep())
    {
    case 0:
        if (StartSharedDirectionWalk(unit, direction))
            unit.SetFsmNextStep(2);
        break;
    case 1:
        if (WalkPathAuto(unit, direction))
            unit.SetFsmNextStep(2);
        break;
    case 2:
        if (!Fsm_RouteDone(unit))
            break;
        if (AtPathEnd(unit, direction != 0))
            ArrivedAtEnd(unit, unit.GetNeverStop());
        else
            (void)WalkPath(unit, direction != 0);
        break;
    case 3:
        EndWait(unit, endTimer);
        break;
    default:
        break;
    }
}

// Walks like FsmUpdate_PathWalkerDontShoot but firing, and takes panic as well as a target as a
// reason for attack speed.
void FsmUpdate_Sniper(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmTimer endTimer(cursor, 4.0f);
    uint8_t& direction = gSniperDirection;

    AttackOrTravelSpeed(unit, Fsm_WeaponTarget(unit) || unit.IsPanicking());

    switch (unit.GetFsmStep())
    {
    case 0:
        WalkOnFiring(unit, StartSharedDirectionWalk(unit, direction));
        break;
    case 1:
        WalkOnFiring(unit, WalkPathAuto(unit, direction));
        break;
    case 2:
        // A sniper keeps its post between path ends: no new path order on the way.
        if (Fsm_RouteDone(unit) && AtPathEnd(unit, direction != 0))
            ArrivedAtEnd(unit, unit.GetNeverStop());
        break;
    case 3:
        EndWait(unit, endTimer);
        break;
    default:
        break;
    }
}

// Walks to the end of the path, standing still while a tank blocks the way. Step 1 walks and step
// 2 stays at the end, without turning or waiting on a timer.
void FsmUpdate_PathABStopAtAttack(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    uint8_t& direction = gStopAtAttackDirection;

    Fsm_FireOn(unit);

    switch (unit.GetFsmStep())
    {
    case 0:
        if (StartSharedDirectionWalk(unit, direction))
            unit.SetFsmNextStep(1);
        break;
    case 1:
    {
        const float base = (Fsm_WeaponTarget(unit) || unit.IsPanicking()) ? unit.GetAttackSpeedFactor()
                                                                           : unit.GetTravelSpeedFactor();
        // Starts at 0 so that a unit whose route has run out stands for this update; if the path
        // is ordered again below, the next update finds a route and lets it move.
        float factor = 0.0f;
        if (!Fsm_RouteDone(unit))
        {
            // A hostile tank ahead within reach: stand until it is gone.
            cUnitRegistry* registry = cUnitRegistry::Instance();
            // The tank must be within 70 percent of the unit's range, so a range of 100 halts it
            // for tanks up to 70 away.
            const bool tankAhead =
                registry && registry->FindTargetInCone(&unit, TANK_CONE_DEGREES, cTankAI::GetClassTypeId(),
                                                       unit.GetUnitRange() * TANK_CONE_RANGE_SHARE);
            factor = tankAhead ? 0.0f : 1.0f;
        }
        else if (unit.GetCurrentArea())
        {
            if (AtPathEnd(unit, direction != 0))
            {
                unit.SetFsmNextStep(2);
                PostTargetReached(unit);
            }
            else
                (void)WalkPath(unit, direction != 0);
        }
        Fsm_Speed(unit, base * factor);
        break;
    }
    case 2:
        // Only a route given from outside moves it on.
        if (!Fsm_RouteDone(unit))
            unit.SetFsmNextStep(0);
        break;
    default:
        break;
    }
}

// Walks the path until it finds a target, then fights while keeping its distance. Step 1 walks and
// searches, 2 fights, 3 waits for a lost target to show again and 4 handles the path end.
void FsmUpdate_PathAB_attacker(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmTimer searchTimer(cursor, 1.0f);
    static cFsmTimer endTimer(cursor, 5.0f);
    static cFsmTimer attackTimer(cursor, 3.0f);
    uint8_t& direction = gAttackerDirection;
    uint8_t& closing = gAttackerClosing;

    // A default only: a value that is already set stays. With "1" in place, step 4 does not turn
    // the unit round.
    if (unit.IsFsmStepUnstarted())
        unit.SetBehaviourParameterIfMissing(STOP_AT_END, "1");

    switch (unit.GetFsmStep())
    {
    case 0:
        if (ParameterIs(unit, MOVE_DIRECTION, "1"))
            direction = 1;
        else if (ParameterIs(unit, MOVE_DIRECTION, "0"))
            direction = 0;
        else
            direction = Unit_GetPathDirectionFromPosition(unit) ? 1 : 0;
        unit.SetFsmNextStep(1);
        Fsm_FireOn(unit);
        break;
    case 1:
        Fsm_Speed(unit, 1.0f);
        if (unit.IsFsmStepNew())
        {
            (void)WalkPath(unit, direction != 0);
            searchTimer.StartDefault();
            // The route just ordered is first looked at on the next update.
            break;
        }
        // The search runs only when the timer does, about once a second, rather than on each
        // update.
        if (searchTimer.Update())
        {
            if (unit.GetTarget())
                unit.SetFsmNextStep(2);
            else
                searchTimer.StartDefault();
            break;
        }
        if (!Fsm_RouteDone(unit) || !unit.GetCurrentArea())
            break;
        if (AtPathEnd(unit, direction != 0))
        {
            unit.SetFsmNextStep(4);
            PostTargetReached(unit);
        }
        else
            (void)WalkPath(unit, direction != 0);
        break;
    case 2:
    {
        if (unit.IsFsmStepNew())
        {
            cUnitMoveOrders* orders = unit.GetMoveOrders();
            (void)(orders && orders->MoveTowardTarget(-1.0f));
            // The next decision comes after 1 to 2.5 seconds: a draw of 0.4 gives 1.6.
            attackTimer.Start(Fsm_Random() * 1.5f + 1.0f);
        }
        // All that follows runs once for each timer round, so a speed set below holds until the
        // next one.
        if (!attackTimer.Update())
            break;
        attackTimer.Start(Fsm_Random() * 1.5f + 1.0f);
        // The two target checks differ: without a live target the unit returns to its path, while
        // a live one that GetTarget does not give sends it to step 3 to wait.
        if (!unit.HasLiveTarget())
        {
            unit.SetFsmNextStep(1);
            break;
        }
        if (!unit.GetTarget())
        {
            unit.SetFsmNextStep(3);
            closing = 1;
            break;
        }
        // Keeps a band of distance: closes in, stands, backs off when too close.
        const float ratio = Unit_GetTargetDistanceRatio(unit);
        cUnitMoveOrders* orders = unit.GetMoveOrders();
        if (closing == 1)
        {
            (void)(orders && orders->MoveTowardTarget(-1.0f));
            // At 0.9 and above the unit runs at full speed, and from there it slows evenly to a
            // stop at 0.6: a ratio of 0.75 gives about 0.5. Below 0.3 it starts to back off.
            if (ratio < 0.6f)
            {
                Fsm_Speed(unit, 0.0f);
                if (ratio < 0.3f)
                    closing = 0;
            }
            else if (ratio < 0.9f)
                Fsm_Speed(unit, (ratio - 0.6f) * 3.3333333f);
            else
                Fsm_Speed(unit, 1.0f);
        }
        else
        {
            (void)Fsm_Flee(unit);
            Fsm_Speed(unit, 1.1f - ratio);
            // Backing off begins below 0.3 but ends only above 0.5; the gap keeps the unit from
            // switching to and fro around one distance.
            if (ratio > 0.5f)
                closing = 1;
        }
        break;
    }
    case 3:
        if (unit.IsFsmStepNew())
            attackTimer.Start(Fsm_Random() + 1.0f);
        if (!attackTimer.Update())
            break;
        if (unit.GetTarget())
        {
            unit.SetFsmNextStep(2);
            break;
        }
        // The unit first finishes the route it is on, looking again every 1 to 2 seconds, and only
        // then goes back to its path.
        if (!Fsm_RouteDone(unit))
        {
            attackTimer.Start(Fsm_Random() + 1.0f);
            break;
        }
        unit.SetFsmNextStep(1);
        break;
    case 4:
        // A loop has no end to stop at, so the walk goes on in the same direction.
        if (Unit_IsOnLoopPath(unit))
        {
            unit.SetFsmNextStep(1);
            break;
        }
        if (unit.IsFsmStepNew())
        {
            unit.StopDriver();
            endTimer.StartDefault();
        }
        // Only the exact text "0" lets the unit turn here, whereas EndWait turns unless the text
        // is "1".
        if (!ParameterIs(unit, STOP_AT_END, "0"))
            break;
        if (endTimer.Update())
        {
            direction = direction ? 0 : 1;
            unit.SetFsmNextStep(1);
        }
        break;
    default:
        break;
    }
}

namespace
{
// Nothing sets it: a unit that fled stays active.
constexpr bool FLEE_STAY_ACTIVE = false;
}

// Leaves cover, walks the path forward once and reports "Fleed". Step 3 has no case, so the unit
// then rests there and the event is posted once.
void FsmUpdate_FleePath(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);

    Fsm_AttackSpeed(unit);
    if (!unit.GetCurrentArea())
        return;

    switch (unit.GetFsmStep())
    {
    case 0:
        if (LeaveCover(unit))
            unit.SetFsmNextStep(1);
        break;
    case 1:
        if (Fsm_RouteDone(unit))
        {
            (void)WalkPath(unit, true);
            // Taken even when no walk was planned; the route is then still empty and the next
            // update counts the flight as done.
            unit.SetFsmNextStep(2);
        }
        break;
    case 2:
        if (Fsm_RouteDone(unit))
        {
            Fsm_PostEvent(unit, "Fleed");
            unit.SetActive(!FLEE_STAY_ACTIVE);
            unit.SetFsmNextStep(3);
        }
        break;
    default:
        break;
    }
}

// Runs to the area named by the AlarmArea parameter and sets off the building's alarm at the end
// of its path.
void FsmUpdate_Alarm(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);

    Fsm_AttackSpeed(unit);

    switch (unit.GetFsmStep())
    {
    case 0:
        if (LeaveCover(unit))
            unit.SetFsmNextStep(1);
        break;
    case 1:
        if (!Fsm_RouteDone(unit))
            break;
        if (LeaveCover(unit))
        {
            // The area must change before the walk is ordered, because FollowAreaPath is meant to
            // follow the new area's path, not the old one.
            unit.SetAreaByName(unit.GetBehaviourParameter("AlarmArea").AsChar(), false);
            (void)WalkPath(unit, true);
            unit.SetFsmNextStep(2);
        }
        break;
    case 2:
        // Tested before the route, so a building lost on the way ends the run at once.
        if (!unit.IsAlarmBuildingIsLive())
        {
            // Its building is gone: it fights instead.
            (void)unit.SetStateMachine(ab_Rambo);
            break;
        }
        if (!Fsm_RouteDone(unit))
            break;
        Fsm_PostEvent(unit, "Alarm");
        unit.StartBuildingAlarm();
        // No case handles step 3, so the alarm and its event come only once.
        unit.SetFsmNextStep(3);
        break;
    default:
        break;
    }
}

void PathBehaviours_Register()
{
    struct cSlot
    {
        int32_t mId;
        tFsmUpdateFunction mUpdate;
    };
    static constexpr cSlot SLOTS[] = {
        {ab_PathWalker, &FsmUpdate_PathWalker},
        {ab_PathAB_Attacker, &FsmUpdate_PathAB_attacker},
        {ab_Sniper, &FsmUpdate_Sniper},
        {ab_PathAB_StopAtAttack, &FsmUpdate_PathABStopAtAttack},
        {ab_PathWalkerDontShoot, &FsmUpdate_PathWalkerDontShoot},
        {ab_Alarm, &FsmUpdate_Alarm},
        {ab_FleePath, &FsmUpdate_FleePath},
    };
    // The counterpart of BehaviourEvents_Register: it writes the update half and puts the event
    // half back as found, so the two can run in either order.
    for (const cSlot& slot : SLOTS)
        if (!StateMachine_SetFunctions(slot.mId, slot.mUpdate, StateMachine_GetEventFunction(slot.mId)))
            DebugLog("Path behaviours: slot %d refused its function", slot.mId);
}
