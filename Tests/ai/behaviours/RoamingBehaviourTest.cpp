/*
 * Drives AI units through five roaming behaviours and checks the step they are in, the routes they
 * ask for, their fire switches and their reaction to close impacts. Walker builds a unit whose
 * driver and area record what the behaviour does, and Update then advances it by one behaviour
 * period of half a second. Time exists here only as a number of updates, so durations are checked
 * as update counts. A route lasts until the test calls EndRoute, and Queries counts what the
 * behaviour asked of the area. The driver and area pointers follow the latest Walker call, so the
 * counts start again with each new unit.
 */
#include "nav/UnitMovesSupport.h"

#include "ai/behaviours/RoamingBehaviours.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/behaviours/cPanicComponent.h"
#include "ai/nav/cUnitMoveOrders.h"
#include "core/cMersenneTwister.h"
#include "entities/cComponentManagerBase2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr const char* SETTINGS = R"(
Rifle.WeaponCategory = Ballistic
Soldier.mWeaponNamePrimary = Rifle
)";

// Units with a rifle, a recording driver and a scripted follower in a recording area; the
// world around them is scripted update by update: routes end when the test says so, targets
// come and go.
class RoamingBehaviours : public AiUnitFixture
{
protected:
    RoamingBehaviours() : AiUnitFixture(SETTINGS) {}

    void SetUp() override
    {
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be tested here before anything is built on a half-prepared fixture.
        AiUnitFixture::SetUp();
        if (HasFatalFailure())
            return;
        RoamingBehaviours_Register();
        // A fixed seed makes the random pauses and choices repeat from run to run; the share and
        // range checks below depend on that.
        cMersenneTwister::Global().Seed(4711);
        // The panic manager is a singleton that outlives a single test, so it is reset on both
        // sides of each one.
        cPanicComponentManager::Instance().Reset();
    }

    void TearDown() override
    {
        cPanicComponentManager::Instance().Reset();
        // Sources can remain registered after the reset. The loop ends only when ProcessSources
        // has brought the count down to zero.
        while (cPanicComponentManager::Instance().GetSourceCount() > 0)
            cPanicComponentManager::Instance().ProcessSources();
        mAreas.clear();
        AiUnitFixture::TearDown();
    }

    // Builds a unit at the given position and puts it into the behaviour last, when driver,
    // follower and area are already in place. Returns null if the unit could not be made; mDriver
    // and mArea then still refer to the previous unit, so callers assert on the result first.
    cAiUnit* Walker(int behaviour, const VisVector_cl& position = VisVector_cl(0.0f, 0.0f, 0.0f))
    {
        cAiUnit* unit = MakeUnit("Enemy", position, "Soldier");
        if (!unit)
            return nullptr;
        auto driver = std::make_unique<cRecordingDriver>(*unit);
        // The raw pointer is taken before ownership moves to the unit; afterwards the local
        // unique_ptr is empty.
        mDriver = driver.get();
        unit->SetDriver(std::move(driver));
        unit->SetPathFollower(std::make_unique<cScriptedFollower>());
        mAreas.push_back(std::make_unique<cRecordingArea>());
        mArea = mAreas.back().get();
        unit->SetArea(mArea, false);
        // An ASSERT macro cannot be used in a function that returns a value, so a refused
        // behaviour is reported here without ending the test.
        EXPECT_TRUE(unit->SetStateMachine(behaviour));
        return unit;
    }

    // One behaviour period.
    static void Update(cAiUnit* unit)
    {
        unit->RunStateMachineNextStep();
        unit->UpdateStateMachine();
    }

    // Updates until the step differs from the one the unit is in; how many it took (0: never
    // within the limit).
    static int UpdatesUntilStepLeaves(cAiUnit* unit, int limit = 200)
    {
        // The update that causes the change is included in the count. A result of 0 also fails the
        // lower bounds the callers check, so a step that never ends cannot pass as a short one.
        const int32_t step = unit->GetFsmStep();
        for (int n = 1; n <= limit; ++n)
        {
            Update(unit);
            if (unit->GetFsmStep() != step)
                return n;
        }
        return 0;
    }

