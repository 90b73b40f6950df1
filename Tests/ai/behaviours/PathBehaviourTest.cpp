#include "ai/behaviours/BehaviourWorldFixture.h"

#include "ai/behaviours/BehaviourLibrary.h"
#include "ai/nav/UnitPathQueries.h"
#include "ai/ground/cTankAI.h"
#include "entities/cStaticBaseEntity.h"
#include "weapons/cWeapon.h"

#include <gtest/gtest.h>

namespace
{
class PathBehaviours : public BehaviourWorldFixture
{
protected:
    // Walks the unit into its walk step: the path order succeeds at once.
    static void StartWalking(cAiUnit* unit, int walkStep = 2)
    {
        Update(unit);
        ASSERT_EQ(unit->GetFsmStep(), walkStep);
    }

    // Script events name the unit by its script id.
    std::string Reached(const cAiUnit* unit) const
    {
        return std::string("PathWalker_TargetReached(") + unit->GetScriptId().AsChar() + "," + mArea->GetObjectKey() + ")";
    }
};
}

TEST_F(PathBehaviours, EveryPathBossAndHelicopterSlotHoldsItsUpdateBesideItsEventFunction)
{
    struct cSlot
    {
        int32_t id;
        tFsmUpdateFunction update;
        tFsmEventFunction event;
    };
    const cSlot slots[] = {
        {ab_PathWalker, &FsmUpdate_PathWalker, &FsmEvent_PanicOnCloseImpact},
        {ab_PathAB_Attacker, &FsmUpdate_PathAB_attacker, &FsmEvent_PathAB_attacker},
        {ab_Sniper, &FsmUpdate_Sniper, &FsmEvent_Sniper},
        {ab_PathAB_StopAtAttack, &FsmUpdate_PathABStopAtAttack, &FsmEvent_PanicOnCloseImpact},
        {ab_PathWalkerDontShoot, &FsmUpdate_PathWalkerDontShoot, &FsmEvent_Ignore},
        {ab_Alarm, &FsmUpdate_Alarm, &FsmEvent_Ignore},
        {ab_FleePath, &FsmUpdate_FleePath, &FsmEvent_Ignore},
        {ab_Heli_Stalker, &FsmUpdate_Heli_Stalker, &FsmEvent_Ignore},
        {ab_Heli_Follower, &FsmUpdate_Heli_Follower, &FsmEvent_Ignore},
        {ab_ShilkaBoss, &FsmUpdate_Shilka_Boss, &FsmEvent_Shilka_Boss},
        {ab_Heli_ObjectTransport, &FsmUpdate_Heli_ObjectTransport, &FsmEvent_Ignore},
        {ab_AnimatedInfantry, &FsmUpdate_AnimatedInfantry, &FsmEvent_Ignore},
        {ab_Heli_ManeuverSelect, &FsmUpdate_ManeuverSelect, &FsmEvent_Ignore},
        {ab_CircleAround, &FsmUpdate_Heli_CircleAround, &FsmEvent_Heli_CircleAround},
        {ab_Heli_Agressive, &FsmUpdate_Heli_Agressive, &FsmEvent_Heli_Agressive},
        {ab_Heli_HindBoss, &FsmUpdate_Hind_Boss, &FsmEvent_Hind_Boss},
        {ab_Heli_TargetsLocker, &FsmUpdate_Heli_TargetsLocker, &FsmEvent_Heli_TargetsLocker},
        {ab_Heli_CircleAttack, &FsmUpdate_Heli_CircleAttack, &FsmEvent_Heli_CircleAttack},
        {ab_CutscenePathWalker, &FsmUpdate_CutscenePathWalker, &FsmEvent_Ignore},
    };
    for (const cSlot& slot : slots)
    {
        EXPECT_EQ(StateMachine_GetUpdateFunction(slot.id), slot.update) << slot.id;
        EXPECT_EQ(StateMachine_GetEventFunction(slot.id), slot.event) << slot.id;
    }
}

