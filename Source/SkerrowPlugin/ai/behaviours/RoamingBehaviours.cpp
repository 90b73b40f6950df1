/*
 * Step machines for units that roam by themselves, with the event functions that frighten them. An
 * update reads the unit's current step, gives orders to its driver and weapons, and asks for
 * another step with SetFsmNextStep; the step rows shift only after the update, so the new step
 * runs one period later. Event functions run between updates and leave their mark in the unit's
 * once flag and next step, which the civil updates then read. The timers are function statics
 * built from the cursor, so FsmBeginUpdate has to stay ahead of them.
 */
#include "ai/behaviours/RoamingBehaviours.h"

#include "ai/behaviours/BehaviourLibrary.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/behaviours/cFsmTimer.h"
#include "ai/nav/cUnitMoveOrders.h"
#include "core/DebugLog.h"

#include <cmath>

namespace
{
// Civilians hurry while frightened or told to run.
void CivilSpeed(cAiUnit& unit)
{
    // The once flag is the mark of fright here: FrightenedFlight sets it, and the civil updates
    // clear it when the run is over.
    if (unit.GetAlwaysRun() || unit.GetBehaviourOnceFlag())
        Fsm_AttackSpeed(unit);
    else
        Fsm_TravelSpeed(unit);
}

// Away from the impact to the area's border, at once; no area, no flight route.
void FrightenedFlight(cAiUnit& unit)
{
    // Besides the speed, the flag keeps step 0 from replacing the flight route with a wander, and
    // the civil event functions ignore further impacts while it is set.
    unit.SetBehaviourOnceFlag(true);
    unit.StopDriver();
    cDriver* driver = unit.GetDriver();
    cAiArea* area = unit.GetCurrentArea();
    if (driver && area)
        (void)area->PlanRouteAwayFrom(unit, unit.GetPhysicsPosition(), unit.GetCloseImpact(),
                                            driver->GetRoute());
    if (driver)
        driver->StartRoute(false);
    // Step 0 is the walking step of both civil machines, so a civilian who was standing takes up
    // the flight.
    unit.SetFsmNextStep(0);
    Fsm_PostEvent(unit, "CloseImpact");
}
}

// Step 0 walks one wander route with fire off; step 1 stands with fire on until 8 seconds have
// passed without a target.
void FsmUpdate_Wandering(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmTimer standTimer(cursor, 8.0f);

    switch (unit.GetFsmStep())
    {
    case 0:
        // The route is ordered on the step's first update and its end tested only from the second
        // on, so the finished old route cannot end the new walk.
        if (unit.IsFsmStepNew())
        {
            Fsm_Wander(unit);
            Fsm_FireOff(unit);
        }
        else if (Fsm_RouteDone(unit))
            unit.SetFsmNextStep(1);
        break;
    case 1:
        if (unit.IsFsmStepNew())
        {
            standTimer.StartDefault();
            Fsm_FireOn(unit);
        }
        unit.StopDriver();
        // A target starts the wait over: if it is lost 5 seconds into the step, the unit walks on
        // at about 13.
        if (Fsm_WeaponTarget(unit))
            standTimer.StartDefault();
        else if (standTimer.Update())
            unit.SetFsmNextStep(0);
        break;
    default:
        break;
    }
}

namespace
{
// What one update has worked out about the unit, so that the steps and PatrolNewGoal decide on the
// same values.
struct cPatrolView
{
    bool mNeverStop;
    // Zero or less, as with the default of -1, means the unit does not keep near its target.
    float mStayDistance;
    cRefTargetEntity* mTarget;
};

void PatrolNewGoal(cAiUnit& unit, const cPatrolView& view)
{
    Fsm_FireOn(unit);
    cUnitMoveOrders* orders = unit.GetMoveOrders();
    if (view.mTarget && view.mStayDistance > 0.0f)
    {
        // A stay distance of 1000 asks for a point between 600 and 1000 from the target.
        if (orders)
            (void)orders->MoveToRandomPointAround(view.mTarget->GetPosition(), view.mStayDistance * 0.6f,
                                                  view.mStayDistance);
        return;
    }
    Fsm_Wander(unit);
}
}

