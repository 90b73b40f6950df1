/*
 * Loads the outpost and checks the ties between units and areas from both sides: the area a unit
 * names, and the list of units the area keeps. Areas are found in the registry by object key and
 * units by name. Some checks run on the loaded state, others after EnterPlay, where switching,
 * alarms and respawning are tried. The alarm test uses its own fixture, whose setting overrides
 * must be in place before the outpost loads.
 */
#include "ai/units/OutpostAiFixture.h"

#include "ai/units/AiUnitsRegistration.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cRoutePointList.h"
#include "ai/units/cUnitRegistry.h"
#include "core/cSettingsOverrides.h"
#include "entities/cComponentManagerBase2.h"

#include "Vision/VAppOptions.h"

#include <cmath>

namespace
{
// The outpost as it loads: every unit ends its load with the area it lives in.
class OutpostAiAreas : public OutpostAiFixture
{
protected:
    static bool Lists(const cAiArea& area, const cAiUnit* unit)
    {
        // Matches are counted instead of stopping at the first, so a unit listed twice fails just
        // like one that is missing.
        int found = 0;
        for (const cEntityHandle& handle : area.GetUnits())
            found += handle.Get() == unit ? 1 : 0;
        return found == 1;
    }
};

// The outpost with its guards watching the warehouse: the guards' class gets the alarm from
// the command line's overrides, laid over the settings as the program lays them.
class OutpostAlarmGuards : public OutpostAiAreas
{
protected:
    // The overrides have to be set before the base set-up, which loads the outpost with them. If
    // parsing fails, the assertion leaves this method and nothing is loaded.
    void SetUp() override
    {
        VAppOptions options;
        VString error;
        const char* argv[] = {"ValdrakeGame", "--setting", "OutpostSoldier.mAlarmSwitch=1", "--setting",
                              "OutpostSoldier.mAlarmBuildings=warehouse"};
        // The count of 5 covers the program name and two pairs of "--setting" with its value.
        ASSERT_TRUE(options.Parse(5, argv, error)) << error.AsChar();
        SettingsOverrides_Set(options.mSettingOverrides);
        OutpostAiAreas::SetUp();
    }

    void TearDown() override
    {
        OutpostAiAreas::TearDown();
        // The overrides outlive the fixture object, so they are emptied here. Otherwise guards in
        // later tests of the same run would load with the alarm switched on.
        SettingsOverrides_Set({});
    }
};

const char* const GUARDS[] = {"guard_1", "guard_2", "guard_3", "guard_4"};
}

TEST_F(OutpostAiAreas, GuardsLiveInTheGuardPostOnItsGround)
{
    auto* post = dynamic_cast<cAiArea*>(mRegistry->FindAreaByObjectKey("GuardPost"));
    ASSERT_NE(post, nullptr);
    for (const char* name : GUARDS)
    {
        cAiUnit* guard = Unit(name);
        ASSERT_NE(guard, nullptr) << name;
        EXPECT_EQ(guard->GetCurrentArea(), post) << name;
        EXPECT_EQ(guard->GetHomeArea(), post) << name;
        EXPECT_TRUE(Lists(*post, guard)) << name;
        const VisVector_cl place = guard->GetPosition();
        EXPECT_FLOAT_EQ(place.z, MyGameManager::GlobalManager().GetGroundHeight(place)) << name << " stands on the ground";
    }
    // Together with the four Lists checks, a size of 4 proves that the post holds the guards and
    // no other unit.
    EXPECT_EQ(post->GetUnits().size(), 4u);
    EnterPlay();
    for (const char* name : GUARDS)
        EXPECT_EQ(Unit(name)->GetCurrentArea(), post) << name << " keeps its area in play";
}

TEST_F(OutpostAiAreas, EveryOtherUnitLivesInTheAreaItIsPlacedUnder)
{
    const struct
    {
        const char* unit;
        const char* area;
        int32_t behaviour;
        bool grounded;   // the helicopter keeps its height above its area
    } cases[] = {{"enemy_tank", "Motorpool", ab_None, true},
                 {"villager_1", "Village", ab_CivilPatrolRandom, true},
                 {"villager_2", "Village", ab_CivilPatrolRandom, true},
                 {"player_heli", "Airfield", ab_None, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.unit);
        cAiUnit* unit = Unit(c.unit);
        ASSERT_NE(unit, nullptr);
        auto* area = dynamic_cast<cAiArea*>(mRegistry->FindAreaByObjectKey(c.area));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(unit->GetCurrentArea(), area);
        EXPECT_EQ(unit->GetHomeArea(), area);
        EXPECT_TRUE(Lists(*area, unit));
        EXPECT_EQ(unit->GetStateMachine(), c.behaviour) << "a placed unit keeps the behaviour it was given";
        const VisVector_cl place = unit->GetPosition();
        if (c.grounded)
            EXPECT_FLOAT_EQ(place.z, MyGameManager::GlobalManager().GetGroundHeight(place));
        else
            EXPECT_GT(place.z, MyGameManager::GlobalManager().GetGroundHeight(place) + 300.0f);
    }
    EnterPlay();
    EXPECT_EQ(Unit("villager_1")->GetCurrentArea(), mRegistry->FindAreaByObjectKey("Village"));
}