// PathWalker: chooses its direction (writing it back), walks, reports the end, then turns at
// once (looping path, never stopping), waits 4.5 s and walks back, or stays for good.
TEST_F(PathBehaviours, PathWalkerReportsItsPathEndThenTurnsWaitsOrStaysAsTheLevelSays)
{
    struct cCase
    {
        const char* name;
        const char* direction;   // "PathWalker_MoveDirection" as the level left it; null: unset
        int farEnd;              // the path end farther from the unit
        bool loop;
        bool neverStop;
        const char* stopAtEnd;   // "PathWalker_StopAtEndPoint"; null: unset
        bool firstForward;       // the direction it walks first
        int waitUpdates;         // updates at the end before it turns; 0: at once, -1: never
        bool turnedForward;      // the direction it walks after turning
    };
    const cCase cases[] = {
        {"far end last: forward, then back after 9 updates", nullptr, 1, false, false, nullptr, true, 9, false},
        {"far end first: backward, then forward", nullptr, 0, false, false, "0", false, 9, true},
        {"told backward", "0", 1, false, false, nullptr, false, 9, true},
        {"told forward, stays at the end", "1", 0, false, false, "1", true, -1, true},
        {"looping path keeps its direction", nullptr, 1, true, false, "1", true, 0, true},
        {"never stopping turns at once", nullptr, 1, false, true, nullptr, true, 0, false},
    };
    for (const cCase& c : cases)
    {
        cAiUnit* unit = Walker(ab_PathWalker);
        ASSERT_NE(unit, nullptr);
        if (c.direction)
            unit->SetBehaviourParameter("PathWalker_MoveDirection", c.direction);
        if (c.stopAtEnd)
            unit->SetBehaviourParameter("PathWalker_StopAtEndPoint", c.stopAtEnd);
        unit->SetNeverStop(c.neverStop);
        mArea->mFarEnd = c.farEnd;
        mArea->mLoop = c.loop;

        StartWalking(unit);
        EXPECT_TRUE(FireOn(unit)) << c.name;
        EXPECT_EQ(std::string(unit->GetBehaviourParameter("PathWalker_MoveDirection").AsChar()),
                  c.firstForward ? "1" : "0")
            << c.name << ": the choice is written back";
        // On the way the path is asked for its end in the walking direction and walked again.
        const size_t starts = mDriver->mStarts.size();
        Update(unit);
        EXPECT_EQ(unit->GetFsmStep(), 2) << c.name;
        ASSERT_FALSE(mArea->mAskedForward.empty()) << c.name;
        EXPECT_EQ(mArea->mAskedForward.back(), c.firstForward) << c.name;
        EXPECT_GT(mDriver->mStarts.size(), starts) << c.name << ": not at the end, it walks on";
        EXPECT_TRUE(TakeEvents().empty()) << c.name;

        mArea->mAtEnd = true;
        Update(unit);
        EXPECT_EQ(TakeEvents(), std::vector<std::string>{Reached(unit)}) << c.name;
        if (c.waitUpdates == 0)
        {
            EXPECT_EQ(unit->GetFsmStep(), 1) << c.name;
        }
        else
        {
            ASSERT_EQ(unit->GetFsmStep(), 3) << c.name;
            const uint32_t stops = mDriver->GetHoldCount();
            const int waited = UpdatesUntilStepLeaves(unit, 40);
            EXPECT_EQ(waited, c.waitUpdates < 0 ? 0 : c.waitUpdates) << c.name;
            EXPECT_GT(mDriver->GetHoldCount(), stops) << c.name << ": it stands at the end";
            if (c.waitUpdates < 0)
                continue;
        }
        mArea->mAtEnd = false;
        Update(unit);                       // the turn
        EXPECT_EQ(unit->GetFsmStep(), 2) << c.name;
        Update(unit);
        EXPECT_EQ(mArea->mAskedForward.back(), c.turnedForward) << c.name;
        EXPECT_EQ(std::string(unit->GetBehaviourParameter("PathWalker_MoveDirection").AsChar()),
                  c.turnedForward ? "1" : "0")
            << c.name;
    }
}

