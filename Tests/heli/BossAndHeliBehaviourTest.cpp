#include "ai/behaviours/BehaviourWorldFixture.h"

#include "ai/heli/cHeliAI.h"
#include "ai/ground/cMachineGunAI.h"
#include "mission/cDropItemToArea.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class BossAndHeliBehaviours : public BehaviourWorldFixture
{
protected:
    static int FireMode(const cAiUnit* unit)
    {
        return (unit->GetWeapons().IsPrimaryFireEnabled() ? 1 : 0) +
               (unit->GetWeapons().IsSecondaryFireEnabled() ? 2 : 0);
    }

    cAiUnit* Foe(const VisVector_cl& position)
    {
        cUnitDesc desc;
        desc.team = "Player";
        desc.position = position;
        return MakeUnit(desc);
    }
};
}

// Shilka_Boss: patrols, attacks for AttackTimeMin..AttackTimeMax (the attack reads its limits
// with the defaults 10 and 14), escapes for EscapeTimeMin..EscapeTimeMax, rockets only after
// 0.75..1.2 times FirstRocketDelay into the escape, and attacks again.
TEST_F(BossAndHeliBehaviours, ShilkaBossAlternatesAttackAndEscapeWithinItsParameterTimes)
{
    struct cCase
    {
        const char* name;
        const char* attackMin;   // null: unset
        const char* attackMax;
        const char* escapeMin;
        const char* escapeMax;
        const char* rocketDelay;
        float attack[2];         // seconds
        float escape[2];
        float rocket;
    };
    const cCase cases[] = {
        {"defaults", nullptr, nullptr, nullptr, nullptr, nullptr, {10.0f, 14.0f}, {6.0f, 9.0f}, 3.0f},
        {"set", "3", "4", "2", "2.5", "1", {3.0f, 4.0f}, {2.0f, 2.5f}, 1.0f},
    };
    // Updates a timer of d seconds runs, counting the update it was started in.
    auto updatesOf = [](float seconds) { return static_cast<int>(std::floor(seconds / 0.5f)) + 1; };
    for (const cCase& c : cases)
    {
        ShilkaBoss_ResetShared();
        cAiUnit* boss = Walker(ab_ShilkaBoss);
        ASSERT_NE(boss, nullptr);
        const struct
        {
            const char* name;
            const char* value;
        } parameters[] = {{"AttackTimeMin", c.attackMin}, {"AttackTimeMax", c.attackMax}, {"EscapeTimeMin", c.escapeMin},
                          {"EscapeTimeMax", c.escapeMax}, {"FirstRocketDelay", c.rocketDelay}};
        for (const auto& parameter : parameters)
            if (parameter.value)
                boss->SetBehaviourParameter(parameter.name, parameter.value);
        const float range = boss->GetUnitRange();

        Update(boss);
        EXPECT_EQ(boss->GetFsmStep(), 1) << c.name;
        EXPECT_EQ(FireMode(boss), 0) << c.name;
        EXPECT_EQ(Queries(mArea, "PlanRouteToRandomPoint"), 1) << c.name << ": it wanders off";
        // Patrolling without a target: it stays on patrol.
        for (int i = 0; i < 10; ++i)
            Update(boss);
        EXPECT_EQ(boss->GetFsmStep(), 1) << c.name;
        EXPECT_FLOAT_EQ(boss->GetUnitRange(), range) << c.name;
        cAiUnit* foe = Foe(VisVector_cl(400.0f, 0.0f, 0.0f));
        ASSERT_NE(foe, nullptr);
        boss->SetTarget(foe);
        const int patrol = UpdatesUntilStepLeaves(boss, 10);
        EXPECT_GE(patrol, 1) << c.name;
        EXPECT_LE(patrol, 4) << c.name;
        ASSERT_EQ(boss->GetFsmStep(), 2) << c.name;

        for (int round = 0; round < 3; ++round)
        {
            int attack = 0;
            while (boss->GetFsmStep() == 2 && attack < 100)
            {
                Update(boss);
                ++attack;
                EXPECT_EQ(FireMode(boss), 1) << c.name << ": primary weapons only";
            }
            EXPECT_FLOAT_EQ(boss->GetUnitRange(), 999999.0f) << c.name << ": an attack raises its range for good";
            EXPECT_GE(attack, updatesOf(c.attack[0])) << c.name;
            EXPECT_LE(attack, updatesOf(c.attack[1])) << c.name;
            ASSERT_EQ(boss->GetFsmStep(), 3) << c.name;

            int escape = 0;
            int firstRocketUpdate = -1;
            while (boss->GetFsmStep() == 3 && escape < 100)
            {
                Update(boss);
                if (escape == 0)
                {
                    EXPECT_EQ(boss->GetTargetEntity(), nullptr) << c.name << ": the escape forgets the target";
                    const float rocket = ShilkaBoss_GetRocketTime();
                    EXPECT_GE(rocket, 0.75f * c.rocket - 1e-4f) << c.name;
                    EXPECT_LT(rocket, 1.2f * c.rocket + 1e-4f) << c.name;
                }
                if (FireMode(boss) == 2 && firstRocketUpdate < 0)
                    firstRocketUpdate = escape;
                if (firstRocketUpdate < 0 && boss->GetFsmStep() == 3)
                {
                    EXPECT_EQ(FireMode(boss), 0) << c.name;
                }
                ++escape;
            }
            EXPECT_GE(escape, updatesOf(c.escape[0])) << c.name;
            EXPECT_LE(escape, updatesOf(c.escape[1])) << c.name;
            // Rockets from the first update whose time in the step reaches the rocket time.
            ASSERT_GE(firstRocketUpdate, 0) << c.name;
            EXPECT_EQ(firstRocketUpdate, static_cast<int>(std::ceil(ShilkaBoss_GetRocketTime() / 0.5f))) << c.name;
            ASSERT_EQ(boss->GetFsmStep(), 2) << c.name << ": attacks again";
            boss->SetTarget(foe);
        }
    }
}