    // Counts the named calls in the current area since its Walker call, not since the previous
    // check.
    int Queries(const char* name) const
    {
        int count = 0;
        for (const cRecordingArea::cCall& call : mArea->mCalls)
            count += call.mQuery == name ? 1 : 0;
        return count;
    }

    // The behaviours treat an empty route as finished, so clearing it plays the part of arriving.
    void EndRoute() { mDriver->GetRoute().Clear(); }
    bool RoutePending() const { return !mDriver->GetRoute().IsEmpty(); }

    static bool FireOn(const cAiUnit* unit)
    {
        return unit->GetWeapons().IsPrimaryFireEnabled() && unit->GetWeapons().IsSecondaryFireEnabled();
    }

    // Not owned: the unit owns the driver, and mAreas owns the area.
    cRecordingDriver* mDriver = nullptr;
    cRecordingArea* mArea = nullptr;
    // Keeps the areas of earlier units alive while a test makes further ones, since units are
    // handed only a raw pointer.
    std::vector<std::unique_ptr<cRecordingArea>> mAreas;
};
}

TEST_F(RoamingBehaviours, AllRoamingSlotsAreFilledAndOthersStayAsTheyWere)
{
    struct cSlot
    {
        int32_t id;
        tFsmUpdateFunction update;
        tFsmEventFunction event;
    };
    // The expected pairing of update and event handler for each behaviour; the lookups succeed
    // because SetUp has already registered them.
    const cSlot slots[] = {
        {ab_Wandering, &FsmUpdate_Wandering, &FsmEvent_Ignore},
        {ab_PatrolRandom, &FsmUpdate_PatrolRandom, &FsmEvent_PanicOnCloseImpact},
        {ab_Critter, &FsmUpdate_Critter, &FsmEvent_Ignore},
        {ab_CivilPatrolRandom, &FsmUpdate_CivilPatrolRandom, &FsmEvent_CivilPatrolRandom},
        {ab_CivilWorker, &FsmUpdate_CivilWorker, &FsmEvent_CivilWorker},
    };
    for (const cSlot& slot : slots)
    {
        EXPECT_EQ(StateMachine_GetUpdateFunction(slot.id), slot.update) << slot.id;
        EXPECT_EQ(StateMachine_GetEventFunction(slot.id), slot.event) << slot.id;
    }
    EXPECT_EQ(StateMachine_GetUpdateFunction(ab_CircleAround), nullptr) << "the helicopter's own slots stay empty";
}

// Wandering: walk to a random point, stand 8 s, again; a weapon target keeps it standing and
// restarts the stand timer every update.
TEST_F(RoamingBehaviours, WanderingStandsEightSecondsAfterEachWalkAndLongerWhileItsWeaponHasATarget)
{
    struct cCase
    {
        const char* name;
        int targetUpdates;      // the weapon has a target during the first n standing updates
        int standUpdates;       // standing updates until it walks again
    };
    // With half-second updates, 8 s expire after floor(8 / 0.5) + 1 = 17 updates. Every update
    // with a target restarts that count, giving 5 + 17 = 22 and 30 + 17 = 47.
    const cCase cases[] = {
        {"no target: 8 s expire at the 17th update", 0, 17},
        {"a target for 5 updates, then 17 more", 5, 22},
        {"a target for 30 updates", 30, 47},
    };
    for (const cCase& c : cases)
    {
        cAiUnit* unit = Walker(ab_Wandering);
        ASSERT_NE(unit, nullptr);
        cAiUnit* foe = MakeUnit("Player", VisVector_cl(500.0f, 0.0f, 0.0f));
        Update(unit);
        EXPECT_EQ(Queries("PlanRouteToRandomPoint"), 1) << c.name;
        EXPECT_FALSE(unit->GetWeapons().IsPrimaryFireEnabled()) << c.name << ": walks with fire off";
        for (int i = 0; i < 3; ++i)
            Update(unit);
        EXPECT_EQ(unit->GetFsmStep(), 0) << c.name << ": walks while the route is pending";
        EndRoute();
        // The update that notices the empty route only changes the step; standing is counted from
        // the next one.
        Update(unit);
        ASSERT_EQ(unit->GetFsmStep(), 1) << c.name;
        int standing = 0;
        // The cap of 100 lies well above the longest case of 47 and stops the loop if the unit
        // never walks again.
        while (unit->GetFsmStep() == 1 && standing < 100)
        {
            unit->GetWeapons().SetWeaponsTarget(standing < c.targetUpdates ? foe : nullptr);
            const uint32_t stops = mDriver->GetHoldCount();
            Update(unit);
            ++standing;
            EXPECT_GT(mDriver->GetHoldCount(), stops) << c.name << ": stops at every standing update";
            EXPECT_TRUE(FireOn(unit)) << c.name;
        }
        EXPECT_EQ(standing, c.standUpdates) << c.name;
        // Leaving the stand and planning the next walk happen in separate updates, hence one more
        // before the count reaches 2.
        Update(unit);
        EXPECT_EQ(Queries("PlanRouteToRandomPoint"), 2) << c.name << ": walks again";
    }
}

