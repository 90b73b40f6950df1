/*
 * Puts units through areas: set directly, by key, by placement in the scene or by a waiting
 * record, then carried on another unit and saved. The tests call the unit, then read the driver's
 * counters and route and the unit's two links, scene parent and attach parent, to see whether the
 * change went through. Stop counts are compared with a baseline taken before the call. Separate
 * tests need no fixture and format a plain status record into text.
 */
#include "nav/UnitMovesSupport.h"

#include "ai/nav/cAiCircleArea.h"
#include "ai/nav/cAutoAreaChange.h"
#include "ai/units/cUnitStatusLine.h"
#include "entities/cComponentManagerBase2.h"
#include "entities/cStaticBaseEntity.h"
#include "entities/tComponentManager2.h"

#include "Vision/VArchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Two guard classes watching the same buildings, one with its alarm switched on.
constexpr const char* SETTINGS = R"(
QuietGuard.mAlarmBuildings = "no_such_building;alarm_tower"
AlarmGuard.mAlarmSwitch = 1
AlarmGuard.mAlarmBuildings = "no_such_building;alarm_tower"
)";

// Each building list in the settings opens with a name that no entity in these tests carries, so a
// live building is found only by going past a miss to the name after the semicolon.
class UnitAreas : public UnitMovesFixture
{
protected:
    UnitAreas() : UnitMovesFixture(SETTINGS) {}

    // A unit as the level loader makes it, with a behaviour and, when given, placed under
    // a parent in the scene.
    cAiUnit* Placed(const char* team, const char* behaviour, VisObject3D_cl* parent = nullptr,
                    const VisVector_cl& position = VisVector_cl(50.0f, 60.0f, 70.0f))
    {
        cAiUnit* unit = Create<cAiUnit>("cAiUnit", position);
        if (!unit)
            return nullptr;
        EXPECT_TRUE(unit->SetVariable("mTeam", team));
        EXPECT_TRUE(unit->SetVariable("mStateMachine", behaviour));
        if (parent)
        {
            EXPECT_TRUE(unit->AttachToParent(parent));
        }
        // Team, behaviour and parent must be in place before these two callbacks, since the unit
        // settles its area and its starting behaviour from them. A parent attached afterwards
        // would leave the unit treated as one placed without an area.
        unit->OnSceneVariablesApplied();
        unit->OnDeserializationCallback();
        return unit;
    }

    // Compares what each handle resolves to, so callers pass a live unit: a null would match a
    // handle that resolves to nothing.
    static bool Lists(const cAiArea& area, const cAiUnit* unit)
    {
        for (const cEntityHandle& handle : area.GetUnits())
            if (handle.Get() == unit)
                return true;
        return false;
    }
};

std::string Status(const cUnitStatus& status, size_t size = 512)
{
    // Filled with 'x' so that the terminator strlen finds must have been written by
    // UnitStatus_Format. The length returned has to be that of the text after cutting: a size of 6
    // gives "Rambo" and 5.
    std::vector<char> buffer(size, 'x');
    const size_t length = UnitStatus_Format(buffer.data(), buffer.size(), status);
    EXPECT_EQ(length, std::strlen(buffer.data()));
    return buffer.data();
}
}

