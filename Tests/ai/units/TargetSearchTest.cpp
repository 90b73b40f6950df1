/*
 * Checks how an AI unit finds something to attack, from the pairwise reach test through the
 * registry's random pick to the component that repeats the search over time. The fixture hands one
 * settings block to AiUnitFixture, and a helper places units by team, position and range. Each
 * test builds its own searcher and targets. Tests that tally random picks seed the one global
 * generator first, so their draws repeat from run to run.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "core/cMersenneTwister.h"
#include "weapons/cWeapon.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
constexpr const char* SETTINGS = R"(
Hearing.mRange = 350
Hearing.mRange_HearingMultiplier = 1
)";

// A weapon whose report records say every target was reported a moment ago.
class cReportingWeapon : public cWeapon
{
public:
    explicit cReportingWeapon(cAiUnit* owner) : cWeapon(owner, "Ballistic") {}
    // Ignores both the target and the time window, so one flag answers for every candidate.
    bool WasReportedWithin(const cRefTargetEntity*, float) const override { return mAllReported; }
    bool mAllReported = false;
};

class TargetSearch : public AiUnitFixture
{
protected:
    TargetSearch() : AiUnitFixture(SETTINGS) {}

    // The default range of 100 carries the tests' numbers: against a searcher with range 350 it
    // gives a reach of 450.
    cAiUnit* Unit(const char* team, float x, float y = 0.0f, float z = 0.0f, float range = 100.0f)
    {
        cAiUnit* unit = MakeUnit(team, VisVector_cl(x, y, z), "Hearing");
        unit->SetUnitRange(range);
        return unit;
    }
};
}

TEST_F(TargetSearch, ReachIsTheTargetsRangeHeardPlusTheAttackersInThePlane)
{
    // 350 from the attacker plus 100 from the target is 450. The limit itself is still in reach,
    // and the first target's height of 1000 does not count.
    cAiUnit* attacker = Unit("Enemy", 0.0f, 0.0f, 0.0f, 350.0f);
    EXPECT_TRUE(Unit("Player", 449.0f, 0.0f, 1000.0f)->IsAttackableBy(attacker, -1.0f));
    EXPECT_TRUE(Unit("Player", 0.0f, 450.0f)->IsAttackableBy(attacker, -1.0f));
    EXPECT_FALSE(Unit("Player", 451.0f)->IsAttackableBy(attacker, -1.0f));
    EXPECT_FALSE(Unit("Civil", 10.0f)->IsAttackableBy(attacker, -1.0f)) << "Enemy does not attack Civil";
    EXPECT_FALSE(Unit("Player", 10.0f)->IsAttackableBy(nullptr, -1.0f));

    cAiUnit* shortSighted = Unit("Enemy", 0.0f, 0.0f, 0.0f, 10.0f);
    EXPECT_TRUE(Unit("Player", 49.0f, 0.0f, 0.0f, -1.0f)->IsAttackableBy(shortSighted, -1.0f)) << "raised to 50";
    EXPECT_FALSE(Unit("Player", 51.0f, 0.0f, 0.0f, -1.0f)->IsAttackableBy(shortSighted, -1.0f));
    cAiUnit* asleep = Unit("Player", 5.0f);
    ASSERT_TRUE(asleep->SetVariable("mActive", "FALSE"));
    EXPECT_FALSE(asleep->IsAttackableBy(attacker, -1.0f));
}

TEST_F(TargetSearch, ScoresAreDistancesInSpaceAndPriorityComesFirst)
{
    cAiUnit* searcher = Unit("Enemy", 0.0f, 0.0f, 0.0f, 350.0f);
    cAiUnit* above = Unit("Player", 3.0f, 0.0f, 600.0f);
    // Reach ignores height but the score does not: the root of 3² + 600² is about 600.01, where
    // the distance in the plane would be 3.
    EXPECT_EQ(Registry()->FindTargets(*searcher), above);
    ASSERT_EQ(Registry()->GetCandidateCount(), 1u);
    EXPECT_NEAR(Registry()->GetCandidate(0).mScore, 600.0f, 0.1f);

    cAiUnit* far = Unit("Player", 440.0f, 0.0f, 0.0f);
    searcher->SetTargetPriority(far, 5);
    // Picks are random among the candidates, so one hit would prove little; twenty in a row show
    // that the priority shuts the other unit out.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Registry()->FindTargets(*searcher), far);
}

TEST_F(TargetSearch, SeededPicksFallAmongTheCandidatesWithinReach)
{
    cAiUnit* searcher = Unit("Enemy", 0.0f, 0.0f, 0.0f, 350.0f);
    cAiUnit* candidates[5] = {};
    // Ranges of 2000 put all five inside a reach of 2350, yet the draws land only on the three
    // nearest.
    const float distances[5] = {100.0f, 300.0f, 500.0f, 900.0f, 1200.0f};
    for (int i = 0; i < 5; ++i)
        candidates[i] = Unit("Player", distances[i], 0.0f, 0.0f, 2000.0f);
    cMersenneTwister::Global().Seed(77);
    std::set<cAiUnit*> picked;
    for (int i = 0; i < 200; ++i)
        picked.insert(Registry()->FindTargets(*searcher));
    EXPECT_EQ(picked, (std::set<cAiUnit*>{candidates[0], candidates[1], candidates[2]}));
}

TEST_F(TargetSearch, NoCandidateKeepsTheCurrentTargetAndCivilsAreNeverPicked)
{
    cAiUnit* searcher = Unit("Enemy", 0.0f, 0.0f, 0.0f, 350.0f);
    Unit("Civil", 20.0f);
    // 5000 is far beyond the reach of 450, so there is no candidate and the search hands back the
    // target already set. Once the searcher is inactive it gets null instead, although it still
    // had that target.
    cAiUnit* gone = Unit("Player", 5000.0f);
    searcher->SetTarget(gone);
    EXPECT_EQ(Registry()->FindTargets(*searcher), gone);
    ASSERT_TRUE(searcher->SetVariable("mActive", "FALSE"));
    EXPECT_EQ(Registry()->FindTargets(*searcher), nullptr);
}

TEST_F(TargetSearch, APreferredPlayersUnitIsPickedAtOneInNPlusFifteenPercent)
{
    cAiUnit* searcher = Unit("Enemy", 0.0f, 0.0f, 0.0f, 350.0f);
    Unit("Player", 100.0f);
    cAiUnit* flown = Unit("Player", 200.0f);
    Unit("Player", 300.0f);
    flown->mLocalControllers[0] = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(flown->mLocalControllers[0], nullptr);
    cReportingWeapon weapon(searcher);
    cMersenneTwister::Global().Seed(1234);
    constexpr int DRAWS = 6000;
    int flownPicks = 0;
    for (int i = 0; i < DRAWS; ++i)
        flownPicks += Registry()->FindTargets(*searcher, &weapon) == flown ? 1 : 0;
    // Three candidates give an even third each and the preferred one gains 0.15 on top: about
    // 0.483, or 2900 of the 6000 draws.
    const double expected = 1.0 / 3.0 + 0.15;
    // Binomial standard deviation is 0.0065 at this count; four of them.
    EXPECT_NEAR(static_cast<double>(flownPicks) / DRAWS, expected, 0.026);
    flown->mLocalControllers[0] = nullptr;
}

TEST_F(TargetSearch, AllPassedOverForRecentReportsStillGivesTheBest)
{
    cAiUnit* searcher = Unit("Enemy", 0.0f, 0.0f, 0.0f, 350.0f);
    cAiUnit* nearest = Unit("Player", 100.0f);
    Unit("Player", 200.0f);
    cReportingWeapon weapon(searcher);
    // With every candidate marked as reported, the search falls back to the nearest instead of
    // returning null.
    weapon.mAllReported = true;
    EXPECT_EQ(Registry()->FindTargets(*searcher, &weapon), nearest);
}

TEST_F(TargetSearch, TwoThousandCandidatesFillTheListAndNoMore)
{
    cAiUnit* searcher = Unit("Enemy", 0.0f, 0.0f, 0.0f, 350.0f);
    // A grid of 40 by 50, one unit apart: its far corner is about 63 away, so all 2000 are within
    // reach and only the cap limits the list.
    for (int i = 0; i < 2000; ++i)
        Unit("Player", static_cast<float>(i % 40), static_cast<float>(i / 40));
    EXPECT_NE(Registry()->FindTargets(*searcher), nullptr);
    EXPECT_EQ(Registry()->GetCandidateCount(), cUnitRegistry::MAX_TARGET_CANDIDATES);
}

TEST_F(TargetSearch, TheSelectComponentSearchesWhenDueAndKeepsALiveTarget)
{
    cAiUnit* searcher = Unit("Enemy", 0.0f, 0.0f, 0.0f, 350.0f);
    cAiUnit* first = Unit("Player", 100.0f);
    EXPECT_EQ(searcher->GetTarget(), nullptr) << "the first ask starts the selection";
    cAiUnitTargetSelectComponent* select = searcher->GetTargetSelectComponent();
    ASSERT_NE(select, nullptr);
    select->SelectIfDue(1);
    EXPECT_EQ(searcher->GetTarget(), first);
    EXPECT_EQ(select->GetLastSelectionFrame(), 1u);
    // After the search at frame 1, frame 14 is 13 frames on and too early, while frame 15 is 14 on
    // and due.
    select->SelectIfDue(14);
    EXPECT_EQ(select->GetLastSelectionFrame(), 1u) << "13 frames on, a live target stays";
    select->SelectIfDue(15);
    EXPECT_EQ(select->GetLastSelectionFrame(), 15u);
    Destroy(first);
    // Only one frame after the last search, so the interval alone would not allow this one; the
    // loss of the target does.
    select->SelectIfDue(16);
    EXPECT_EQ(select->GetLastSelectionFrame(), 16u) << "a lost target is searched for at once";
    EXPECT_EQ(searcher->GetTargetEntity(), nullptr);
}

TEST_F(TargetSearch, TheConeSearchWantsAnArmedUnitInFront)
{
    cAiUnit* searcher = Unit("Enemy", 0.0f, 0.0f, 0.0f, 350.0f);
    Unit("Player", 100.0f);
    EXPECT_EQ(Registry()->FindTargetInCone(searcher, 140.0f, nullptr, -1.0f), nullptr) << "unarmed";
    EXPECT_EQ(Registry()->FindTargetInCone(nullptr, 140.0f, nullptr, -1.0f), nullptr);
}