// PatrolRandom: new goal, pause 2 to 5 s at its end, new goal; with a stay distance it keeps
// close to its weapon's target; never stopping it changes goals before arriving.
TEST_F(RoamingBehaviours, PatrolRandomPausesTwoToFiveSecondsBetweenGoals)
{
    cAiUnit* unit = Walker(ab_PatrolRandom);
    ASSERT_NE(unit, nullptr);
    Update(unit);                            // step 0 hands over to the patrol step
    Update(unit);
    EXPECT_EQ(Queries("PlanRouteToRandomPoint"), 1);
    EXPECT_TRUE(FireOn(unit));
    for (int round = 0; round < 12; ++round)
    {
        Update(unit);
        EXPECT_EQ(unit->GetFsmStep(), 1) << "walks while the route is pending";
        EndRoute();
        Update(unit);
        ASSERT_EQ(unit->GetFsmStep(), 2) << round;
        const int pause = UpdatesUntilStepLeaves(unit);
        // r x 3 + 2 seconds expire after floor(d / 0.5) + 1 updates.
        EXPECT_GE(pause, 5) << round;
        EXPECT_LE(pause, 10) << round;
        EXPECT_EQ(unit->GetFsmStep(), 1);
        Update(unit);
        // One goal comes from the entry and one follows each pause, so round 0 expects 2 and round
        // 11 expects 13.
        EXPECT_EQ(Queries("PlanRouteToRandomPoint"), round + 2) << "a new goal after each pause";
    }
}