TEST_F(UnitAreas, SetAreaWithTheSameAreaDoesNothingUnlessForcedThenTheDriverPlansAfresh)
{
    cAiUnit* unit = MovingUnit(VisVector_cl(5.0f, 6.0f, 7.0f));
    cRecordingArea* area = NewArea();
    unit->SetArea(area, false);
    EXPECT_EQ(unit->GetCurrentArea(), area);
    EXPECT_EQ(unit->GetParent(), area) << "the unit hangs under its area";
    // Taken after the first assignment, which may itself stop the driver. The route point and the
    // countdown of 9 set next are there to be lost: a reset empties the one and zeroes the other.
    const uint32_t resets = mDriver->GetStopCount();
    (void)mDriver->GetRoute().AddPoint(MarkedPoint(1.0f, 7));
    mDriver->SetReplanCountdown(9);
    mDriver->mStarts.clear();

    unit->SetArea(area, false);
    EXPECT_EQ(mDriver->GetStopCount(), resets);
    EXPECT_EQ(mDriver->mForgets, 1);
    EXPECT_EQ(mDriver->GetRoute().GetCount(), 1u);
    EXPECT_EQ(mDriver->GetReplanCountdown(), 9);

    unit->SetArea(area, true);
    EXPECT_EQ(mDriver->GetStopCount(), resets + 1);
    EXPECT_EQ(mDriver->mForgets, 2);
    EXPECT_EQ(mDriver->GetRoute().GetCount(), 0u);
    EXPECT_EQ(mDriver->mStarts, std::vector<bool>{true}) << "restarted on the emptied route";
    EXPECT_EQ(mDriver->GetReplanCountdown(), 0);
    // With its route gone, the driver's goal falls back to the unit's own place, (5, 6).
    EXPECT_EQ(mDriver->GetGoalPosition().x, 5.0f);
    EXPECT_EQ(mDriver->GetGoalPosition().y, 6.0f);

    cRecordingArea* other = NewArea(VisVector_cl(100.0f, 0.0f, 0.0f));
    unit->SetArea(other, false);
    EXPECT_EQ(unit->GetParent(), other);
    EXPECT_EQ(area->GetChildCount(), 0);
    unit->SetArea(nullptr, false);
    EXPECT_EQ(unit->GetCurrentArea(), nullptr);
    EXPECT_EQ(unit->GetParent(), nullptr);
    EXPECT_EQ(unit->GetPosition().x, 5.0f) << "the unit stays where it stands";
}

TEST_F(UnitAreas, AnAreaByNameIsTheRegisteredAreaOfThatKeyAndNullOrAnUnknownNameLeavesIt)
{
    cAiUnit* unit = MovingUnit(VisVector_cl(5.0f, 6.0f, 7.0f));
    auto* yard = dynamic_cast<cAiArea*>(Create<cRefTargetEntity>("Area_Circle", VisVector_cl(0.0f, 0.0f, 0.0f)));
    ASSERT_NE(yard, nullptr);
    yard->SetObjectKey("Yard");
    // The rows run in order and each starts from the area the row before left. "NULL", a null
    // pointer and an unknown name all end with no area. The last row shows that keys are
    // case-sensitive: "yard" finds nothing, and as the unit already has no area and nothing is
    // forced, the stop count stays put.
    const struct
    {
        const char* name;
        bool force;
        const cAiArea* area;
    } cases[] = {{"Yard", false, yard}, {"NULL", false, nullptr}, {"Yard", true, yard},
                 {"Nowhere", false, nullptr}, {"Yard", false, yard}, {nullptr, true, nullptr},
                 {"yard", false, nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        const uint32_t resets = mDriver->GetStopCount();
        // Worked out before the call, which overwrites the current area.
        const bool changes = unit->GetCurrentArea() != c.area;
        unit->SetAreaByName(c.name, c.force);
        EXPECT_EQ(unit->GetCurrentArea(), c.area);
        EXPECT_EQ(unit->GetParent(), c.area);
        EXPECT_EQ(mDriver->GetStopCount(), resets + ((changes || c.force) ? 1u : 0u));
    }
}

TEST_F(UnitAreas, AnAreaCarriedByAUnitMakesItsUnitsRideThatCarrier)
{
    cAiUnit* truck = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiUnit* unit = MovingUnit(VisVector_cl(10.0f, 0.0f, 0.0f));
    cRecordingArea* ground = NewArea();
    cRecordingArea* carried = NewArea();
    // The linked entity makes this area a carried one. Its units then hang on the truck by the
    // attach link and not under the area by the scene link, and going back to plain ground has to
    // undo the first and restore the second.
    carried->SetLinkedEntity(truck);
    unit->SetArea(ground, false);
    unit->SetArea(carried, false);
    EXPECT_EQ(unit->GetAttachParent(), truck);
    EXPECT_EQ(unit->GetParent(), nullptr) << "riding replaces the scene link to the old area";
    unit->SetArea(ground, false);
    EXPECT_EQ(unit->GetAttachParent(), nullptr);
    EXPECT_EQ(unit->GetParent(), ground);
    // An area placed under a unit is carried by it as well.
    cRecordingArea* deck = NewArea();
    ASSERT_TRUE(deck->AttachToParent(truck));
    unit->SetArea(deck, false);
    EXPECT_EQ(unit->GetCurrentArea(), deck);
    EXPECT_EQ(unit->GetAttachParent(), truck);
    unit->SetArea(ground, false);
    EXPECT_EQ(unit->GetAttachParent(), nullptr);
    EXPECT_EQ(unit->GetParent(), ground);
}

TEST_F(UnitAreas, AUnitPlacedUnderAnAreaTakesItAndStandsAtItsHeight)
{
    // The unit is placed at height 70, so the 40 expected below can come only from the area, while
    // x stays 50. Terrain following is off so that the ground does not decide the height instead.
    cRecordingArea* area = NewArea(VisVector_cl(0.0f, 0.0f, 40.0f));
    area->mFollowTerrain = 0;
    cAiUnit* unit = Placed("Enemy", "Rambo", area);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetCurrentArea(), area);
    EXPECT_EQ(unit->GetHomeArea(), area);
    EXPECT_TRUE(Lists(*area, unit));
    EXPECT_EQ(unit->GetPosition().z, 40.0f);
    EXPECT_EQ(unit->GetPosition().x, 50.0f);
    EXPECT_EQ(unit->GetStateMachine(), 1) << "a unit in an area keeps its behaviour";
    unit->EnsureArea();
    EXPECT_EQ(area->GetUnits().size(), 1u) << "a unit with an area is listed once";
}