// Without an area no path query runs and the walker keeps its step; a unit in cover without a
// way out does not turn.
TEST_F(PathBehaviours, PathWalkersWithoutAreaKeepTheirStepAndNeverAskAPath)
{
    for (int behaviour : {ab_PathWalker, ab_PathWalkerDontShoot, ab_Sniper, ab_PathAB_StopAtAttack,
                          ab_PathAB_Attacker, ab_FleePath})
    {
        cAiUnit* unit = Walker(behaviour);
        ASSERT_NE(unit, nullptr);
        unit->SetArea(nullptr, true);
        for (int i = 0; i < 5; ++i)
            Update(unit);
        const int32_t expected = behaviour == ab_PathAB_Attacker ? 1 : 0;   // its start step needs no path
        EXPECT_EQ(unit->GetFsmStep(), expected) << behaviour;
        EXPECT_TRUE(mArea->mAskedForward.empty()) << behaviour;
        EXPECT_TRUE(mArea->mCalls.empty()) << behaviour;
        EXPECT_TRUE(TakeEvents().empty()) << behaviour;
    }
}

// The direction of PathWalkerDontShoot, Sniper and PathABStopAtAttack is one byte for every
// unit running the same behaviour: a unit told to walk backward turns the others too.
TEST_F(PathBehaviours, TheSharedDirectionByteTurnsEveryUnitOfTheBehaviour)
{
    for (int behaviour : {ab_PathWalkerDontShoot, ab_Sniper, ab_PathAB_StopAtAttack})
    {
        PathBehaviours_ResetShared();
        cAiUnit* first = Walker(behaviour, "cAiUnit", VisVector_cl(0.0f, 0.0f, 0.0f));
        cScriptedPathArea* firstArea = mArea;
        cAiUnit* second = Walker(behaviour, "cAiUnit", VisVector_cl(300.0f, 0.0f, 0.0f));
        cScriptedPathArea* secondArea = mArea;
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // The second walks the way its path chose (forward).
        Update(second);
        EXPECT_EQ(Queries(secondArea, "PlanRouteAlongPath"), 1) << behaviour;
        EXPECT_EQ(PathBehaviours_DirectionByte(behaviour), 1) << behaviour;
        // The first is told to walk backward: the byte turns for both.
        first->SetBehaviourParameter("PathWalker_MoveDirection", "0");
        Update(first);
        EndRoute(first);
        EndRoute(second);
        EXPECT_EQ(Queries(firstArea, "PlanRouteAlongPath"), 0) << behaviour << ": a told direction walks no auto path";
        EXPECT_EQ(PathBehaviours_DirectionByte(behaviour), 0) << behaviour;
        Update(second);
        ASSERT_FALSE(secondArea->mAskedForward.empty()) << behaviour;
        EXPECT_FALSE(secondArea->mAskedForward.back()) << behaviour << ": the second now asks for the first point";
        // Its path end walks the first in the shared direction too.
        Update(first);
        ASSERT_FALSE(firstArea->mAskedForward.empty()) << behaviour;
        EXPECT_FALSE(firstArea->mAskedForward.back()) << behaviour;
    }
}

