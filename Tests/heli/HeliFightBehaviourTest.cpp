#include "ai/behaviours/BehaviourWorldFixture.h"

#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliManeuver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
struct cTurbulence
{
    float mDuration, mMagnitude, mRetarget;
};
std::vector<cTurbulence> gTurbulence;

void RecordTurbulence(cHeliDriver&, float duration, float magnitude, float retarget)
{
    gTurbulence.push_back({duration, magnitude, retarget});
}

// Helicopters with a rifle in a scripted path area; the turbulence they ask for is recorded.
class HeliFightBehaviours : public BehaviourWorldFixture
{
protected:
    void SetUp() override
    {
        BehaviourWorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        gTurbulence.clear();
        mSavedHooks = HeliBehaviours_DisturbanceHooks();
        HeliBehaviours_DisturbanceHooks().mStartTurbulence = &RecordTurbulence;
        HeliBehaviours_ResetLevelShared();
    }

    void TearDown() override
    {
        HeliBehaviours_DisturbanceHooks() = mSavedHooks;
        BehaviourWorldFixture::TearDown();
    }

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

    cAiUnit* Heli(int behaviour) { return Walker(behaviour, "cHeliAI"); }

    // A boss at the share of its hit points.
    static void SetHealth(cAiUnit* unit, float share)
    {
        unit->SetHPBonusPercent(0.0f);
        unit->SetBaseHP(100.0f);
        unit->SetHPBonusPercent(100.0f / share - 100.0f);
    }

    cHeliDisturbanceHooks mSavedHooks;
};
}

// Heli_CircleAround: wanders until it finds a target, circles it beside at its range, runs at
// it with the secondary weapons once the circle timer is out, breaks off and circles again.
TEST_F(HeliFightBehaviours, CircleAroundSearchesCirclesRunsAndBreaksOff)
{
    cAiUnit* heli = Heli(ab_CircleAround);
    ASSERT_NE(mHeliDriver, nullptr);
    Update(heli);
    EXPECT_EQ(heli->GetFsmStep(), 0);
    EXPECT_EQ(FireMode(heli), 0);
    EXPECT_EQ(Queries(mArea, "PlanRouteToRandomPoint"), 1) << "it wanders its area";
    EXPECT_FLOAT_EQ(mHeliDriver->mMinimumFlyingAltitude, 150.0f);

    cAiUnit* foe = Foe(VisVector_cl(300.0f, 0.0f, 0.0f));
    heli->SetTarget(foe);
    Update(heli);
    EXPECT_EQ(heli->GetFsmStep(), 1);
    Update(heli);
    EXPECT_EQ(FireMode(heli), 1) << "circling with the primary weapons";
    EXPECT_TRUE(mHeliDriver->mTurnToTargetWish);
    ASSERT_EQ(Queries(mArea, "PlanRouteToPoint"), 1) << "a point beside the target, planned into the area";
    const VisVector_cl beside = mArea->mCalls.back().mGoal;
    const float range = heli->GetUnitRange();
    const float fromFoe = std::hypot(beside.x - 300.0f, beside.y);
    EXPECT_GE(fromFoe, std::hypot(300.0f, 0.85f * range) - 1.0f);
    EXPECT_LE(fromFoe, std::hypot(600.0f, range) + 1.0f);
    EXPECT_LE(beside.z, 0.0f) << "at or below the target";

    // The circle lasts 6 to 9 s before the run.
    const int circling = UpdatesUntilStepLeaves(heli, 40);
    EXPECT_GE(circling, 12);
    EXPECT_LE(circling, 19);
    ASSERT_EQ(heli->GetFsmStep(), 2);
    EXPECT_GE(Queries(mArea, "PlanRouteToPoint"), 2) << "the place beside it changes every 1 to 2 s";
    Update(heli);
    EXPECT_EQ(FireMode(heli), 0) << "the run holds fire for a second";
    EXPECT_EQ(mArea->mCalls.back().mGoal.x, 300.0f) << "straight at the target";
    // Without a secondary weapon the run is spent as soon as it may fire.
    const int run = UpdatesUntilStepLeaves(heli, 10);
    EXPECT_GE(run, 2);
    EXPECT_LE(run, 3);
    EXPECT_EQ(heli->GetFsmStep(), 3);
    EXPECT_EQ(FireMode(heli), 0);
    const int breakOff = UpdatesUntilStepLeaves(heli, 40);
    EXPECT_GE(breakOff, 1);
    EXPECT_LE(breakOff, 17) << "5 to 8 s at the most";
    EXPECT_EQ(heli->GetFsmStep(), 1);
    Destroy(foe);
}