// A close impact while it patrols sends the boss straight into its attack.
TEST_F(BossAndHeliBehaviours, ShilkaBossAttacksAtOnceAfterACloseImpact)
{
    cAiUnit* boss = Walker(ab_ShilkaBoss);
    ASSERT_NE(boss, nullptr);
    Update(boss);
    Update(boss);
    ASSERT_EQ(boss->GetFsmStep(), 1);
    boss->OnCloseImpact(VisVector_cl(10.0f, 0.0f, 0.0f));
    Update(boss);
    EXPECT_EQ(boss->GetFsmStep(), 2);
    EXPECT_FLOAT_EQ(boss->GetUnitRange(), 999999.0f);
}

// AnimatedInfantry hands a soldier over once and idles; any other unit just idles.
TEST_F(BossAndHeliBehaviours, AnimatedInfantrySwitchesASoldierOnceThenIdles)
{
    for (const char* className : {"cMachineGunAI", "cAiUnit"})
    {
        cAiUnit* unit = Walker(ab_AnimatedInfantry, className);
        ASSERT_NE(unit, nullptr);
        for (int i = 0; i < 6; ++i)
            Update(unit);
        EXPECT_EQ(unit->GetFsmStep(), 1) << className;
        if (auto* soldier = dynamic_cast<cMachineGunAI*>(unit))
        {
            EXPECT_TRUE(soldier->IsAnimationControlled()) << "handed to the animated-infantry record";
        }
        EXPECT_TRUE(mArea->mCalls.empty()) << className;
    }
}

// Heli_Follower flies the follow manoeuvre and ManeuverSelect the one its parameter names;
// asking for the current one again starts nothing. On ground units both do nothing.
TEST_F(BossAndHeliBehaviours, FollowerAndManeuverSelectFlyTheirManoeuvreOnlyOnHelicopters)
{
    struct cCase
    {
        const char* name;
        int behaviour;
        const char* className;
        const char* maneuverIndex;   // null: unset
        int32_t type;                // the current manoeuvre afterwards
        int fireMode;                // after the updates; -1: as it was
        uint32_t starts = 1;         // manoeuvres started
    };
    const cCase cases[] = {
        {"follower", ab_Heli_Follower, "cHeliAI", nullptr, cHeliDriver::MANEUVER_FOLLOW, 1},
        // No manoeuvre has type 0: the path follower flies on.
        {"select unset: 0", ab_Heli_ManeuverSelect, "cHeliAI", nullptr, cHeliDriver::MANEUVER_PATH_FOLLOWER, -1, 0},
        // The ground attack starts with its fire mode off.
        {"select 5", ab_Heli_ManeuverSelect, "cHeliAI", "5", 5, 0},
        {"follower on foot", ab_Heli_Follower, "cAiUnit", nullptr, cHeliDriver::NO_MANEUVER, -1},
        {"select on foot", ab_Heli_ManeuverSelect, "cAiUnit", "5", cHeliDriver::NO_MANEUVER, -1},
    };
    for (const cCase& c : cases)
    {
        mHeliDriver = nullptr;
        cAiUnit* unit = Walker(c.behaviour, c.className);
        ASSERT_NE(unit, nullptr);
        // Setting the behaviour asked for the path flight already.
        const uint32_t requestsBefore = mHeliDriver ? mHeliDriver->GetManeuverRequests() : 0u;
        if (c.maneuverIndex)
            unit->SetBehaviourParameter("ManeuverIndex", c.maneuverIndex);
        unit->SetFireMode(3);
        for (int i = 0; i < 3; ++i)
            Update(unit);
        EXPECT_EQ(FireMode(unit), c.fireMode < 0 ? 3 : c.fireMode) << c.name;
        if (!mHeliDriver)
        {
            EXPECT_EQ(c.type, cHeliDriver::NO_MANEUVER) << c.name;
            continue;
        }
        EXPECT_EQ(mHeliDriver->GetManeuverType(), c.type) << c.name;
        EXPECT_EQ(mHeliDriver->GetManeuverArgument(), 0) << c.name;
        EXPECT_EQ(mHeliDriver->GetManeuverRequests(), requestsBefore + 3u) << c.name;
        EXPECT_EQ(mHeliDriver->GetManeuverStarts(), c.starts) << c.name << ": the current one is not started again";
    }
    // A new index is a new manoeuvre.
    cAiUnit* selector = Walker(ab_Heli_ManeuverSelect, "cHeliAI");
    ASSERT_NE(selector, nullptr);
    selector->SetBehaviourParameter("ManeuverIndex", "4");
    Update(selector);
    selector->SetBehaviourParameter("ManeuverIndex", "7");
    Update(selector);
    EXPECT_EQ(mHeliDriver->GetManeuverType(), 7);
    EXPECT_EQ(mHeliDriver->GetManeuverStarts(), 2u);
}