TEST_F(OutpostAiAreas, TheGuardPostSwitchesItsGuardsOffAndBackOn)
{
    EnterPlay();
    auto* post = dynamic_cast<cAiArea*>(mRegistry->FindAreaByObjectKey("GuardPost"));
    ASSERT_NE(post, nullptr);
    cAiUnit* resting = Unit("guard_4");
    // This guard is switched off by itself before the post is. The area must therefore remember
    // which units it switched off, since turning on everything in its list would wake this one
    // too.
    resting->SetActive(false);
    post->SetUnitsActive(false);
    for (const char* name : GUARDS)
    {
        EXPECT_FALSE(Unit(name)->IsActive()) << name;
        // Being inactive also means having no think record for the living state, and the record
        // must return with the switch. Checking IsActive alone would miss a guard that is on but
        // never thinks.
        EXPECT_FALSE(Unit(name)->HasThinkRecord(cBaseEntity::LIFE_ALIVE)) << name;
    }
    EXPECT_TRUE(Unit("enemy_tank")->IsActive()) << "outside the post";
    post->SetUnitsActive(true);
    for (const char* name : {"guard_1", "guard_2", "guard_3"})
    {
        EXPECT_TRUE(Unit(name)->IsActive()) << name;
        EXPECT_TRUE(Unit(name)->HasThinkRecord(cBaseEntity::LIFE_ALIVE)) << name;
    }
    EXPECT_FALSE(resting->IsActive()) << "a guard that was off stays off";
    RunFrame();
    EXPECT_EQ(Unit("guard_1")->GetCurrentArea(), post);
}

TEST_F(OutpostAlarmGuards, AnAlarmRunsTowardTheEndOfItsAlarmAreaElseTowardTheOrigin)
{
    EnterPlay();
    auto* post = dynamic_cast<cAiArea*>(mRegistry->FindAreaByObjectKey("GuardPost"));
    auto* corridor = dynamic_cast<cAiArea*>(mRegistry->FindAreaByObjectKey("PatrolCorridor"));
    ASSERT_TRUE(post && corridor);
    VisVector_cl end;
    ASSERT_TRUE(corridor->GetEndPoint(end));
    const VisVector_cl origin(0.0f, 0.0f, 0.0f);
    const struct
    {
        const char* unit;
        const char* alarmArea;   // "" for none
        // The first guard's alarm area has an end point, which becomes the goal. The second names
        // the guard post and the third names nothing, and both fall back to the origin.
        VisVector_cl goal;
    } cases[] = {{"guard_1", "PatrolCorridor", end}, {"guard_2", "GuardPost", origin}, {"guard_3", "", origin}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.unit);
        cAiUnit* guard = Unit(c.unit);
        ASSERT_NE(guard, nullptr);
        if (c.alarmArea[0] != '\0')
            guard->SetBehaviourParameter("AlarmArea", c.alarmArea);
        // A value of 40 is set first so that the 100 read after the alarm must have been written
        // by it.
        guard->SetBehaviourParameter("UnitTravelSpeedPercent", "40");
        // The close impact is the event that CheckAlarm reacts to here, so it has to be set before
        // the call.
        guard->SetCloseImpact(true);
        ASSERT_TRUE(guard->CheckAlarm());
        EXPECT_EQ(guard->GetStateMachine(), 20);
        EXPECT_STREQ(guard->GetBehaviourParameter("UnitTravelSpeedPercent").AsChar(), "100");
        EXPECT_STREQ(guard->GetBehaviourParameter("UnitAttackSpeedPercent").AsChar(), "100");
        // The post's border toward the goal, jittered by at most a fifth of its radius.
        const cRoute& route = guard->GetDriver()->GetRoute();
        ASSERT_GE(route.GetCount(), 1u);
        const VisVector_cl point = route.GetPoint(route.GetCount() - 1)->mPosition;
        const VisVector_cl centre = post->GetPosition();
        const float gx = c.goal.x - centre.x;
        const float gy = c.goal.y - centre.y;
        const float px = point.x - centre.x;
        const float py = point.y - centre.y;
        // The cosine of the angle between the direction to the goal and the direction to the
        // route's last point, both seen from the post's centre. A sideways shift of 0.2 of the
        // radius still gives about 0.98, well above 0.9. If either length were zero the result
        // would be NaN and the check would fail.
        const float cosine = (gx * px + gy * py) / (std::hypot(gx, gy) * std::hypot(px, py));
        EXPECT_GT(cosine, 0.9f) << "toward (" << c.goal.x << ", " << c.goal.y << ")";
    }
}

TEST_F(OutpostAiAreas, AUnitRespawnsInItsHomeAreaStandingStill)
{
    EnterPlay();
    auto* post = dynamic_cast<cAiArea*>(mRegistry->FindAreaByObjectKey("GuardPost"));
    auto* village = dynamic_cast<cAiArea*>(mRegistry->FindAreaByObjectKey("Village"));
    ASSERT_TRUE(post && village);
    cAiUnit* guard = Unit("guard_1");
    ASSERT_NE(guard, nullptr);
    // This changes the current area but leaves the home area as it was. The two now differ, so the
    // checks after Respawn can tell that the unit goes home and does not stay in the village.
    guard->SetArea(village, false);
    ASSERT_EQ(guard->GetCurrentArea(), village);
    guard->Die();
    const VisVector_cl place = post->GetPosition();
    guard->Respawn(place, VisMatrix3x3_cl());
    EXPECT_EQ(guard->GetCurrentArea(), post);
    EXPECT_EQ(guard->GetHomeArea(), post);
    EXPECT_EQ(guard->GetParent(), post) << "attached to its home area again";
    EXPECT_TRUE(guard->GetDriver()->GetRoute().IsEmpty());
}