// Step 0 only leads into step 1, which moves from goal to goal; step 2 is the pause between goals,
// left out by a unit that never stops.
void FsmUpdate_PatrolRandom(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmTimer pauseTimer(cursor, 4.0f);

    // While the flag is clear a panic cannot start and a running one is dropped.
    unit.SetBehaviourRestartFlag(false);
    cPatrolView view;
    view.mNeverStop = unit.GetNeverStop() || unit.GetBehaviourParameterInt("NeverStop", 0) == 1;
    view.mStayDistance = unit.GetBehaviourParameterFloat("StayCloseToTargetDist", -1.0f);
    // Without a parameter of its own, a unit that never stops changes goal at 1.5 times its driver
    // speed before the end: 600 at a speed of 400.
    const float changeDistance =
        unit.GetBehaviourParameterFloat("ChangeMovePosDist", view.mNeverStop ? unit.GetDriverSpeed() * 1.5f : -1.0f);
    view.mTarget = Fsm_WeaponTarget(unit);
    if (view.mTarget || unit.IsPanicking())
        Fsm_AttackSpeed(unit);
    else
        Fsm_TravelSpeed(unit);

    switch (unit.GetFsmStep())
    {
    case 0:
        unit.SetFsmNextStep(1);
        break;
    case 2:
        // The setting is read anew each update, so a unit told during its pause never to stop
        // moves on without waiting for the timer.
        if (view.mNeverStop)
        {
            unit.SetFsmNextStep(1);
            break;
        }
        if (unit.IsFsmStepNew())
        {
            // The pause is 2 seconds plus up to 3 more; a random value of 0.5 gives 3.5.
            pauseTimer.Start(Fsm_Random() * 3.0f + 2.0f);
            Fsm_FireOn(unit);
        }
        unit.StopDriver();
        if (pauseTimer.IsEnabled() && pauseTimer.Update())
            unit.SetFsmNextStep(1);
        break;
    case 1:
        if (unit.IsFsmStepNew())
            PatrolNewGoal(unit, view);
        else if (Fsm_NearEnd(unit, changeDistance))
        {
            // The new goal is ordered without leaving the step, as the step would not count as new
            // again.
            if (view.mNeverStop)
                PatrolNewGoal(unit, view);
            else
                unit.SetFsmNextStep(2);
        }
        else if (view.mTarget && view.mStayDistance > 0.0f)
        {
            const VisVector_cl target = view.mTarget->GetPosition();
            const VisVector_cl self = unit.GetPosition();
            const float dx = target.x - self.x;
            const float dy = target.y - self.y;
            // Measured flat, without height. Goals lie within the stay distance, and the extra 300
            // keeps small moves of the target from changing them: at 1000 a new goal is ordered
            // only beyond 1300.
            if (std::sqrt(dx * dx + dy * dy) > view.mStayDistance + 300.0f)
                PatrolNewGoal(unit, view);
        }
        break;
    default:
        break;
    }
}

// Step 0 roams with waits between routes, step 1 flees for as long as the unit has a target.
// Primary fire stays off in both.
void FsmUpdate_Critter(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmTimer roamTimer(cursor, 10.0f);
    static cFsmTimer fleeTimer(cursor, 10.0f);

    Fsm_PrimaryOff(unit);
    const int32_t step = unit.GetFsmStep();
    if (unit.GetAlwaysRun() || step == 1)
        Fsm_AttackSpeed(unit);
    else
        Fsm_TravelSpeed(unit);

    switch (step)
    {
    case 0:
        // The wait is 5 to 10 seconds, 7.5 for a random value of 0.5.
        if (unit.IsFsmStepNew() || (Fsm_RouteDone(unit) && !roamTimer.IsEnabled()))
            roamTimer.Start((Fsm_Random() + 1.0f) * 5.0f);
        if (roamTimer.IsEnabled() && roamTimer.Update() && Fsm_RouteDone(unit))
        {
            // A disabled timer at a route's end is the sign to start the next wait, so it must be
            // disabled when the new route is ordered.
            roamTimer.Disable();
            Fsm_Wander(unit);
        }
        if (unit.GetNeverStop() && Fsm_RouteDone(unit))
            Fsm_Wander(unit);
        if (unit.GetTarget())
            unit.SetFsmNextStep(1);
        break;
    case 1:
        // A new flight needs both the old route done and its timer run out, so a short route is
        // not followed at once by another.
        if (unit.IsFsmStepNew() || (Fsm_RouteDone(unit) && !fleeTimer.IsEnabled()))
        {
            Fsm_Flee(unit);
            fleeTimer.Start(Fsm_Random() * 3.0f + 5.0f);
        }
        if (fleeTimer.IsEnabled() && fleeTimer.Update())
            fleeTimer.Disable();
        if (!unit.GetTarget())
            unit.SetFsmNextStep(0);
        break;
    default:
        break;
    }
}