// Heli_Stalker roams until a target shows, then repositions beside it every 2 to 4 s, 400 to
// 800 from it toward or beyond the helicopter and 200 to 400 aside; without a target it roams
// again.
TEST_F(BossAndHeliBehaviours, HeliStalkerRepositionsBesideItsTargetEveryTwoToFourSeconds)
{
    cAiUnit* heli = Walker(ab_Heli_Stalker, "cHeliAI", VisVector_cl(0.0f, 0.0f, 100.0f));
    ASSERT_NE(heli, nullptr);
    mArea->mPointCount = 0;              // a route that is done at once: it roams on every update
    Update(heli);
    Update(heli);
    EXPECT_EQ(heli->GetFsmStep(), 0);
    EXPECT_EQ(Queries(mArea, "PlanRouteToRandomPoint"), 2);

    const VisVector_cl target(2000.0f, 0.0f, 0.0f);
    cAiUnit* foe = Foe(target);
    ASSERT_NE(foe, nullptr);
    heli->SetTarget(foe);
    Update(heli);
    EXPECT_EQ(heli->GetFsmStep(), 1);
    EXPECT_TRUE(heli->GetWeapons().IsPrimaryFireEnabled());
    int lastMove = 0;
    int moves = 0;
    bool nearSide = false;
    bool farSide = false;
    for (int update = 1; update <= 80; ++update)
    {
        const int before = Queries(mArea, "PlanRouteToPoint");
        Update(heli);
        if (Queries(mArea, "PlanRouteToPoint") == before)
            continue;
        if (moves > 0)
        {
            EXPECT_GE(update - lastMove, 5) << moves;
            EXPECT_LE(update - lastMove, 8) << moves;
        }
        else
        {
            EXPECT_EQ(update, 1) << "the first move on entry";
        }
        lastMove = update;
        ++moves;
        // The goal beside the target, as the area was asked for it.
        const VisVector_cl goal = mArea->mCalls.back().mGoal;
        const float along = goal.x - target.x;          // toward the helicopter is negative x
        const float aside = std::fabs(goal.y - target.y);
        EXPECT_GE(std::fabs(along), 400.0f - 1e-2f) << moves;
        EXPECT_LE(std::fabs(along), 800.0f + 1e-2f) << moves;
        EXPECT_GE(aside, 200.0f - 1e-2f) << moves;
        EXPECT_LE(aside, 400.0f + 1e-2f) << moves;
        nearSide = nearSide || along < 0.0f;
        farSide = farSide || along > 0.0f;
    }
    EXPECT_GE(moves, 10);
    EXPECT_TRUE(nearSide);
    EXPECT_TRUE(farSide);
}