TEST_F(RoamingBehaviours, PatrolRandomStaysCloseToItsWeaponTargetAndNeverStoppingSkipsThePause)
{
    struct cCase
    {
        const char* name;
        float targetDistance;
        bool newGoalAtOnce;
    };
    // The stay distance is set to 500 and the tolerance is 300, so the limit is 800: a target at
    // 900 forces a new goal and one at 750 does not.
    const cCase cases[] = {{"900 away: beyond 500 + 300", 900.0f, true}, {"750 away: within", 750.0f, false}};
    for (const cCase& c : cases)
    {
        cAiUnit* unit = Walker(ab_PatrolRandom);
        ASSERT_NE(unit, nullptr);
        unit->SetBehaviourParameter("StayCloseToTargetDist", "500");
        Update(unit);
        Update(unit);                        // entry: no target yet, wanders
        ASSERT_EQ(Queries("PlanRouteToRandomPoint"), 1) << c.name;
        cAiUnit* foe = MakeUnit("Player", VisVector_cl(c.targetDistance, 0.0f, 0.0f));
        unit->GetWeapons().SetWeaponsTarget(foe);
        // The first route is still pending here, so a query toward the target shows that the
        // patrol replans before it arrives.
        Update(unit);
        const int toward = Queries("PlanRouteToPoint");
        EXPECT_EQ(toward, c.newGoalAtOnce ? 1 : 0) << c.name;
        if (toward == 1)
        {
            const VisVector_cl goal = mArea->mCalls.back().mGoal;
            // The new goal must lie in a ring of 300 to 500 around the target, not around the
            // unit; the small margin absorbs float rounding.
            const float distance = std::hypot(goal.x - c.targetDistance, goal.y);
            EXPECT_GE(distance, 300.0f - 1e-2f) << c.name;
            EXPECT_LE(distance, 500.0f + 1e-2f) << c.name;
        }
    }

    cAiUnit* restless = Walker(ab_PatrolRandom);
    ASSERT_NE(restless, nullptr);
    restless->SetBehaviourParameter("NeverStop", "1");
    Update(restless);
    Update(restless);
    for (int i = 0; i < 3; ++i)
    {
        EndRoute();
        Update(restless);
        EXPECT_EQ(restless->GetFsmStep(), 1) << "never pauses";
    }
    // One goal from the entry plus one for each of the three ended routes.
    EXPECT_EQ(Queries("PlanRouteToRandomPoint"), 4);
    // A goal closer than 1.5 x the speed limit counts as reached already.
    mDriver->GetRoute().Clear();
    cRoutePoint near;
    // The point lies 1.0 x the speed limit from the origin where the unit was placed, inside the
    // 1.5 x limit. The route is not empty, so a new goal can only come from the distance rule.
    near.mPosition = VisVector_cl(restless->GetDriverSpeed(), 0.0f, 0.0f);
    ASSERT_TRUE(mDriver->GetRoute().AddPoint(near));
    Update(restless);
    EXPECT_EQ(Queries("PlanRouteToRandomPoint"), 5);
}