// PathWalkerDontShoot never fires; it waits at the end unless told to stay, and turns by the
// path's choice. Sniper keeps its post: no new path order on the way.
TEST_F(PathBehaviours, DontShootNeverFiresAndSniperGivesNoPathOrderBetweenTheEnds)
{
    {
        cAiUnit* unit = Walker(ab_PathWalkerDontShoot);
        ASSERT_NE(unit, nullptr);
        Fsm_FireOn(*unit);
        for (int i = 0; i < 3; ++i)
        {
            Update(unit);
            EXPECT_TRUE(FireOff(unit)) << "step " << unit->GetFsmStep();
        }
        mArea->mAtEnd = true;
        EndRoute(unit);
        Update(unit);
        EXPECT_EQ(unit->GetFsmStep(), 3);
        EXPECT_EQ(TakeEvents(), std::vector<std::string>{Reached(unit)});
        EXPECT_EQ(UpdatesUntilStepLeaves(unit), 9);
        EXPECT_TRUE(FireOff(unit));
        const int autoWalks = Queries(mArea, "PlanRouteAlongPath");
        Update(unit);
        EXPECT_EQ(unit->GetFsmStep(), 2);
        EXPECT_EQ(Queries(mArea, "PlanRouteAlongPath"), autoWalks + 1) << "it turns by the path's choice";
        EXPECT_TRUE(FireOff(unit));
    }
    {
        cAiUnit* unit = Walker(ab_Sniper);
        ASSERT_NE(unit, nullptr);
        StartWalking(unit);
        EXPECT_TRUE(FireOn(unit));
        GiveRoute(unit);
        const size_t starts = mDriver->mStarts.size();
        const size_t asked = mArea->mAskedForward.size();
        Update(unit);
        EXPECT_EQ(mArea->mAskedForward.size(), asked) << "a pending route asks no end";
        EndRoute(unit);
        Update(unit);
        Update(unit);
        EXPECT_EQ(unit->GetFsmStep(), 2);
        EXPECT_EQ(mDriver->mStarts.size(), starts) << "not at the end: still no path order";
        mArea->mAtEnd = true;
        unit->SetNeverStop(true);
        Update(unit);
        EXPECT_EQ(unit->GetFsmStep(), 1) << "never stopping, it turns at once";
        EXPECT_EQ(TakeEvents(), std::vector<std::string>{Reached(unit)});
    }
}

// PathABStopAtAttack stands while a hostile armed tank stands in its 140-degree cone within
// 0.7 of its range, and walks on at once when it is not there.
TEST_F(PathBehaviours, StopAtAttackStandsWhileAHostileTankIsAheadWithinReach)
{
    struct cCase
    {
        const char* name;
        const char* className;
        VisVector_cl position;
        const char* team;
        bool stands;
    };
    const cCase cases[] = {
        {"tank ahead", "cTankAI", VisVector_cl(300.0f, 100.0f, 0.0f), "Player", true},
        {"tank beyond 0.7 of the range", "cTankAI", VisVector_cl(800.0f, 0.0f, 0.0f), "Player", false},
        {"tank behind", "cTankAI", VisVector_cl(-300.0f, 0.0f, 0.0f), "Player", false},
        {"tank of its own side", "cTankAI", VisVector_cl(300.0f, 0.0f, 0.0f), "Enemy", false},
        {"soldier ahead", "cAiUnit", VisVector_cl(300.0f, 0.0f, 0.0f), "Player", false},
    };
    for (const cCase& c : cases)
    {
        cAiUnit* unit = Walker(ab_PathAB_StopAtAttack);
        ASSERT_NE(unit, nullptr);
        unit->SetUnitRange(1000.0f);
        StartWalking(unit, 1);
        EXPECT_TRUE(FireOn(unit)) << c.name;
        cUnitDesc desc;
        desc.className = c.className;
        desc.team = c.team;
        desc.position = c.position;
        desc.settingsKey = "Soldier";
        cAiUnit* other = MakeUnit(desc);
        ASSERT_NE(other, nullptr) << c.name;
        GiveRoute(unit);
        Update(unit);
        EXPECT_FLOAT_EQ(SpeedOf(unit), c.stands ? 0.0f : unit->GetTravelSpeedFactor()) << c.name;
        other->SetActive(false);
        Update(unit);
        EXPECT_FLOAT_EQ(SpeedOf(unit), unit->GetTravelSpeedFactor()) << c.name << ": walks on when it is gone";
        EXPECT_EQ(unit->GetFsmStep(), 1) << c.name;
    }
}