TEST_F(UnitAreas, AUnitPlacedWithoutAreaGetsACircleAtItsFeetAndOnlyFriendsKeepTheirBehaviour)
{
    // A behaviourAfter of 0 means the unit was stopped or had no behaviour to begin with. An Enemy
    // with "Rambo" drops to 0 while a Player keeps 1, yet an Enemy with "Heli_Follower" keeps 11,
    // so the team alone does not decide. "Nincs" is 0 from the start and gets no circle for either
    // team.
    struct cCase
    {
        const char* team;
        const char* behaviour;
        bool getsArea;
        int behaviourAfter;
    } cases[] = {
        {"Enemy", "Rambo", true, 0},       {"Civil", "Wandering", true, 0},
        {"Player", "Rambo", true, 1},      {"Neutral", "PathWalker", true, 8},
        {"NeutralWithMarker", "Sniper", true, 16},
        {"Enemy", "Heli_Follower", true, 11},
        {"Enemy", "Nincs", false, 0},      {"Player", "Nincs", false, 0},
    };
    for (const cCase& c : cases)
    {
        cAiUnit* unit = Placed(c.team, c.behaviour);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->GetStateMachine(), c.behaviourAfter) << c.team << " " << c.behaviour;
        // Behaviour 0 alone is not enough: the Player row with "Nincs" also ends at 0, but its
        // fire sets stay off. The Enemy row with "Nincs" does count as stopped, although it gets
        // no area.
        const bool stopped = c.behaviourAfter == 0 && std::strcmp(c.team, "Player") != 0;
        EXPECT_EQ(unit->GetWeapons().IsPrimaryFireEnabled(), stopped) << "a stopped unit may fire both sets";
        EXPECT_EQ(unit->GetWeapons().IsSecondaryFireEnabled(), stopped);
        auto* circle = dynamic_cast<cAiCircleArea*>(unit->GetCurrentArea());
        EXPECT_EQ(circle != nullptr, c.getsArea) << c.team << " " << c.behaviour;
        if (!circle)
            continue;
        EXPECT_EQ(unit->GetHomeArea(), circle);
        EXPECT_EQ(circle->mRadius, 1.0f);
        EXPECT_EQ(circle->GetPosition().x, 50.0f);
        EXPECT_EQ(circle->GetPosition().y, 60.0f);
        EXPECT_TRUE(Lists(*circle, unit));
        // The next case places its unit on the same spot, so this circle is removed first; the
        // checks that read it have to come before.
        circle->Free();
    }
}