// Step 0 walks route after route, step 1 is the long stand after the walk time, and step 2 a break
// between two routes.
void FsmUpdate_CivilPatrolRandom(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmTimer standTimer(cursor, 4.0f);
    static cFsmTimer walkTimer(cursor, 4.0f);
    static cFsmTimer pauseTimer(cursor, 4.0f);

    Fsm_FireOff(unit);
    CivilSpeed(unit);
    const bool frightened = unit.GetBehaviourOnceFlag();

    switch (unit.GetFsmStep())
    {
    case 1:
        // Leaving before StopDriver matters: after an impact this step can still run once, and
        // stopping here would cancel the flight route just started.
        if (unit.GetNeverStop() || frightened)
        {
            unit.SetFsmNextStep(0);
            break;
        }
        if (unit.IsFsmStepNew())
            standTimer.Start(Fsm_Random() * 3.0f + 2.0f);
        unit.StopDriver();
        if (standTimer.Update())
            unit.SetFsmNextStep(0);
        break;
    case 0:
        if (unit.IsFsmStepNew())
        {
            walkTimer.Start(Fsm_Random() * 5.0f + 10.0f);
            // A frightened unit already has its flight route, which a wander would replace.
            if (!frightened)
                Fsm_Wander(unit);
        }
        else if (Fsm_RouteDone(unit))
        {
            // The walk timer counts only at route ends.
            if (walkTimer.Update())
            {
                unit.SetFsmNextStep(1);
                // Fright ends with the walk time; were the flag kept, step 1 would send the unit
                // straight back to step 0.
                unit.SetBehaviourOnceFlag(false);
            }
            else if (Fsm_Random() < 0.85f)
                Fsm_Wander(unit);
            else
            {
                pauseTimer.Start(Fsm_Random() * 5.0f + 3.0f);
                unit.SetFsmNextStep(2);
            }
        }
        break;
    case 2:
        // No stop order is needed, since this step is entered only at a route's end.
        if (pauseTimer.IsEnabled() && pauseTimer.Update())
        {
            Fsm_Wander(unit);
            unit.SetFsmNextStep(0);
        }
        break;
    default:
        break;
    }
}

// Walks a single route, works on the spot for 10 to 20 seconds, and starts over; fright or the
// never-stop setting cuts the work short.
void FsmUpdate_CivilWorker(cAiUnit& unit)
{
    static int32_t cursor = -1;
    FsmBeginUpdate(unit, cursor);
    static cFsmTimer workTimer(cursor, 4.0f);

    Fsm_PrimaryOff(unit);
    CivilSpeed(unit);

    switch (unit.GetFsmStep())
    {
    case 1:
        if (unit.GetNeverStop() || unit.GetBehaviourOnceFlag())
        {
            unit.SetFsmNextStep(0);
            break;
        }
        if (unit.IsFsmStepNew())
            workTimer.Start((Fsm_Random() + 1.0f) * 10.0f);
        unit.StopDriver();
        if (workTimer.Update())
            unit.SetFsmNextStep(0);
        break;
    case 0:
        if (unit.IsFsmStepNew())
        {
            if (!unit.GetBehaviourOnceFlag())
                Fsm_Wander(unit);
        }
        else if (Fsm_RouteDone(unit))
        {
            unit.SetFsmNextStep(1);
            // The worker has no walk timer, so its fright is over at the end of the first route.
            unit.SetBehaviourOnceFlag(false);
        }
        break;
    default:
        break;
    }
}

int32_t FsmEvent_PanicOnCloseImpact(cAiUnit& unit)
{
    // The same function is called for soldier, bullet and maneuver notices, so the kind has to be
    // tested.
    if (unit.IsCloseImpactNotice())
        (void)Fsm_PanicStart(unit);
    return 0;
}

int32_t FsmEvent_CivilPatrolRandom(cAiUnit& unit)
{
    if (!unit.IsCloseImpactNotice() || unit.GetBehaviourOnceFlag())
        return 0;
    (void)Fsm_PanicStart(unit);
    FrightenedFlight(unit);
    return 0;
}

int32_t FsmEvent_CivilWorker(cAiUnit& unit)
{
    if (!unit.IsCloseImpactNotice() || unit.GetBehaviourOnceFlag())
        return 0;
    // Unlike the patrolling civilian, the worker flees without starting a panic.
    FrightenedFlight(unit);
    return 0;
}

void RoamingBehaviours_Register()
{
    // Each call replaces both functions of its id, so PatrolRandom and the civil behaviours get
    // event functions where the table starts with null.
    const bool registered = StateMachine_SetFunctions(ab_Wandering, &FsmUpdate_Wandering, &FsmEvent_Ignore) &&
                            StateMachine_SetFunctions(ab_PatrolRandom, &FsmUpdate_PatrolRandom,
                                                      &FsmEvent_PanicOnCloseImpact) &&
                            StateMachine_SetFunctions(ab_Critter, &FsmUpdate_Critter, &FsmEvent_Ignore) &&
                            StateMachine_SetFunctions(ab_CivilPatrolRandom, &FsmUpdate_CivilPatrolRandom,
                                                      &FsmEvent_CivilPatrolRandom) &&
                            StateMachine_SetFunctions(ab_CivilWorker, &FsmUpdate_CivilWorker, &FsmEvent_CivilWorker);
    if (!registered)
        DebugLog("Roaming behaviours: a dispatch slot refused its functions");
}