// At its end PathABStopAtAttack reports and stands (speed 0) until a route comes from outside.
TEST_F(PathBehaviours, StopAtAttackStandsAtItsEndUntilARouteComesFromOutside)
{
    cAiUnit* unit = Walker(ab_PathAB_StopAtAttack);
    ASSERT_NE(unit, nullptr);
    StartWalking(unit, 1);
    EndRoute(unit);
    Update(unit);
    EXPECT_EQ(unit->GetFsmStep(), 1) << "route done, not at the end: walks on";
    EXPECT_FLOAT_EQ(SpeedOf(unit), 0.0f);
    mArea->mAtEnd = true;
    Update(unit);
    EXPECT_EQ(unit->GetFsmStep(), 2);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{Reached(unit)});
    for (int i = 0; i < 5; ++i)
        Update(unit);
    EXPECT_EQ(unit->GetFsmStep(), 2);
    GiveRoute(unit);
    Update(unit);
    EXPECT_EQ(unit->GetFsmStep(), 0);
}

namespace
{
class PathAttacker : public PathBehaviours
{
protected:
    // An attacker and a hostile soldier as its target at the distance ratio.
    void SetUpAttack(float ratio)
    {
        mUnit = Walker(ab_PathAB_Attacker);
        ASSERT_NE(mUnit, nullptr);
        mUnit->SetUnitRange(1000.0f);
        cUnitDesc desc;
        desc.team = "Player";
        desc.position = VisVector_cl(ratio * Reach(), 0.0f, 0.0f);
        mFoe = MakeUnit(desc);
        ASSERT_NE(mFoe, nullptr);
        mFoe->SetUnitRange(1000.0f);
        mUnit->SetTarget(mFoe);
        ASSERT_NEAR(Unit_GetTargetDistanceRatio(*mUnit), ratio, 1e-4f);
    }

    // Updates until the attack decides again (it approaches or flees); false when it never did.
    bool NextDecision()
    {
        const int before = Queries(mArea, "PlanRouteToPoint") + Queries(mArea, "PlanRouteAwayFrom");
        for (int i = 0; i < 10; ++i)
        {
            Update(mUnit);
            if (Queries(mArea, "PlanRouteToPoint") + Queries(mArea, "PlanRouteAwayFrom") > before)
                return true;
        }
        return false;
    }

    void MoveFoeTo(float ratio) { mFoe->SetPosition(VisVector_cl(ratio * Reach(), 0.0f, 0.0f)); }

    // An armed unit reaches as far as its weapon fires, an unarmed one the two units' ranges
    // together.
    float Reach() const
    {
        const cWeapon* weapon = mUnit->GetWeapons().GetCurrentPrimaryWeapon();
        return weapon ? weapon->GetAimRange().mMax.z : 2000.0f;
    }

    cAiUnit* mUnit = nullptr;
    cAiUnit* mFoe = nullptr;
};
}