TEST_F(UnitAreas, ARandomPathAreaIsOneThatReachesTheUnitAskedWithTheChance)
{
    cAiUnit* unit = MovingUnit(VisVector_cl(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(unit->PickRandomPathArea(1e9f, 1.0f), nullptr) << "no areas";
    cRecordingArea* far = NewArea(VisVector_cl(5000.0f, 0.0f, 900.0f));
    cRecordingArea* near = NewArea(VisVector_cl(0.0f, 1000.0f, 0.0f));
    // The x scale acts as the area's radius and is added to the reach asked for. With 901 the sum
    // is 1001, just above the 1000 to the near area, while the far one lies over 5000 away. That
    // leaves one possible answer, so the random pick can be checked ten times over.
    far->SetScaling(VisVector_cl(100.0f, 1.0f, 1.0f));
    near->SetScaling(VisVector_cl(100.0f, 1.0f, 1.0f));
    unit->AddRandomPathArea(far);
    unit->AddRandomPathArea(near);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(unit->PickRandomPathArea(901.0f, 1.0f), near);
        EXPECT_EQ(unit->PickRandomPathArea(900.0f, 1.0f), nullptr) << "(100 + 900)^2 is not above 1000^2";
        // The reach here covers both areas, so it is the chance of -1 that rules them out.
        EXPECT_EQ(unit->PickRandomPathArea(1e9f, -1.0f), nullptr);
    }
}

TEST_F(UnitAreas, AnAutoAreaChangeWaitsForTheUnitToEnterThenGivesAreaAndBehaviour)
{
    // Clears records left by other tests, since UpdateAll below runs over the whole manager.
    ComponentManagers2_ResetAll();
    auto& manager = tComponentManager2<cAutoAreaChange>::Instance();
    cAiUnit* unit = MovingUnit(VisVector_cl(500.0f, 0.0f, 0.0f));
    cRecordingArea* trigger = NewArea(VisVector_cl(0.0f, 0.0f, 0.0f));
    trigger->mInsideRadius = 100.0f;
    cAutoAreaChange* record = unit->EnsureAutoAreaChange();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(unit->EnsureAutoAreaChange(), record);
    record->SetArea(trigger);
    record->mBehaviour = 7;
    manager.UpdateAll(0.05f);
    ASSERT_NE(unit->GetAutoAreaChange(), nullptr) << "outside: waits";
    // Switched off before it is moved inside the radius of 100, so the next update meets a unit
    // for which only the activity is lacking.
    unit->SetActive(false);
    unit->SetPosition(VisVector_cl(50.0f, 0.0f, 0.0f));
    manager.UpdateAll(0.05f);
    ASSERT_NE(unit->GetAutoAreaChange(), nullptr) << "inactive: waits";
    unit->SetActive(true);
    manager.UpdateAll(0.05f);
    // The finished record is taken off the unit, so the pointer held in record is not used from
    // here on.
    EXPECT_EQ(unit->GetAutoAreaChange(), nullptr);
    EXPECT_EQ(unit->GetCurrentArea(), trigger);
    EXPECT_EQ(unit->GetStateMachine(), 7);

    // A record whose area is gone ends the wait.
    cAutoAreaChange* orphan = unit->EnsureAutoAreaChange();
    ASSERT_NE(orphan, nullptr);
    orphan->SetArea(nullptr);
    orphan->mBehaviour = 3;
    manager.UpdateAll(0.05f);
    EXPECT_EQ(unit->GetAutoAreaChange(), nullptr);
    // Still 7 and not the orphan's 3: without an area the record ends and its behaviour is not
    // given.
    EXPECT_EQ(unit->GetStateMachine(), 7);
}

TEST(UnitStatusLine, ShowsBehaviourStepKeysTeamAndNetworkIdByteForByte)
{
    cUnitStatus status;
    status.mBehaviour = 8;
    status.mBehaviourStep = 3;
    status.mObjectKey = "OutpostGuard";
    status.mScriptId = "guard_1";
    status.mSettingsKey = "OutpostSoldier";
    status.mTeam = 1;
    status.mNetId = 16385;
    EXPECT_EQ(Status(status), "PathWalker/3 ObjectKey[ OutpostGuard ] UnitScriptId[ guard_1 ] "
                              "SettingsKey[ OutpostSoldier ] Team[Enemy] NetID[ 16385 ]");

    // Covers the edges of each part. The step is one character counted up from '0', so 12 gives
    // '<' (48 + 12 = 60), while -1 and 1000 give '?'. Behaviours and teams outside their names
    // also give '?', as 34 and 16 do. An empty key drops its whole bracket. The last row carries
    // percent signs through unchanged, which holds only while keys are never used as a format
    // string.
    struct cCase
    {
        int behaviour;
        int step;
        int team;
        const char* objectKey;
        const char* expected;
    } cases[] = {
        {0, 0, 0, "", "None/0 Team[Player] NetID[ 7 ]"},
        {20, 12, 14, "", "Alarm/< Team[Civil] NetID[ 7 ]"},
        {26, 1, 2, "", "ab_Heli_TargetsLocker/1 Team[Neutral] NetID[ 7 ]"},
        {33, 0, 1, "", "LAST_ONE/0 Team[Enemy] NetID[ 7 ]"},
        {34, 0, 1, "", "?/0 Team[Enemy] NetID[ 7 ]"},
        {-1, 0, -1, "", "?/0 Team[?] NetID[ 7 ]"},
        {1, 0, 16, "", "Rambo/0 Team[?] NetID[ 7 ]"},
        {1, -1, 1, "", "Rambo/? Team[Enemy] NetID[ 7 ]"},
        {1, 1000, 1, "", "Rambo/? Team[Enemy] NetID[ 7 ]"},
        {1, 2, 1, "%s%n%d", "Rambo/2 ObjectKey[ %s%n%d ] Team[Enemy] NetID[ 7 ]"},
    };
    for (const cCase& c : cases)
    {
        cUnitStatus row;
        row.mBehaviour = c.behaviour;
        row.mBehaviourStep = c.step;
        row.mTeam = c.team;
        row.mObjectKey = c.objectKey;
        row.mNetId = 7;
        EXPECT_EQ(Status(row), c.expected);
    }
}

// A helicopter taking off or landing shows that and its rotor speed instead of its behaviour.
TEST(UnitStatusLine, AHelicopterTakingOffOrLandingShowsItsRotor)
{
    // A fly state other than 0 replaces the whole line, team and network id included, and the
    // rotor is printed with two decimals. In the last row the rotor turns at 0.5 but the state is
    // 0, so the usual line comes back: the state decides, not the rotor.
    const struct
    {
        int flyState;
        float rotor;
        const char* expected;
    } cases[] = {
        {1, 0.25f, "Take Off, 0.25"},
        {2, 1.0f, "Landing, 1.00"},
        {3, 0.5f, "Landing, 0.50"},
        {0, 0.5f, "Rambo/2 Team[Enemy] NetID[ 7 ]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        cUnitStatus status;
        status.mBehaviour = 1;
        status.mBehaviourStep = 2;
        status.mTeam = 1;
        status.mNetId = 7;
        status.mFlyState = c.flyState;
        status.mRotorSpeed = c.rotor;
        EXPECT_EQ(Status(status), c.expected);
    }
}

TEST(UnitStatusLine, ALongLineIsCutAt511Characters)
{
    // The text before the key is 19 characters long, so a buffer of 512 keeps 492 of the 600
    // letters and one byte for the terminator. A size of 1 has room for the terminator alone.
    const std::string longKey(600, 'k');
    cUnitStatus status;
    status.mBehaviour = 1;
    status.mObjectKey = longKey.c_str();
    const std::string line = Status(status);
    ASSERT_EQ(line.size(), 511u);
    EXPECT_EQ(line.substr(0, 20), "Rambo/0 ObjectKey[ k");
    EXPECT_EQ(line.back(), 'k');
    EXPECT_EQ(Status(status, 1), "");
    EXPECT_EQ(Status(status, 6), "Rambo");
}

TEST_F(UnitAreas, TheUnitsStatusLineNamesItsOwnKeys)
{
    cAiUnit* unit = Create<cAiUnit>("cAiUnit", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(unit, nullptr);
    unit->SetObjectKey("Guard%s");
    EXPECT_TRUE(unit->SetVariable("mTeam", "Friendly"));
    EXPECT_TRUE(unit->SetVariable("mUnitScriptID", "g1"));
    EXPECT_TRUE(unit->SetVariable("mStateMachine", "Critter"));
    unit->OnSceneVariablesApplied();
    // The expected text contains a SettingsKey part, which the line leaves out when the key is
    // unset. This key and the network id are read from the unit because the test does not choose
    // them.
    ASSERT_FALSE(unit->GetSettingsKey().IsEmpty());
    const std::string expected = std::string("Critter/0 ObjectKey[ Guard%s ] UnitScriptId[ g1 ] SettingsKey[ ") +
                                 unit->GetSettingsKey().AsChar() + " ] Team[Friendly] NetID[ " +
                                 std::to_string(static_cast<int>(unit->GetNetId())) + " ]";
    EXPECT_EQ(std::string(unit->BuildStatusLine()), expected);
}

TEST_F(UnitAreas, TheAlarmStartsOnlyWithItsSwitchAndALiveBuildingElseTheUnitFights)
{
    auto* tower = Create<cStaticBaseEntity>("Destructible_Static", VisVector_cl(500.0f, 0.0f, 0.0f));
    ASSERT_NE(tower, nullptr);
    EXPECT_TRUE(tower->SetVariable("mUnitScriptID", "alarm_tower"));
    tower->OnSceneVariablesApplied();
    cAiUnit* quiet = MovingUnit(VisVector_cl(0.0f, 0.0f, 0.0f), "Enemy", "QuietGuard");
    ASSERT_NE(quiet, nullptr);
    quiet->SetArea(NewArea(), false);
    // A close impact is what sets the alarm off here. This guard has the impact and a live
    // building, so the missing switch is the one thing that holds it back.
    quiet->SetCloseImpact(true);
    EXPECT_TRUE(quiet->IsAlarmBuildingIsLive());
    EXPECT_FALSE(quiet->CheckAlarm()) << "a class without the switch gives no alarm";
    EXPECT_EQ(quiet->GetStateMachine(), 0);

    cAiUnit* unit = MovingUnit(VisVector_cl(0.0f, 0.0f, 0.0f), "Enemy", "AlarmGuard");
    ASSERT_NE(unit, nullptr);
    cRecordingArea* area = NewArea();
    unit->SetArea(area, false);
    unit->SetCloseImpact(true);
    EXPECT_TRUE(unit->IsAlarmBuildingIsLive());
    ASSERT_TRUE(unit->CheckAlarm());
    EXPECT_EQ(unit->GetStateMachine(), 20);
    // Behaviour 20 is the one the status line calls Alarm. The way there is planned as an ordinary
    // route to a point, with -1 passed as the spread.
    EXPECT_EQ(area->mCalls.back().mQuery, "PlanRouteToPoint");
    EXPECT_EQ(area->mCalls.back().mSpread, -1.0f);
    EXPECT_EQ(mDriver->mStarts, std::vector<bool>{false});
    EXPECT_TRUE(mDriver->IsRunning());
    EXPECT_FALSE(unit->CheckAlarm()) << "a unit in its alarm does not start it again";

    unit->SetStateMachine(0);
    EXPECT_FALSE(unit->CheckAlarm()) << "the close impact was used up and nobody is in range";
    unit->SetCloseImpact(true);
    tower->SetLifeState(cBaseEntity::LIFE_DEAD);
    EXPECT_FALSE(unit->IsAlarmBuildingIsLive());
    // False does not mean that nothing happened: the call still moves the unit from behaviour 0 to
    // 1.
    EXPECT_FALSE(unit->CheckAlarm());
    EXPECT_EQ(unit->GetStateMachine(), 1) << "with every alarm building down, the unit fights";
}

// Saving: a level-of-detail area lists the units that stand in it at that moment, whatever
// it listed before; an area of another function keeps its list.
TEST_F(UnitAreas, SavingALodAreaListsTheUnitsStandingInIt)
{
    auto* area = Create<cAiCircleArea>("Area_Circle", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(area, nullptr);
    area->mRadius = 100.0f;
    cAiUnit* inside = MakeUnit("Enemy", VisVector_cl(50.0f, 0.0f, 0.0f));
    cAiUnit* outside = MakeUnit("Enemy", VisVector_cl(500.0f, 0.0f, 0.0f));
    cAiUnit* alsoInside = MakeUnit("Civil", VisVector_cl(0.0f, -60.0f, 0.0f));
    ASSERT_TRUE(inside && outside && alsoInside);
    // Listed by hand although it stands 500 away, far outside the radius of 100, so the list and
    // the real positions disagree before the first save.
    area->AddUnit(outside);
    // The order matters: the first pass must leave the wrong entry in place, so that the second
    // has something to throw out when it lists the two units at 50 and 60.
    for (const int function : {AreaFunc_None, AreaFunc_LOD})
    {
        SCOPED_TRACE(function);
        area->mAreaFunc = static_cast<eAreaFunc>(function);
        // A copy, because saving can rewrite the area's own list.
        const std::vector<cEntityHandle> before = area->GetUnits();
        VArchive out;
        area->Serialize(out);
        ASSERT_FALSE(out.HasError());
        if (function == AreaFunc_LOD)
        {
            ASSERT_EQ(area->GetUnits().size(), 2u);
            EXPECT_TRUE(Lists(*area, inside));
            EXPECT_TRUE(Lists(*area, alsoInside));
        }
        else
        {
            EXPECT_TRUE(area->GetUnits() == before);
            EXPECT_TRUE(Lists(*area, outside));
        }
    }
}