// In turbulence it circles without firing and never starts a run; a close impact starts the
// turbulence only while none runs.
TEST_F(HeliFightBehaviours, CircleAroundInTurbulenceHoldsFireAndNeverRuns)
{
    cAiUnit* heli = Heli(ab_CircleAround);
    cAiUnit* foe = Foe(VisVector_cl(600.0f, 0.0f, 0.0f));
    heli->SetTarget(foe);
    Update(heli);
    Update(heli);
    ASSERT_EQ(heli->GetFsmStep(), 1);
    heli->OnCloseImpact(VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(gTurbulence.size(), 1u);
    EXPECT_FLOAT_EQ(gTurbulence[0].mDuration, 1.0f) << "no recorded hit";
    EXPECT_FLOAT_EQ(gTurbulence[0].mMagnitude, 0.7f);
    EXPECT_FLOAT_EQ(gTurbulence[0].mRetarget, 0.7f);
    mHeliDriver->mDisturbanceState = 3;
    heli->OnCloseImpact(VisVector_cl(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(gTurbulence.size(), 1u) << "turbulence already runs";
    for (int i = 0; i < 40; ++i)
    {
        Update(heli);
        EXPECT_EQ(heli->GetFsmStep(), 1) << i;
        EXPECT_EQ(FireMode(heli), 0) << i;
    }
    Destroy(foe);
}

// Heli_Agressive: never fires while the rotor runs up; patrols, then flies the aggressive
// attack with the values its parameters give.
TEST_F(HeliFightBehaviours, AgressiveWaitsForItsRotorThenAttacksWithItsParameters)
{
    cAiUnit* heli = Heli(ab_Heli_Agressive);
    auto* helicopter = dynamic_cast<cHeliAI*>(heli);
    ASSERT_NE(helicopter, nullptr);
    heli->SetBehaviourParameter("GoFarDist", "2100");
    heli->SetBehaviourParameter("GoFarRand", "0");
    heli->SetBehaviourParameter("WeaponUsage", "3");
    helicopter->SetRotorSpeed(0.5f);
    heli->SetFireMode(3);
    for (int i = 0; i < 3; ++i)
    {
        Update(heli);
        EXPECT_EQ(FireMode(heli), 0);
        EXPECT_EQ(heli->GetFsmStep(), 0);
    }
    helicopter->SetRotorSpeed(1.0f);
    Update(heli);
    EXPECT_EQ(heli->GetFsmStep(), 1);
    Update(heli);
    EXPECT_EQ(FireMode(heli), 1) << "patrolling";
    EXPECT_EQ(heli->GetFsmStep(), 1) << "no target yet";
    cAiUnit* foe = Foe(VisVector_cl(300.0f, 0.0f, 0.0f));
    heli->SetTarget(foe);
    Update(heli);
    Update(heli);
    ASSERT_EQ(heli->GetFsmStep(), 2);
    EXPECT_EQ(FireMode(heli), 3);
    EXPECT_EQ(mHeliDriver->GetManeuverType(), 3);
    const auto* attack = static_cast<const cManeuverAgressiveAttack*>(mHeliDriver->GetManeuver(3));
    EXPECT_FLOAT_EQ(attack->mGoFarDist, 2100.0f);
    EXPECT_FLOAT_EQ(attack->mWorkingReach, 2100.0f);
    EXPECT_FLOAT_EQ(attack->mTooCloseDist, 400.0f) << "the behaviour's default";
    heli->SetTarget(nullptr);
    Update(heli);
    Update(heli);
    EXPECT_EQ(heli->GetFsmStep(), 1) << "back on patrol without a target";
    EXPECT_EQ(mHeliDriver->GetManeuverType(), 1);
    Destroy(foe);
}

// ab_Heli_CircleAttack: patrols, circle-attacks with its parameters, and returns to its area
// when the circle attack reports its break-off over.
TEST_F(HeliFightBehaviours, CircleAttackCirclesWithItsParametersAndReturnsToItsArea)
{
    cAiUnit* heli = Heli(ab_Heli_CircleAttack);
    heli->SetBehaviourParameter("CircleDist", "900");
    heli->SetBehaviourParameter("CircleDistRandom", "0");
    Update(heli);
    EXPECT_EQ(heli->GetFsmStep(), 1);
    cAiUnit* foe = Foe(VisVector_cl(700.0f, 0.0f, 0.0f));
    heli->SetTarget(foe);
    Update(heli);
    Update(heli);
    ASSERT_EQ(heli->GetFsmStep(), 2);
    EXPECT_EQ(mHeliDriver->GetManeuverType(), 4);
    const auto* circle = static_cast<const cManeuverCircleAttack*>(mHeliDriver->GetManeuver(4));
    EXPECT_FLOAT_EQ(circle->mCircleDistBase, 900.0f);
    EXPECT_FLOAT_EQ(circle->mPrepareTimeMax, 6.0f);
    EXPECT_FLOAT_EQ(circle->mCircleSpeedBase, 300.0f);
    EXPECT_EQ(circle->GetWeaponUsage(), 1);
    EXPECT_TRUE(mHeliDriver->mTurnToTargetWish);

    const struct
    {
        int32_t type, before, after;
        int32_t step;
    } notices[] = {{3, 4, 1, 2}, {4, 3, 4, 2}, {4, 4, 1, 3}};
    for (const auto& n : notices)
    {
        heli->GetActiveStepRow().mNext = 2;
        (void)heli->NotifyBehaviourManeuver(n.type, n.before, n.after);
        EXPECT_EQ(heli->GetActiveStepRow().mNext, n.step) << n.type << " " << n.before;
    }
    Update(heli);
    ASSERT_EQ(heli->GetFsmStep(), 3);
    EXPECT_EQ(mArea->mCalls.back().mQuery, "PlanRouteToRandomPoint") << "outside its area it flies back";
    mArea->mInsideRadius = 1.0e6f;
    Update(heli);
    Update(heli);
    EXPECT_EQ(heli->GetFsmStep(), 2) << "inside again it attacks";
    Destroy(foe);
}

// CutscenePathWalker on a path that does not loop: walks, reports the end, waits 4 s and
// walks back; with PathWalker_StopAtEndPoint "1" it stays at the first end.
TEST_F(HeliFightBehaviours, CutscenePathWalkerWalksBackAndForthOrStays)
{
    for (const bool stay : {false, true})
    {
        cAiUnit* heli = Heli(ab_CutscenePathWalker);
        if (stay)
            heli->SetBehaviourParameter("PathWalker_StopAtEndPoint", "1");
        Update(heli);
        ASSERT_EQ(heli->GetFsmStep(), 2) << stay;
        EXPECT_STREQ(heli->GetBehaviourParameter("PathWalker_MoveDirection").AsChar(), "1");
        EXPECT_TRUE(FireOn(heli));
        TakeEvents();
        mArea->mAtEnd = true;
        EndRoute(heli);
        Update(heli);
        EXPECT_EQ(heli->GetFsmStep(), 3) << stay;
        ASSERT_EQ(TakeEvents().size(), 1u) << "the end is reported once";
        if (stay)
        {
            for (int i = 0; i < 20; ++i)
                Update(heli);
            EXPECT_EQ(heli->GetFsmStep(), 3) << "it stays at its end";
            continue;
        }
        mArea->mAtEnd = false;
        const int wait = UpdatesUntilStepLeaves(heli, 20);
        EXPECT_EQ(wait, 9) << "4 s, counted from the update that started the wait";
        Update(heli);
        EXPECT_EQ(heli->GetFsmStep(), 2);
        EXPECT_STREQ(heli->GetBehaviourParameter("PathWalker_MoveDirection").AsChar(), "0") << "and back";
    }
}

// Hind_Boss: a hit at 60 % changes nothing; at 45 % it enters phase 1 and evades at once for
// 7 s before its gun run; the pause between runs lasts two updates.
TEST_F(HeliFightBehaviours, HindBossEvadesWhenHitBelowHalfThenRunsItsGun)
{
    cAiUnit* boss = Heli(ab_Heli_HindBoss);
    boss->SetArea(nullptr, true);   // no area to fly back to
    Update(boss);
    EXPECT_EQ(boss->GetFsmStep(), 1);
    EXPECT_EQ(mHeliDriver->GetManeuverType(), 5) << "the ground attack";
    EXPECT_STREQ(mHeliDriver->GetManeuver(5)->GetSettingsName().AsChar(), "SOM1_BOSS_GROUNDATTACK");

    SetHealth(boss, 0.6f);
    boss->OnCloseImpact(VisVector_cl(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(HindBoss_GetPhase(), 0);
    EXPECT_FALSE(HindBoss_IsEvadePending());
    EXPECT_EQ(boss->GetActiveStepRow().mNext, 4) << "a hit in the ground attack below 75 % pauses";
    Update(boss);
    ASSERT_EQ(boss->GetFsmStep(), 4);
    EXPECT_EQ(UpdatesUntilStepLeaves(boss, 10), 2) << "the pause is two updates";
    EXPECT_EQ(boss->GetFsmStep(), 6) << "phase 0: the gun run";
    Update(boss);
    EXPECT_STREQ(mHeliDriver->GetManeuver(3)->GetSettingsName().AsChar(), "SOM1_BOSS_AGRESSIVE_GUN");

    SetHealth(boss, 0.45f);
    boss->OnCloseImpact(VisVector_cl(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(HindBoss_GetPhase(), 1);
    EXPECT_TRUE(HindBoss_IsEvadePending());
    boss->OnCloseImpact(VisVector_cl(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(HindBoss_GetPhase(), 1) << "ignored while the evasion is pending";
    int evading = 0;
    Update(boss);
    EXPECT_FALSE(HindBoss_IsEvadePending());
    while (boss->GetFsmStep() == 9 && evading < 40)
    {
        ++evading;
        EXPECT_EQ(mHeliDriver->GetManeuverType(), 1) << evading;
        Update(boss);
    }
    EXPECT_EQ(evading, 14) << "7 s of evasion";
    EXPECT_EQ(boss->GetFsmStep(), 6);
}

// Two bosses share their phase: once the first passed a threshold, the second's hit at the
// same share passes nothing.
TEST_F(HeliFightBehaviours, HindBossesShareTheirPhase)
{
    cAiUnit* first = Heli(ab_Heli_HindBoss);
    Update(first);
    cAiUnit* second = Heli(ab_Heli_HindBoss);
    Update(second);
    SetHealth(first, 0.45f);
    first->OnCloseImpact(VisVector_cl(0.0f, 0.0f, 0.0f));
    Update(first);
    ASSERT_EQ(HindBoss_GetPhase(), 1);
    SetHealth(second, 0.45f);
    second->OnCloseImpact(VisVector_cl(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(HindBoss_GetPhase(), 1);
    EXPECT_FALSE(HindBoss_IsEvadePending()) << "the second boss's threshold counts as passed";
}

// ab_Heli_TargetsLocker: a hunter that starts near its lock target first flies away; the
// lock's primary fire is on only in its last second; once one hunter has attacked, the
// others skip their revenge, until the next level.
TEST_F(HeliFightBehaviours, TargetsLockerFiresInTheLocksLastSecondOnly)
{
    cAiUnit* hunter = Heli(ab_Heli_TargetsLocker);
    Update(hunter);
    ASSERT_EQ(hunter->GetFsmStep(), 1);
    hunter->SetFsmStepAll(3);
    hunter->GetActiveStepRow().mPrevious = 1;
    std::vector<int> fire;
    for (int i = 0; i < 8; ++i)
    {
        Update(hunter);
        fire.push_back(hunter->GetWeapons().IsPrimaryFireEnabled() ? 1 : 0);
    }
    EXPECT_EQ(fire, (std::vector<int>{0, 0, 0, 1, 1, 0, 0, 0}));

    EXPECT_FALSE(TargetsLocker_WasAttacked());
    hunter->OnCloseImpact(VisVector_cl(0.0f, 0.0f, 0.0f));
    Update(hunter);
    EXPECT_EQ(hunter->GetFsmStep(), 4);
    Update(hunter);
    EXPECT_FLOAT_EQ(hunter->GetUnitRange(), 3400.0f) << "the revenge listens far";
    EXPECT_FALSE(TargetsLocker_WasAttacked()) << "a revenge is not the first attack";

    cAiUnit* foe = Foe(VisVector_cl(300.0f, 0.0f, 0.0f));
    cAiUnit* second = Heli(ab_Heli_TargetsLocker);
    second->SetTarget(foe);
    Update(second);
    EXPECT_EQ(second->GetActiveStepRow().mNext, 4);
    EXPECT_TRUE(TargetsLocker_WasAttacked());
    HeliBehaviours_ResetLevelShared();
    EXPECT_FALSE(TargetsLocker_WasAttacked()) << "a level start clears it";
    Destroy(foe);
}
