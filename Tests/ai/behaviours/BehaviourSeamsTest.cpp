/*
 * Checks the small queries that behaviours use to reach the rest of the game: the helicopter
 * driver's manoeuvre requests, the path questions put to areas and units, and the ratio of target
 * distance to reach. The tests share only the fixture. Each sets up its own units, changes one
 * input at a time, mostly from a table, and compares the answers.
 */
#include "ai/behaviours/BehaviourWorldFixture.h"

#include "ai/nav/UnitPathQueries.h"
#include "ai/nav/cAiCircleArea.h"
#include "ai/nav/cAiPathAreaNode.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/nav/cSplinePathArea.h"
#include "weapons/cWeapon.h"

#include <gtest/gtest.h>

namespace
{
class BehaviourSeams : public BehaviourWorldFixture
{
};
}

// A manoeuvre asked again with the same argument stays as it is unless forced; another type
// or argument starts anew.
TEST_F(BehaviourSeams, TheHelicopterDriverStartsAManoeuvreOnlyWhenItChangesOrIsForced)
{
    cAiUnit* heli = Walker(ab_None, "cHeliAI");
    ASSERT_NE(heli, nullptr);
    cHeliDriver& driver = *mHeliDriver;
    EXPECT_EQ(driver.GetManeuverType(), cHeliDriver::MANEUVER_PATH_FOLLOWER) << "the path follower flies first";
    struct cCall
    {
        int32_t type;
        int32_t argument;
        bool force;
        // A running total and not a per-call flag, so the order of the calls matters.
        uint32_t starts;   // starts so far
    };
    // The first call starts manoeuvre 2 and its repeat does not. Forcing it, then changing the
    // argument to 1, then changing the type to 8 each add a start, giving 4, and the last repeat
    // adds none.
    const cCall calls[] = {
        {2, 0, false, 1}, {2, 0, false, 1}, {2, 0, true, 2}, {2, 1, false, 3}, {8, 1, false, 4}, {8, 1, false, 4},
    };
    // Setting the behaviour asked for the path flight already.
    uint32_t requests = driver.GetManeuverRequests();
    for (const cCall& call : calls)
    {
        driver.StartManeuver(call.type, call.argument, call.force);
        // A request is counted even when the driver keeps the current manoeuvre, which separates
        // being asked from starting anew.
        ++requests;
        EXPECT_EQ(driver.GetManeuverType(), call.type);
        EXPECT_EQ(driver.GetManeuverArgument(), call.argument);
        EXPECT_EQ(driver.GetManeuverStarts(), call.starts) << call.type << "/" << call.argument;
        EXPECT_EQ(driver.GetManeuverRequests(), requests);
    }
}

// Areas without a path answer as places without ends; path areas keep their loop flag; a
// unit's path direction and loop come from node paths only.
TEST_F(BehaviourSeams, AreasWithoutPathAnswersAnswerAsPlacesWithoutEnds)
{
    cAiUnit* unit = Walker(ab_None);
    ASSERT_NE(unit, nullptr);
    cAiCircleArea circle;
    cAiPathAreaNode node;
    cSplinePathArea spline;
    node.mLoop = 1;
    spline.mLoop = 1;
    struct cCase
    {
        const char* name;
        const cAiArea* area;
        bool loop;
    };
    // None of these areas has been given points, so the far end index is 0 and a unit counts as at
    // the end in both directions. Only the loop answer differs.
    const cCase cases[] = {{"circle", &circle, false}, {"node path", &node, true}, {"spline path", &spline, true}};
    for (const cCase& c : cases)
    {
        EXPECT_EQ(PathArea_IsLoopPath(*c.area), c.loop) << c.name;
        EXPECT_EQ(PathArea_GetFarPathEndIndex(*c.area, VisVector_cl(5.0f, 0.0f, 0.0f)), 0) << c.name;
        EXPECT_TRUE(PathArea_IsAtPathEnd(*c.area, *unit, true)) << c.name;
        EXPECT_TRUE(PathArea_IsAtPathEnd(*c.area, *unit, false)) << c.name;
    }
    // The same node gives both answers: the far end is index 0, so the direction is false, and
    // loop mode 1 makes it a loop until the mode changes to 2.
    unit->SetArea(&node, false);
    EXPECT_TRUE(Unit_IsOnLoopPath(*unit));
    EXPECT_FALSE(Unit_GetPathDirectionFromPosition(*unit)) << "a node path whose far end is its first point";
    node.mLoop = 2;
    EXPECT_FALSE(Unit_IsOnLoopPath(*unit)) << "only loop mode 1 loops";
    unit->SetArea(&spline, false);
    EXPECT_FALSE(Unit_IsOnLoopPath(*unit)) << "only node paths count";
    // True is the answer for an area that is not a node path, and also for a unit without an area,
    // as checked below.
    EXPECT_TRUE(Unit_GetPathDirectionFromPosition(*unit));
    // This also takes the unit off the areas above, which are locals and end with the test.
    unit->SetArea(nullptr, true);
    EXPECT_FALSE(Unit_IsOnLoopPath(*unit));
    EXPECT_TRUE(Unit_GetPathDirectionFromPosition(*unit));
}

// The distance ratio: over the primary weapon's fire range when armed, over both units'
// ranges when not, never over less than 1; 0 without a target.
TEST_F(BehaviourSeams, TheTargetDistanceRatioDividesByTheReachAtLeastOne)
{
    struct cCase
    {
        const char* name;
        const char* settingsKey;
        float range;
        float weaponRange;
        float foeRange;
        float distance;
        float ratio;
    };
    // Armed, only the weapon counts: 250 / 500 = 0.5, whatever the unit ranges of 900. Unarmed,
    // the ranges add up: 500 / (500 + 1500) = 0.25. With no reach the divisor is raised to 1, so a
    // distance of 3 gives 3 and nothing is divided by zero.
    const cCase cases[] = {
        {"armed", "Soldier", 900.0f, 500.0f, 900.0f, 250.0f, 0.5f},
        {"unarmed", "", 500.0f, 0.0f, 1500.0f, 500.0f, 0.25f},
        {"no reach", "", 0.0f, 0.0f, 0.0f, 3.0f, 3.0f},
    };
    for (const cCase& c : cases)
    {
        cAiUnit* unit = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f), c.settingsKey);
        cAiUnit* foe = MakeUnit("Player", VisVector_cl(0.0f, c.distance, 0.0f));
        ASSERT_NE(unit, nullptr);
        ASSERT_NE(foe, nullptr);
        // Guards the table itself: a case with a settings key must really have a primary weapon
        // and one without must not, or the wrong branch would be measured.
        ASSERT_EQ(unit->GetWeapons().GetCurrentPrimaryWeapon() != nullptr, c.settingsKey[0] != '\0') << c.name;
        unit->SetUnitRange(c.range);
        if (cWeapon* weapon = unit->GetWeapons().GetCurrentPrimaryWeapon())
        {
            // The whole aim range is read, changed and written back, so only the far z limit,
            // which acts as the fire range, differs from the weapon's own values.
            cWeaponAimRange aim = weapon->GetAimRange();
            aim.mMax.z = c.weaponRange;
            weapon->SetAimRange(aim);
        }
        foe->SetUnitRange(c.foeRange);
        // The foe already stands there but is not yet the target, so the ratio must be 0 whatever
        // the distance.
        EXPECT_FLOAT_EQ(Unit_GetTargetDistanceRatio(*unit), 0.0f) << c.name;
        unit->SetTarget(foe);
        EXPECT_NEAR(Unit_GetTargetDistanceRatio(*unit), c.ratio, 1e-5f) << c.name;
    }
}