// PathAB_attacker keeps a band of distance: it closes in, standing below 0.6 and ramping its
// speed up to 0.9; below 0.3 it backs off at 1.1 - q until beyond 0.5.
TEST_F(PathAttacker, KeepsItsDistanceBandClosingInAndBackingOff)
{
    SetUpAttack(0.95f);
    Update(mUnit);                               // start step: direction, fire on
    EXPECT_TRUE(FireOn(mUnit));
    EXPECT_EQ(mUnit->GetFsmStep(), 1);
    ASSERT_EQ(UpdatesUntilStepLeaves(mUnit), 4) << "the search timer of 1 s, started on entry, sees the target";
    ASSERT_EQ(mUnit->GetFsmStep(), 2);
    struct cBeat
    {
        float ratio;
        bool approaches;
        float speed;
        int closing;
    };
    const cBeat beats[] = {
        {0.95f, true, 1.0f, 1}, {0.75f, true, 0.5f, 1},  {0.5f, true, 0.0f, 1},  {0.2f, true, 0.0f, 0},
        {0.4f, false, 0.7f, 0}, {0.55f, false, 0.55f, 1}, {0.7f, true, 0.3333333f, 1},
    };
    Update(mUnit);                               // entering the attack approaches at once
    EXPECT_EQ(Queries(mArea, "PlanRouteToPoint"), 1);
    for (const cBeat& beat : beats)
    {
        MoveFoeTo(beat.ratio);
        const int approaches = Queries(mArea, "PlanRouteToPoint");
        ASSERT_TRUE(NextDecision()) << beat.ratio;
        EXPECT_EQ(Queries(mArea, "PlanRouteToPoint") > approaches, beat.approaches) << beat.ratio;
        EXPECT_NEAR(SpeedOf(mUnit), beat.speed, 1e-4f) << beat.ratio;
        EXPECT_EQ(PathBehaviours_ClosingByte(), beat.closing) << beat.ratio;
        EXPECT_EQ(mUnit->GetFsmStep(), 2) << beat.ratio;
    }
    // The target is lost: back to the path.
    mUnit->SetTarget(nullptr);
    EXPECT_GT(UpdatesUntilStepLeaves(mUnit, 10), 0);
    EXPECT_EQ(mUnit->GetFsmStep(), 1);
}

// At its path end PathAB_attacker stays unless "PathWalker_StopAtEndPoint" is exactly "0",
// then turns after 5.5 s. A loaded unit holds the text its editor flag gave ("0" by default),
// which the behaviour keeps.
TEST_F(PathAttacker, TurnsAtThePathEndOnlyWhenToldNotToStop)
{
    struct cCase
    {
        const char* name;
        const char* stopAtEnd;     // null: as loaded
        int waitUpdates;           // 0: stays for good
    };
    const cCase cases[] = {
        {"as loaded: turns after 5.5 s", nullptr, 11},
        {"1: stays", "1", 0},
        {"no: stays", "no", 0},
    };
    for (const cCase& c : cases)
    {
        PathBehaviours_ResetShared();
        cAiUnit* unit = Walker(ab_PathAB_Attacker);
        ASSERT_NE(unit, nullptr);
        if (c.stopAtEnd)
            unit->SetBehaviourParameter("PathWalker_StopAtEndPoint", c.stopAtEnd);
        Update(unit);
        EXPECT_EQ(std::string(unit->GetBehaviourParameter("PathWalker_StopAtEndPoint").AsChar()),
                  c.stopAtEnd ? c.stopAtEnd : "0")
            << c.name;
        EXPECT_EQ(PathBehaviours_DirectionByte(ab_PathAB_Attacker), 1) << c.name << ": no node path walks forward";
        Update(unit);                            // walk order, search timer
        mArea->mAtEnd = true;
        Update(unit);
        EXPECT_EQ(unit->GetFsmStep(), 4) << c.name;
        EXPECT_EQ(TakeEvents(), std::vector<std::string>{Reached(unit)}) << c.name;
        const uint32_t stops = mDriver->GetHoldCount();
        EXPECT_EQ(UpdatesUntilStepLeaves(unit, 30), c.waitUpdates) << c.name;
        EXPECT_GT(mDriver->GetHoldCount(), stops) << c.name;
        if (c.waitUpdates > 0)
        {
            EXPECT_EQ(unit->GetFsmStep(), 1) << c.name;
            EXPECT_EQ(PathBehaviours_DirectionByte(ab_PathAB_Attacker), 0) << c.name;
        }
    }
}