TEST_F(RoamingBehaviours, APatrolDropsItsPanicWhileACloseImpactFrightensOtherRoamers)
{
    cAiUnit* patrol = Walker(ab_PatrolRandom);
    ASSERT_NE(patrol, nullptr);
    Update(patrol);
    patrol->OnCloseImpact(VisVector_cl(10.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(patrol->IsPanicking()) << "the patrol cleared its restart flag";

    cAiUnit* other = Walker(ab_PatrolRandom, VisVector_cl(100.0f, 0.0f, 0.0f));
    ASSERT_NE(other, nullptr);
    other->OnCloseImpact(VisVector_cl(10.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(other->IsPanicking()) << "before its first update the flag is still set";
    // The first update clears the flag but the earlier panic is not checked until another impact
    // arrives, which is the event that drops it.
    Update(other);
    other->OnCloseImpact(VisVector_cl(10.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(other->IsPanicking()) << "once it runs, the next impact drops the panic";

    cAiUnit* wanderer = Walker(ab_Wandering, VisVector_cl(200.0f, 0.0f, 0.0f));
    ASSERT_NE(wanderer, nullptr);
    wanderer->OnCloseImpact(VisVector_cl(10.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(wanderer->IsPanicking()) << "wandering ignores impacts";
}

// CivilPatrolRandom: at each route end a new point (0.85) or a pause of 3 to 8 s, until the
// walk timer (10 to 15 s, counted at route ends only) expires; then it stands 2 to 5 s.
TEST_F(RoamingBehaviours, CivilPatrolRandomWalksPausesAndStandsWithinItsTimes)
{
    cAiUnit* unit = Walker(ab_CivilPatrolRandom);
    ASSERT_NE(unit, nullptr);
    int pauses = 0;
    int stands = 0;
    int routeEnds = 0;          // since the walk step was last entered
    int newPoints = 0;
    // A stand needs at least 21 route ends since the step was last new. At 0.85 each, 21 new
    // points in a row have a chance of about 3 %, so reaching two stands can take many updates and
    // the limit is generous.
    for (int update = 0; update < 20000 && stands < 2; ++update)
    {
        const int32_t step = unit->GetFsmStep();
        if (step == 2)
        {
            const int pause = UpdatesUntilStepLeaves(unit);
            // Half-second updates turn 3 s into floor(6) + 1 = 7 updates, and a duration just
            // below 8 s into 16.
            EXPECT_GE(pause, 7) << "3 s at least";
            EXPECT_LE(pause, 16) << "8 s at most";
            ++pauses;
            continue;
        }
        if (step == 1)
        {
            const int stand = UpdatesUntilStepLeaves(unit);
            EXPECT_GE(stand, 5) << "2 s at least";
            EXPECT_LE(stand, 10) << "5 s at most";
            EXPECT_FALSE(RoutePending());
            ++stands;
            continue;
        }
        // Must be read before the update. The entry plans a route without a route end before it,
        // so it counts neither as an end nor as a newly picked point.
        const bool entry = unit->IsFsmStepNew();
        if (entry)
            routeEnds = 0;
        else
        {
            EndRoute();
            ++routeEnds;
        }
        const int before = Queries("PlanRouteToRandomPoint");
        Update(unit);
        if (!entry)
            newPoints += Queries("PlanRouteToRandomPoint") - before;
        if (unit->GetFsmStep() == 1)
        {
            // 10 to 15 s of route ends: the walk timer counts nothing else.
            EXPECT_GE(routeEnds, 21);
            EXPECT_LE(routeEnds, 30);
        }
        EXPECT_FALSE(unit->GetWeapons().IsPrimaryFireEnabled());
    }
    EXPECT_EQ(stands, 2);
    ASSERT_GT(pauses, 0);
    // Compares the two outcomes of a route end: 85 new points against 15 pauses would give 0.85.
    // The bounds leave 0.1 on either side for chance.
    const float share = static_cast<float>(newPoints) / static_cast<float>(newPoints + pauses);
    EXPECT_GT(share, 0.75f) << "about 85 % of route ends pick a new point";
    EXPECT_LT(share, 0.95f);
}

TEST_F(RoamingBehaviours, CiviliansRunFromACloseImpactOnceThenCalmDown)
{
    struct cCase
    {
        int behaviour;
        bool panics;
        int workMin;       // updates standing after the flight ends
        int workMax;
    };
    // Both civilians flee, but only the patrol counts as panicking. The work limits are read for
    // the worker alone: 21 to 40 updates correspond to 10 s up to just under 20 s.
    const cCase cases[] = {{ab_CivilWorker, false, 21, 40}, {ab_CivilPatrolRandom, true, 0, 0}};
    for (const cCase& c : cases)
    {
        cAiUnit* unit = Walker(c.behaviour, VisVector_cl(50.0f, 0.0f, 0.0f));
        ASSERT_NE(unit, nullptr);
        Update(unit);
        Update(unit);
        const VisVector_cl impact(20.0f, 0.0f, 0.0f, 1.0f);
        unit->OnCloseImpact(impact);
        EXPECT_TRUE(unit->GetBehaviourOnceFlag()) << c.behaviour;
        EXPECT_EQ(unit->IsPanicking(), c.panics) << c.behaviour;
        ASSERT_EQ(Queries("PlanRouteAwayFrom"), 1) << c.behaviour;
        // For this query the recorded goal is the point to run from, here the impact at x = 20.
        EXPECT_FLOAT_EQ(mArea->mCalls.back().mGoal.x, 20.0f) << "away from the impact";
        EXPECT_TRUE(RoutePending()) << c.behaviour;
        EXPECT_FALSE(mDriver->mStarts.back()) << "the flight drops a pending cover";

        // The once flag set by the first impact is still up, so no second flight is planned over
        // the first.
        unit->OnCloseImpact(impact);
        EXPECT_EQ(Queries("PlanRouteAwayFrom"), 1) << c.behaviour << ": a second impact changes nothing";

        // Without this rule the next regular update could replace the flight with an ordinary
        // walk.
        const int wandersBefore = Queries("PlanRouteToRandomPoint");
        Update(unit);
        EXPECT_EQ(Queries("PlanRouteToRandomPoint"), wandersBefore) << "a frightened civilian keeps its flight";
        EXPECT_FLOAT_EQ(mDriver->GetSpeedMultiplier(), unit->GetAttackSpeedFactor()) << c.behaviour;
        EndRoute();
        if (c.behaviour == ab_CivilWorker)
        {
            // One update after the flight ends both clears the flag and moves the worker to its
            // standing step, so a later impact can frighten it again.
            Update(unit);
            EXPECT_FALSE(unit->GetBehaviourOnceFlag()) << "calm again at the flight's end";
            ASSERT_EQ(unit->GetFsmStep(), 1);
            const int work = UpdatesUntilStepLeaves(unit);
            EXPECT_GE(work, c.workMin);
            EXPECT_LE(work, c.workMax);
            EXPECT_FLOAT_EQ(mDriver->GetSpeedMultiplier(), unit->GetTravelSpeedFactor());
        }
    }
}

TEST_F(RoamingBehaviours, ACivilianWithoutAreaStillStopsAndHearsTheImpact)
{
    cAiUnit* unit = Walker(ab_CivilWorker);
    ASSERT_NE(unit, nullptr);
    // mArea still points to the detached area, so Queries stays usable and a count of 0 shows that
    // the unit no longer asks it for a route.
    unit->SetArea(nullptr, true);
    Update(unit);
    unit->OnCloseImpact(VisVector_cl(20.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(unit->GetBehaviourOnceFlag());
    EXPECT_EQ(Queries("PlanRouteAwayFrom"), 0);
    EXPECT_FALSE(RoutePending());
}

// Critter: roams on timers, flees while it has a target, roams again when it is gone.
TEST_F(RoamingBehaviours, CritterFleesWhileATargetShowsAndRoamsAgainWhenItVanishes)
{
    cAiUnit* critter = Walker(ab_Critter);
    ASSERT_NE(critter, nullptr);
    cAiUnit* foe = MakeUnit("Player", VisVector_cl(300.0f, 0.0f, 0.0f));
    // Roaming: the timer of 5 to 10 s decides when the next point is chosen.
    Update(critter);
    EXPECT_EQ(Queries("PlanRouteToRandomPoint"), 0);
    // Returns how many further updates pass before the first random point, or 0 after 40 without
    // one, which fails the lower bound.
    const int roam = [&]
    {
        for (int n = 1; n <= 40; ++n)
        {
            Update(critter);
            if (Queries("PlanRouteToRandomPoint") == 1)
                return n;
        }
        return 0;
    }();
    // The shortest timer, 5 s, expires at the 11th update; the entry update above already took one
    // of them, which leaves 10.
    EXPECT_GE(roam, 10);
    EXPECT_LE(roam, 21);
    EXPECT_FLOAT_EQ(mDriver->GetSpeedMultiplier(), critter->GetTravelSpeedFactor());

    critter->SetTarget(foe);
    // The first update with a target only switches the step; the flight is planned by the next
    // one.
    Update(critter);
    ASSERT_EQ(critter->GetFsmStep(), 1);
    Update(critter);
    EXPECT_EQ(Queries("PlanRouteAwayFrom"), 1) << "flees on entry";
    EXPECT_FLOAT_EQ(mDriver->GetSpeedMultiplier(), critter->GetAttackSpeedFactor());
    // The flight is planned away from the foe's position at x = 300.
    EXPECT_FLOAT_EQ(mArea->mCalls.back().mGoal.x, 300.0f);
    // While the flight route is pending nothing new is planned; once it ends, a new flight.
    Update(critter);
    EXPECT_EQ(Queries("PlanRouteAwayFrom"), 1);

    // The flight route is still pending at this point, so losing the target is enough to bring the
    // critter back to roaming.
    critter->SetTarget(nullptr);
    Update(critter);
    EXPECT_EQ(critter->GetFsmStep(), 0) << "the target vanished";
    EXPECT_FALSE(critter->GetWeapons().IsPrimaryFireEnabled());
}