// A target that vanished between two updates: no move beside it, back to roaming, primary off.
TEST_F(BossAndHeliBehaviours, HeliStalkerLosingItsTargetMakesNoMoveAndRoamsAgain)
{
    cAiUnit* heli = Walker(ab_Heli_Stalker, "cHeliAI", VisVector_cl(0.0f, 0.0f, 100.0f));
    ASSERT_NE(heli, nullptr);
    cAiUnit* foe = Foe(VisVector_cl(2000.0f, 0.0f, 0.0f));
    ASSERT_NE(foe, nullptr);
    heli->SetTarget(foe);
    Update(heli);
    Update(heli);
    ASSERT_EQ(heli->GetFsmStep(), 1);
    const int moves = Queries(mArea, "PlanRouteToPoint");
    EXPECT_EQ(moves, 1);
    // Until the stalk timer runs out, then the target is gone.
    for (int i = 0; i < 3; ++i)
        Update(heli);
    Destroy(foe);
    for (int i = 0; i < 6; ++i)
        Update(heli);
    EXPECT_EQ(Queries(mArea, "PlanRouteToPoint"), moves) << "no move beside a vanished target";
    EXPECT_EQ(heli->GetFsmStep(), 0);
    EXPECT_FALSE(heli->GetWeapons().IsPrimaryFireEnabled());
}

// Heli_ObjectTransport: lists itself, flies to winch up what it is sent for, and drops its
// load into the drop area with the drop's parameters.
TEST_F(BossAndHeliBehaviours, ObjectTransportWinchesUpAndDropsItsLoad)
{
    const int listed = Registry()->GetHelicopterCount();
    auto* heli = dynamic_cast<cHeliAI*>(Walker(ab_Heli_ObjectTransport, "cHeliAI"));
    ASSERT_NE(heli, nullptr);
    // Setting the behaviour asked for the path flight already.
    const uint32_t requestsBefore = mHeliDriver->GetManeuverRequests();
    Update(heli);
    Update(heli);
    EXPECT_EQ(heli->GetFsmStep(), 0) << "nothing to carry";
    EXPECT_EQ(Registry()->GetHelicopterCount(), listed + 1) << "listed once";

    cAiUnit* crate = Foe(VisVector_cl(300.0f, 0.0f, 0.0f));
    ASSERT_NE(crate, nullptr);
    heli->SetWinchUpTarget(crate);
    Update(heli);
    EXPECT_EQ(heli->GetFsmStep(), 1);
    Update(heli);
    Update(heli);
    EXPECT_EQ(mHeliDriver->GetManeuverType(), cHeliDriver::MANEUVER_WINCH_UP);
    EXPECT_EQ(mHeliDriver->GetManeuverRequests(), requestsBefore + 1u) << "asked on entry only";
    EXPECT_EQ(heli->GetFsmStep(), 1);

    heli->SetWinchedEntity(crate);
    Update(heli);
    EXPECT_EQ(heli->GetFsmStep(), 0);
    Update(heli);
    EXPECT_EQ(heli->GetFsmStep(), 0) << "a load without a drop area stays on the winch";
    EXPECT_EQ(cDropItemToArea::Find(*crate), nullptr);

    mAreas.push_back(std::make_unique<cScriptedPathArea>());
    heli->SetDropTarget(mAreas.back().get());
    Update(heli);
    EXPECT_EQ(heli->GetFsmStep(), 2);
    Update(heli);
    Update(heli);
    const cDropItemToArea* drop = cDropItemToArea::Find(*crate);
    ASSERT_NE(drop, nullptr) << "the load is handed to the drop component";
    EXPECT_EQ(drop->mArea.Get(), mAreas.back().get());
    EXPECT_FLOAT_EQ(drop->mMaxLocalVelocity, 50.0f);
    EXPECT_FLOAT_EQ(drop->mMaxHeight, 40.0f);
    EXPECT_FLOAT_EQ(drop->mHoldTime, 0.25f);
    EXPECT_FLOAT_EQ(drop->mForceMinDistance, 1.0f);
    EXPECT_FLOAT_EQ(drop->mForceMaxDistance, 100.0f);
    EXPECT_FLOAT_EQ(drop->mForceStrength, 500.0f);
    EXPECT_EQ(mHeliDriver->GetManeuverType(), cHeliDriver::MANEUVER_DROP_WINCH);
    EXPECT_EQ(heli->GetFsmStep(), 2);

    heli->SetWinchedEntity(nullptr);
    Update(heli);
    EXPECT_EQ(heli->GetFsmStep(), 0);
    EXPECT_EQ(Registry()->GetHelicopterCount(), listed + 1);

    // A ground unit does nothing of this.
    cAiUnit* truck = Walker(ab_Heli_ObjectTransport, "cAiUnit");
    ASSERT_NE(truck, nullptr);
    Update(truck);
    EXPECT_EQ(Registry()->GetHelicopterCount(), listed + 1);
}