// FleePath leaves its cover, runs its area's path and, at its end, tells the script it fled;
// it stays active.
TEST_F(PathBehaviours, FleePathRunsItsPathThenReportsTheFlightAndStaysActive)
{
    cAiUnit* unit = Walker(ab_FleePath);
    ASSERT_NE(unit, nullptr);
    unit->SetObjectKey("runner");
    unit->SetScriptId("runner");
    Update(unit);
    EXPECT_EQ(unit->GetFsmStep(), 1);
    EXPECT_FLOAT_EQ(SpeedOf(unit), unit->GetAttackSpeedFactor());
    GiveRoute(unit);
    Update(unit);
    EXPECT_EQ(unit->GetFsmStep(), 1) << "waits for the route it runs";
    EndRoute(unit);
    const size_t starts = mDriver->mStarts.size();
    Update(unit);
    EXPECT_EQ(unit->GetFsmStep(), 2);
    EXPECT_GT(mDriver->mStarts.size(), starts) << "the flee path was ordered";
    GiveRoute(unit);
    Update(unit);
    EXPECT_TRUE(TakeEvents().empty());
    EndRoute(unit);
    Update(unit);
    EXPECT_EQ(unit->GetFsmStep(), 3);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"Fleed(runner,runner)"});
    EXPECT_TRUE(unit->IsActive());
    for (int i = 0; i < 3; ++i)
        Update(unit);
    EXPECT_TRUE(TakeEvents().empty()) << "it flees once";
}

// Alarm runs along the path of its alarm area and raises the alarm of its live building; a
// building destroyed on the way makes it a Rambo.
TEST_F(PathBehaviours, AlarmRunsItsAlarmPathAndRaisesTheAlarmOrFightsWhenTheBuildingIsDown)
{
    for (bool buildingStands : {true, false})
    {
        // Each class names its own alarm building.
        cAiUnit* unit = Walker(ab_Alarm, "cAiUnit", VisVector_cl(0.0f, 0.0f, 0.0f), "Enemy",
                               buildingStands ? "AlarmSoldierA" : "AlarmSoldierB");
        ASSERT_NE(unit, nullptr);
        unit->SetObjectKey("runner");
        unit->SetScriptId("runner");
        mAreas.push_back(std::make_unique<cScriptedPathArea>());
        cScriptedPathArea* alarmArea = mAreas.back().get();
        const char* alarmKey = buildingStands ? "alarm_path_a" : "alarm_path_b";
        alarmArea->SetObjectKey(alarmKey);
        unit->SetBehaviourParameter("AlarmArea", alarmKey);
        auto* tower = Create<cStaticBaseEntity>("Destructible_Static", VisVector_cl(500.0f, 0.0f, 0.0f));
        ASSERT_NE(tower, nullptr);
        EXPECT_TRUE(tower->SetVariable("mUnitScriptID", buildingStands ? "tower_a" : "tower_b"));
        tower->OnSceneVariablesApplied();

        Update(unit);
        EXPECT_EQ(unit->GetFsmStep(), 1);
        Update(unit);
        EXPECT_EQ(unit->GetFsmStep(), 2);
        EXPECT_EQ(unit->GetCurrentArea(), alarmArea) << "it runs the alarm area's path";
        GiveRoute(unit);
        if (!buildingStands)
            tower->SetLifeState(cBaseEntity::LIFE_DEAD);
        Update(unit);
        if (!buildingStands)
        {
            EXPECT_EQ(unit->GetStateMachine(), ab_Rambo);
            EXPECT_TRUE(TakeEvents().empty());
            continue;
        }
        EXPECT_EQ(unit->GetFsmStep(), 2) << "on the way";
        EndRoute(unit);
        Update(unit);
        EXPECT_EQ(unit->GetFsmStep(), 3);
        EXPECT_EQ(TakeEvents(), std::vector<std::string>{"Alarm(runner,runner)"});
        EXPECT_EQ(unit->GetStateMachine(), ab_Alarm);
    }
}
