/*
 * Drives AI unit components and path-flying planes through simulated time and checks the states,
 * counts and script events they leave. Tests build units from a small settings text, then act on
 * them directly, through the mission's script calls or through messages, and step the world at
 * 0.05 s a step. Units advance with Tick, which flushes the entity notices after the step, while
 * the plane tests call the plane's ThinkFunction themselves. Messages such as kills take effect
 * through Deliver, so a kill is followed by it before its outcome is read. The managers are
 * singletons and the event recorder is static, so tests compare with a starting count or put back
 * the shared state they change.
 */
#include "ai/units/UnitLifeFixture.h"

#include "Support/ReportCollector.h"
#include "Support/cScriptEventRecorder.h"

#include "ai/heli/cAirPlaneOnPath.h"
#include "ai/units/cBirthBuildingComponent.h"
#include "ai/units/cBirthVehicle.h"
#include "ai/units/cBuildingAlertComponent.h"
#include "ai/nav/cDriver.h"
#include "ai/units/cForceDamage.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/units/cRadarDetectComponent.h"
#include "ai/units/cRespawn.h"
#include "ai/units/cUnitImpulseComponent.h"
#include "entities/cEntityAttachment.h"
#include "entities/cEntityNotifyQueue.h"
#include "entities/cEntityVisibility2.h"
#include "entities/cStaticBaseEntity.h"
#include "mission/cMission.h"
#include "physics/cBlastReactions.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VisDrawList_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisPath_cl.h"

#include <string>
#include <vector>

namespace
{
// The part before the dot is the settings key a unit or a sway change asks for, so Named with
// "Tank" reads the two Tank lines. 1000 hit points keep a unit alive through the slow damage
// below, which takes 200 at the highest. No test creates "no_such_depot", and the class alarm test
// counts on that.
constexpr const char* SETTINGS = R"(
Soldier.EntityClass = Unit_Infantry
Soldier.mHP = 1000
Heli.EntityClass = Unit_Helicopter
Tank.EntityClass = Unit_LandVehicle
Tank.mHP = 1000
AlarmTank.EntityClass = Unit_LandVehicle
AlarmTank.mHP = 1000
AlarmTank.mAlarmSwitch = 1
AlarmTank.mAlarmRange = 300
AlarmTank.mAlarmBuildings = "depot;no_such_depot"
AlarmTank.mAlarmFillRate = 5
AlarmTank.mAlarmMaximum = 50
WideSway.mSwayTargetPosMul = 50
WideSway.mSwayBallArea = 20
WideSway.mSwayBallBreak = 0.5
)";

// Units of a host in play with the component managers stepping, the entity notices applied
// at the end of each step and the script's events recorded.
class UnitComponents : public UnitLifeFixture
{
protected:
    UnitComponents() : UnitLifeFixture(SETTINGS) {}

    // The base fixture goes first, because the mission is fetched from the global manager it sets
    // up. The four event names are the ones the tests look for.
    void SetUp() override
    {
        UnitLifeFixture::SetUp();
        PhysXEntity_InstallNotifySwitch();
        cMission* mission = MyGameManager::GlobalManager().GetMission();
        // A fatal failure here ends SetUp before the recorder is installed, yet googletest still
        // runs TearDown, so Uninstall has to bear being called without an Install.
        ASSERT_NE(mission, nullptr);
        ASSERT_TRUE(sEvents.Install(*mission, {"Event_RadarDetected", "Event_StartBuildingAlert", "Event_BuildingAlert",
                                               "Event_AirPlaneOnPathCompleted"}));
    }

    // Undoes SetUp in reverse: the recorder lets go of the mission while the base fixture still
    // stands.
    void TearDown() override
    {
        sEvents.Uninstall();
        PhysXEntity_UninstallNotifySwitch();
        UnitLifeFixture::TearDown();
    }

    // The flush comes after the step, so a check right after Tick sees what the notices queued in
    // that step brought about. Step alone leaves them queued.
    static void Tick()
    {
        Step();
        EntityNotifyQueue_Flush();
    }

    // Twenty ticks are one second of game time, so waits below read as seconds x 20.
    static void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            Tick();
    }

    // The one name serves as script ID and as object key, so script calls and event arguments both
    // refer to the unit by it. respawnCount is text, as in a level file: "2" allows two respawns
    // and the empty default none. Callers check the result for null before using it.
    cAiUnit* Named(const char* className, const char* settingsKey, const char* scriptId, const VisVector_cl& at,
                   const char* respawnCount = "")
    {
        cUnitDesc desc;
        desc.className = className;
        desc.settingsKey = settingsKey;
        desc.scriptId = scriptId;
        desc.objectKey = scriptId;
        desc.position = at;
        desc.respawnCount = respawnCount;
        return Live(desc);
    }

    // The slot of the unit's live force damage record; -1 for none.
    static int32_t RecordSlotOf(const cAiUnit* unit)
    {
        // At goes by position among the records, while the returned mIndex is the slot that Find
        // takes, so the two must not be mixed up. Entries with a negative mIndex are passed over.
        // The first match wins, so the answer is clear only for a unit with a single record.
        const auto& records = cForceDamageManager::Instance().GetRecords();
        for (uint32_t pos = 0; pos < records.GetCount(); ++pos)
            if (records.At(pos).mIndex >= 0 && records.At(pos).mOwner == unit)
                return records.At(pos).mIndex;
        return -1;
    }

    // The name may stand alone or carry the first argument after a bar, as in
    // "Event_BuildingAlert|depot".
    static int CountEvents(const char* name) { return sEvents.Count(name); }

    // What the level script's event handlers received.
    static inline cScriptEventRecorder sEvents;
};
}

// --- Force damage -----------------------------------------------------------------------

TEST_F(UnitComponents, ForceDamageTakesItsStepShareFromOneTargetEachStep)
{
    cAiUnit* source = Named("cMachineGunAI", "Soldier", "gunner", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiUnit* first = Named("cMachineGunAI", "Soldier", "target_a", VisVector_cl(50.0f, 0.0f, 0.0f));
    cAiUnit* second = Named("cMachineGunAI", "Soldier", "target_b", VisVector_cl(90.0f, 0.0f, 0.0f));
    ASSERT_TRUE(source && first && second);
    // Messages under way are delivered before the hit points are read, so the starting sum is a
    // settled one.
    Deliver();
    const float full = first->GetHP() + second->GetHP();
    ASSERT_TRUE(source->AddForceDamage("target_a;target_b", 20.0f));
    Ticks(40);
    Deliver();
    // 20 per second is 1 a step, to one of the two targets; the last two steps' changes may
    // still travel.
    const float taken = full - first->GetHP() - second->GetHP();
    // 40 steps at 1 make 40, and the bounds allow two steps either way. If both targets took the
    // full share in each step, about 80 would be gone and the upper bound would fail.
    EXPECT_GE(taken, 38.0f);
    EXPECT_LE(taken, 42.0f);
    // The sum alone would also be right if one target took all 40, so each must have lost
    // something.
    EXPECT_LT(first->GetHP(), first->GetMaxHP());
    EXPECT_LT(second->GetHP(), second->GetMaxHP());
}

TEST_F(UnitComponents, ForceDamageRecordsLiveAsLongAsTheirTargetsAndTheirNames)
{
    cAiUnit* source = Named("cMachineGunAI", "Soldier", "gunner", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiUnit* target = Named("cMachineGunAI", "Soldier", "target_a", VisVector_cl(50.0f, 0.0f, 0.0f));
    ASSERT_TRUE(source && target);
    cForceDamageManager& manager = cForceDamageManager::Instance();
    // The manager is shared by all units, so the test measures against the count it finds rather
    // than against zero.
    const uint32_t before = manager.GetCount();

    // Names that match nothing: made, then gone at the first step without a message.
    ASSERT_TRUE(source->AddForceDamage("nobody", 20.0f));
    EXPECT_EQ(manager.GetCount(), before + 1);
    Tick();
    EXPECT_EQ(manager.GetCount(), before);
    EXPECT_EQ(source->GetForceDamageHandleCount(), 1) << "the handle outlives its record";

    // Two with the same names go together; the stale handle is purged on the way.
    ASSERT_TRUE(source->AddForceDamage("target_a", 1.0f));
    ASSERT_TRUE(source->AddForceDamage("target_a", 1.0f));
    ASSERT_TRUE(source->AddForceDamage("target_b_is_someone_else", 1.0f));
    // The unit may hold up to four handles here: the stale one for "nobody", two for "target_a"
    // and one for the other name. The stop takes out both matches and the stale one, which leaves
    // a single handle. No step may run between the adds and this check, or the record whose name
    // matches no unit would be gone as well.
    source->StopForceDamage("target_a");
    EXPECT_EQ(manager.GetCount(), before + 1);
    EXPECT_EQ(source->GetForceDamageHandleCount(), 1);

    // Names are kept and compared cut to 31 characters: these two agree that far.
    const std::string longName(40, 'x');
    // Of the 40 letters 31 are kept. The stop below passes the same 31 and then another tail,
    // which is cut off, so the two compare equal.
    ASSERT_TRUE(source->AddForceDamage(longName.c_str(), 1.0f));
    EXPECT_EQ(source->GetForceDamageHandleCount(), 2);
    source->StopForceDamage((std::string(31, 'x') + "different tail").c_str());
    EXPECT_EQ(source->GetForceDamageHandleCount(), 1);

    // An invulnerable target is left out when the record is made.
    target->SetInvulnerable(true);
    ASSERT_TRUE(source->AddForceDamage("target_a", 1.0f));
    Tick();
    // The second handle is the new one for "target_a"; the first belongs to the name that matches
    // no unit. The step removed both records but not the handles, which stay until a later purge.
    EXPECT_EQ(source->GetForceDamageHandleCount(), 2);
    EXPECT_EQ(manager.GetCount(), before) << "both lists are empty: the records went";
}

TEST_F(UnitComponents, ForceDamageFollowsTheLivesOfSourceAndTargets)
{
    // One row for each way a life can end. The respawn flags say whether a unit may come back, not
    // that it has done so by the time of the check.
    struct cCase
    {
        const char* name;
        bool sourceRespawns;
        bool sourceDies;
        bool targetRespawns;
        bool targetDies;
        // Whether the slot still holds the source's record twelve steps after the deaths.
        bool recordStays;
        // Looked at only when the record is still there; in rows without a record the value plays
        // no part.
        bool targetKept;
    };
    const cCase cases[] = {
        {"source dies for good", false, true, false, false, false, false},
        {"source comes back", true, true, false, false, true, true},
        {"target dies for good: erased, then the empty record goes", false, false, false, true, false, false},
        {"target comes back", false, false, true, true, true, true},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        cAiUnit* source =
            Named("cMachineGunAI", "Soldier", "gunner", VisVector_cl(0.0f, 0.0f, 0.0f), c.sourceRespawns ? "2" : "");
        cAiUnit* target =
            Named("cMachineGunAI", "Soldier", "victim", VisVector_cl(50.0f, 0.0f, 0.0f), c.targetRespawns ? "2" : "");
        ASSERT_TRUE(source && target);
        // 100 seconds is far longer than the 12 steps (0.6 s) below, so a unit that may return is
        // still dead when its record is checked. What is tested is that the record waits for it.
        source->SetRespawnTime(c.sourceRespawns ? 100.0f : 0.0f);
        target->SetRespawnTime(c.targetRespawns ? 100.0f : 0.0f);
        ASSERT_TRUE(source->AddForceDamage("victim", 1.0f));
        // The slot is noted while the source lives, since afterwards the record may be gone and
        // could not be searched for.
        const int32_t slot = RecordSlotOf(source);
        ASSERT_GE(slot, 0);
        if (c.sourceDies)
            SendKill(*source, false, 0.0f);
        if (c.targetDies)
            SendKill(*target, false, 0.0f);
        Deliver();
        Ticks(12);
        cForceDamage* after = cForceDamageManager::Instance().Find(slot, source);
        EXPECT_EQ(after != nullptr, c.recordStays);
        if (after)
        {
            EXPECT_EQ(after->mTargets.size(), c.targetKept ? 1u : 0u);
        }
        // The next row uses the names "gunner" and "victim" again, so the records and both units
        // must go first, or its damage could find the wrong victim.
        source->RemoveAllForceDamage();
        Destroy(source);
        Destroy(target);
    }
}

TEST_F(UnitComponents, AFullForceDamageManagerRefusesAndTheUnitStaysAsItWas)
{
    cAiUnit* source = Named("cMachineGunAI", "Soldier", "gunner", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(source, nullptr);
    int added = 0;
    // The unit names itself as target, which is enough to make a record. No step runs in the loop,
    // so nothing is dropped while it fills. The limit of 200 ends the loop should the manager not
    // refuse.
    while (added < 200 && source->AddForceDamage("gunner", 1.0f))
        ++added;
    // The manager's whole capacity of 128 goes to this unit, which holds only when no earlier
    // record is left in it.
    EXPECT_EQ(added, 128);
    EXPECT_EQ(source->GetForceDamageHandleCount(), 128);
    // All 128 records share the name, so this one call empties both the unit's handles and the
    // manager.
    source->StopForceDamage("gunner");
    EXPECT_EQ(source->GetForceDamageHandleCount(), 0);
    EXPECT_EQ(cForceDamageManager::Instance().GetCount(), 0u);
}

// --- Impulses ---------------------------------------------------------------------------

TEST_F(UnitComponents, OnlyALiveActiveHelicopterThatMayBePushedTakesImpulses)
{
    cAiUnit* heli = Named("cHeliAI", "Heli", "heli", VisVector_cl(0.0f, 0.0f, 100.0f));
    cAiUnit* tank = Named("cTankAI", "Tank", "tank", VisVector_cl(100.0f, 0.0f, 0.0f));
    ASSERT_TRUE(heli && tank);
    ASSERT_NE(cBlastReactions::sAddImpulse, nullptr) << "blasts reach the unit's impulses";
    const VisVector_cl push(300.0f, 400.0f, 0.0f);

    // The refused pushes come before the first accepted one. The component is made on demand, so a
    // null pointer after each shows that the push was turned away and not merely that it ran out.
    tank->AddImpulse(push, 1.0f, false);
    EXPECT_EQ(tank->GetImpulseComponent(), nullptr) << "a tank's driver takes no pushes";
    heli->SetCanReceiveImpulse(false);
    heli->AddImpulse(push, 1.0f, false);
    EXPECT_EQ(heli->GetImpulseComponent(), nullptr);
    heli->SetCanReceiveImpulse(true);
    heli->SetActive(false);
    heli->AddImpulse(push, 1.0f, false);
    EXPECT_EQ(heli->GetImpulseComponent(), nullptr);
    heli->SetActive(true);

    // The push goes through the function pointer the blasts use, not through the unit's own
    // method, so the link between the two is tested too.
    cBlastReactions::sAddImpulse(*heli, push, 1.0f);
    cUnitImpulseComponent* component = heli->GetImpulseComponent();
    ASSERT_NE(component, nullptr);
    // The length of (300, 400, 0) is 500: the square root of 90000 + 160000.
    EXPECT_NEAR(component->GetSlot(0).mMagnitude, 500.0f, 1e-3f);
    Tick();
    EXPECT_GT(component->GetForce(false).GetLength(), 0.0f);
    // Deactivation takes the pushes away; idle, the component goes by itself.
    heli->SetActive(false);
    EXPECT_EQ(heli->GetImpulseComponent(), nullptr);
    heli->SetActive(true);
    heli->AddImpulse(push, 0.2f, false);
    ASSERT_NE(heli->GetImpulseComponent(), nullptr);
    // A push of 0.2 s lasts four steps; six leave two for the component to notice that it is idle
    // and go.
    Ticks(6);
    EXPECT_EQ(heli->GetImpulseComponent(), nullptr);

    // The kill has to be delivered before the next push, since until then the unit still counts as
    // alive.
    SendKill(*heli, false, 0.0f);
    Deliver();
    heli->AddImpulse(push, 1.0f, false);
    EXPECT_EQ(heli->GetImpulseComponent(), nullptr) << "a dead unit is not pushed";
}

// --- Radar and building alarms ----------------------------------------------------------

TEST_F(UnitComponents, TheRadarMeterFillsHoldsEightStepsDrainsAndTellsOnceWhenFull)
{
    // The overlay must exist before the radar detection starts, because that call already shows
    // its second bar.
    cGuiOverlay overlay;
    cAiUnit* radar = Named("cTankAI", "Tank", "radar", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiUnit* own = Named("cHeliAI", "Heli", "own", VisVector_cl(0.0f, 0.0f, 500.0f));
    ASSERT_TRUE(radar && own);
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->SetControlledUnit(own);
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    cRadarDetectComponentManager& manager = cRadarDetectComponentManager::Instance();
    const cRadarMeter& meter = manager.GetMeter();

    // A full meter is 10 and the second value scales the drain. The radar added below sees units
    // above height 100 and fills 20 a second.
    mission->InitRadarDetect(10.0f, 4.0f);
    EXPECT_TRUE(overlay.IsBar2Visible());
    mission->AddUnitToRadarDetect("radar", 100.0f, 20.0f);
    ASSERT_TRUE(radar->IsRadar());
    // 20 a second is 1 a step, so four steps bring the level to 4 of 10 and the bar to 40 percent.
    // The helicopter at height 500 is well above the radar's 100.
    Ticks(4);
    EXPECT_FLOAT_EQ(meter.mLevel, 4.0f);
    EXPECT_FLOAT_EQ(overlay.GetBar2Value(), 40.0f);

    // Below the radar: 8 more steps unchanged, then 4 x 0.05 less a step.
    own->SetPosition(VisVector_cl(0.0f, 0.0f, 50.0f));
    std::vector<float> levels;
    for (int i = 0; i < 12; ++i)
    {
        Tick();
        levels.push_back(meter.mLevel);
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(levels[static_cast<size_t>(i)], 4.0f) << i;
    // Index 8 is the ninth step and the first that drains: 4 - 0.2 = 3.8. Index 11 is the fourth
    // drain: 4 - 0.8 = 3.2.
    EXPECT_NEAR(levels[8], 3.8f, 1e-5f);
    EXPECT_NEAR(levels[11], 3.2f, 1e-5f);

    own->SetPosition(VisVector_cl(0.0f, 0.0f, 500.0f));
    // From 3.2 the meter passes 10 in the seventh step (10.2). The other 13 steps check that the
    // event is not sent again.
    Ticks(20);
    EXPECT_EQ(CountEvents("Event_RadarDetected"), 1);
    EXPECT_TRUE(meter.mDetected);
    EXPECT_FALSE(overlay.IsBar2Visible());
    const float frozen = meter.mLevel;
    own->SetPosition(VisVector_cl(0.0f, 0.0f, 50.0f));
    // Twenty steps outlast the eight-step hold, so a meter that was not frozen would have drained
    // by now.
    Ticks(20);
    EXPECT_FLOAT_EQ(meter.mLevel, frozen) << "a detection freezes the meter";
    EXPECT_EQ(CountEvents("Event_RadarDetected"), 1);

    // A dying radar leaves; switching detection off drops every radar.
    mission->InitRadarDetect(0.0f, 1.0f);
    SendKill(*radar, true, 1.0f);
    Deliver();
    EXPECT_FALSE(radar->IsRadar());
    mission->AddUnitToRadarDetect("own", 0.0f, 1.0f);
    // One entry, the helicopter's own, shows that the killed radar has left the manager too and
    // not just lost its flag.
    EXPECT_EQ(manager.GetCount(), 1u);
    mission->DeInitRadarDetect();
    EXPECT_EQ(manager.GetCount(), 0u);
    // The player is reached through the global manager and not owned by the test, so the unit is
    // taken from it before the test ends.
    player->SetControlledUnit(nullptr);
}

// The sample classes have no burn chance: a kill takes the radar straight to its death, and
// the meter stops filling in that very step.
TEST_F(UnitComponents, ARadarKilledOutrightStopsDetectingInTheStepItDies)
{
    cGuiOverlay overlay;
    cAiUnit* radar = Named("cTankAI", "Tank", "radar", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiUnit* own = Named("cHeliAI", "Heli", "own", VisVector_cl(0.0f, 0.0f, 500.0f));
    ASSERT_TRUE(radar && own);
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->SetControlledUnit(own);
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    const cRadarMeter& meter = cRadarDetectComponentManager::Instance().GetMeter();
    mission->InitRadarDetect(10.0f, 0.5f);
    mission->AddUnitToRadarDetect("radar", 100.0f, 1.0f);
    // The radar fills 1 a second, or 0.05 a step: 40 steps give 2.
    Ticks(40);
    ASSERT_NEAR(meter.mLevel, 2.0f, 1e-4f) << "two seconds of a 10 s meter";

    mission->SetHealth("radar", 0, true);   // the tester's key in the outpost does the same
    float before = meter.mLevel;
    int steps = 0;
    // before is taken ahead of each step, so after the loop it holds the level from just before
    // the step in which the radar died. The limit of 20 steps keeps a kill that does not arrive
    // from hanging the test.
    while (radar->GetLifeState() == cBaseEntity::LIFE_ALIVE && steps < 20)
    {
        before = meter.mLevel;
        Tick();
        ++steps;
    }
    ASSERT_EQ(radar->GetLifeState(), cBaseEntity::LIFE_DEAD) << "killed without a dying phase";
    EXPECT_FALSE(radar->IsRadar());
    EXPECT_LE(meter.mLevel, before) << "no filling in the step of its death";
    Ticks(400);   // twenty seconds: a live radar would have filled the meter twice over
    // The drain is 0.5 x 0.05 = 0.025 a step, so the level of 2 is gone after the hold of eight
    // steps and 80 more, well within the 400.
    EXPECT_FLOAT_EQ(meter.mLevel, 0.0f) << "the meter drains";
    EXPECT_EQ(CountEvents("Event_RadarDetected"), 0);
    EXPECT_FALSE(meter.mDetected);
    mission->DeInitRadarDetect();
    player->SetControlledUnit(nullptr);
}

// --- Team markers ------------------------------------------------------------------------

// The marker light shows on a unit of another team than the local player's while it is in the
// view range, never on the player's own side or unit, and goes when the unit leaves the view.
TEST_F(UnitComponents, AUnitOfAnotherTeamInViewShowsItsMarkerUntilItLeavesTheView)
{
    // The description is used twice: the tank made from it keeps the team "Player", while the foe
    // comes from Named, which sets no team. The check that the two teams differ guards that
    // assumption.
    cUnitDesc desc;
    desc.className = "cHeliAI";
    desc.settingsKey = "Heli";
    desc.team = "Player";
    desc.position = VisVector_cl(0.0f, 0.0f, 500.0f);
    cAiUnit* own = Live(desc);
    desc.className = "cTankAI";
    desc.settingsKey = "Tank";
    desc.position = VisVector_cl(300.0f, 0.0f, 0.0f);
    cAiUnit* mate = Live(desc);
    cAiUnit* foe = Named("cTankAI", "Tank", "foe", VisVector_cl(-300.0f, 0.0f, 0.0f));
    ASSERT_TRUE(own && mate && foe);
    ASSERT_NE(foe->GetTeam(), own->GetTeam());
    // This step runs before the player controls a unit, so there is no local team to compare with
    // and no marker may appear.
    Tick();
    EXPECT_EQ(foe->GetTeamMarkerLight(), nullptr) << "nobody local to see it yet";
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->SetControlledUnit(own);
    Tick();
    EXPECT_NE(foe->GetTeamMarkerLight(), nullptr);
    EXPECT_TRUE(foe->HasHighlight());
    EXPECT_EQ(mate->GetTeamMarkerLight(), nullptr) << "the player's own side";
    EXPECT_EQ(own->GetTeamMarkerLight(), nullptr);

    // The order matters: the unit moves, the visibility pass takes note that it is out of view,
    // and the step after it removes the light and the highlight.
    foe->Teleport(VisVector_cl(50000.0f, 0.0f, 0.0f));
    EntityVisibility_StepPass();
    Tick();
    EXPECT_EQ(foe->GetTeamMarkerLight(), nullptr) << "out of the view range";
    EXPECT_FALSE(foe->HasHighlight());
    player->SetControlledUnit(nullptr);
}

// --- Riders -----------------------------------------------------------------------------

// The script puts a soldier and a crate on a tank: the soldier's driver stops, the crate's
// body freezes and goes where its carrier goes; let go, the soldier walks again and the
// crate falls on at the speed its carrier last moved.
TEST_F(UnitComponents, RidersAreFrozenOnTheirCarrierAndLetGoAtItsSpeed)
{
    cAiUnit* carrier = Named("cTankAI", "Tank", "carrier", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiUnit* rider = Named("cMachineGunAI", "Soldier", "rider", VisVector_cl(100.0f, 0.0f, 50.0f));
    auto* crate = Create<cBaseEntity>("Destructible_Dynamic", VisVector_cl(-100.0f, 0.0f, 50.0f));
    ASSERT_TRUE(carrier && rider && crate);
    // The script calls below find the crate by this ID, so it is set and applied before they run.
    EXPECT_TRUE(crate->SetVariable("mUnitScriptID", "crate"));
    crate->OnSceneVariablesApplied();
    (void)crate->CreateRigidBody();
    // The size is given before LoadPhysics builds the body from it. The checks that follow make
    // sure there is an actor and that it is dynamic, so the later switch to kinematic is a real
    // change.
    crate->SetBoxSize(VisVector_cl(10.0f, 10.0f, 10.0f, 0.0f));
    crate->LoadPhysics();
    ASSERT_NE(rider->GetDriver(), nullptr);
    ASSERT_TRUE(rider->GetDriver()->IsRunning());
    ASSERT_NE(crate->GetActor(), nullptr);
    ASSERT_FALSE(crate->GetActor()->IsKinematic());
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);

    // The first name is the rider, the second its carrier.
    mission->ParentEntityTo("rider", "carrier");
    mission->ParentEntityTo("crate", "carrier");
    EXPECT_EQ(carrier->GetPassengerCount(), 2);
    EXPECT_FALSE(rider->GetDriver()->IsRunning()) << "a rider does not walk";
    EXPECT_FALSE(rider->IsRidingObject()) << "a unit carries its riders on its own list";
    EXPECT_TRUE(crate->IsFrozen());
    EXPECT_TRUE(crate->GetActor()->IsKinematic());

    EXPECT_EQ(rider->GetCarrier().Get(), carrier);
    // This update runs before the carrier moves, so that the offsets are in place when it jumps;
    // the crate's is (-100, 0, 50).
    EntityAttachments_Update(EntityAttachments_Get());   // the riders take their places
    carrier->Teleport(VisVector_cl(500.0f, 0.0f, 0.0f));
    Tick();
    EntityAttachments_Update(EntityAttachments_Get());
    // The carrier stands at x 500 and the crate keeps its offset of -100, hence 400.
    EXPECT_NEAR(crate->GetPosition().x, 400.0f, 0.5f) << "at its offset from the carrier";
    EXPECT_NEAR(crate->GetPosition().y, 0.0f, 0.5f);
    EXPECT_NEAR(crate->GetPosition().z, 50.0f, 0.5f);
    EXPECT_TRUE(crate->IsFrozen());
    EXPECT_EQ(rider->GetCarrier().Get(), carrier);

    // The carrier's step: 6 along y in 0.05 s.
    carrier->TrackPosition(VisVector_cl(500.0f, 6.0f, 0.0f));
    // Several names go in one string, parted by semicolons.
    mission->DetachEntity("rider;crate");
    EXPECT_TRUE(rider->GetDriver()->IsRunning()) << "released, it walks again";
    EXPECT_EQ(rider->GetAttachParent(), nullptr);
    EXPECT_FALSE(crate->IsFrozen());
    ASSERT_NE(crate->GetActor(), nullptr);
    EXPECT_FALSE(crate->GetActor()->IsKinematic());
    const VisVector_cl dropped = crate->GetVelocity();
    EXPECT_NEAR(dropped.x, 0.0f, 0.01f);
    // 6 units in 0.05 s are 120 a second. The speed is along y alone, so the earlier jump of 500
    // along x is not passed on to the crate.
    EXPECT_NEAR(dropped.y, 120.0f, 0.01f);
    EXPECT_NEAR(dropped.z, 0.0f, 0.01f);
}

// A unit the script puts on a building rides on its own record and dies with the building;
// its death takes the record away.
TEST_F(UnitComponents, AUnitOnABuildingRidesItsRecordAndDiesWithIt)
{
    auto* tower = Create<cStaticBaseEntity>("Destructible_Static", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(tower, nullptr);
    // A building takes its script ID the same way as other entities: set the variable, then apply
    // the scene variables, so that the mission can find it by name.
    EXPECT_TRUE(tower->SetVariable("mUnitScriptID", "tower"));
    tower->OnSceneVariablesApplied();
    cAiUnit* lookout = Named("cMachineGunAI", "Soldier", "lookout", VisVector_cl(0.0f, 0.0f, 300.0f));
    ASSERT_NE(lookout, nullptr);
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    mission->ParentEntityTo("lookout", "tower");
    // Unlike a rider on a unit, which the carrier keeps on its own list, a rider on a building has
    // a ride record and reports that it rides an object.
    ASSERT_TRUE(lookout->IsRidingObject());
    EXPECT_TRUE(lookout->IsFrozen());
    EXPECT_FALSE(lookout->GetDriver() && lookout->GetDriver()->IsRunning());

    (void)tower->SetLifeState(cBaseEntity::LIFE_DEAD);
    // The building is set dead directly, without a kill message. The steps let the rider's record
    // find that out, and Deliver then carries out the rider's kill.
    Ticks(4);
    Deliver();
    EXPECT_FALSE(lookout->IsAlive()) << "killed on every peer with its building";
    EXPECT_FALSE(lookout->IsRidingObject());
}

// The class switches the alarm on: a name the level does not hold is reported once and left
// out; the main player's unit within the class's range, with the one building down, makes
// the sentry fight.
TEST_F(UnitComponents, TheClassAlarmLeavesOutAMissingBuildingOnceAndFightsWithoutOne)
{
    auto* depot = Create<cStaticBaseEntity>("Destructible_Static", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(depot, nullptr);
    EXPECT_TRUE(depot->SetVariable("mUnitScriptID", "depot"));
    depot->OnSceneVariablesApplied();
    // The key "AlarmTank" brings the alarm in from the class settings: range 300 and two building
    // names, of which only "depot" exists here.
    cAiUnit* sentry = Named("cTankAI", "AlarmTank", "sentry", VisVector_cl(200.0f, 0.0f, 0.0f));
    // At height 2000 the helicopter is far outside the range of 300, so the first wait tests the
    // sentry with nobody near.
    cAiUnit* own = Named("cHeliAI", "Heli", "own", VisVector_cl(0.0f, 0.0f, 2000.0f));
    ASSERT_TRUE(sentry && own);
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->SetControlledUnit(own);
    std::vector<std::string> reports;
    // The callback holds a pointer to the local list, so it has to be removed before the list goes
    // out of scope. An ASSERT placed between here and RemoveCallback would return early and leave
    // that pointer behind.
    ASSERT_TRUE(VisError_cl::Get().AddCallback(&CollectEveryReport, &reports));
    const auto missingReports = [&reports] {
        int count = 0;
        for (const std::string& report : reports)
            count += report.find("no_such_depot") != std::string::npos ? 1 : 0;
        return count;
    };

    Ticks(40);
    EXPECT_EQ(missingReports(), 1) << "reported once, when the sentry first looks";
    EXPECT_EQ(sentry->GetStateMachine(), 0) << "nobody in range";
    (void)depot->SetLifeState(cBaseEntity::LIFE_DEAD);
    // The distance to the sentry is now the square root of 250² + 100², about 269, inside the
    // range of 300.
    own->SetPosition(VisVector_cl(200.0f, 250.0f, 100.0f));
    Ticks(2);
    EXPECT_EQ(sentry->GetStateMachine(), 1) << "in range with its building down, it fights";
    EXPECT_EQ(missingReports(), 1);
    VisError_cl::Get().RemoveCallback(&CollectEveryReport, &reports);
    player->SetControlledUnit(nullptr);
}

TEST_F(UnitComponents, TheBarShowsTheFullestBuildingAlarmAndEachFullAlarmTellsOnce)
{
    cGuiOverlay overlay;
    auto* depot = Create<cStaticBaseEntity>("Destructible_Static", VisVector_cl(0.0f, 0.0f, 0.0f));
    auto* tower = Create<cStaticBaseEntity>("Destructible_Static", VisVector_cl(500.0f, 0.0f, 0.0f));
    ASSERT_TRUE(depot && tower);
    // The object key is what the alarm events carry, so the checks can tell the depot's event from
    // the tower's.
    depot->SetObjectKey("depot");
    tower->SetObjectKey("tower");
    // With a fill rate of 0 the alarm runs but its level stays put, so the levels set by hand
    // below hold through the step. The second value is the level that counts as full.
    depot->StartBuildingAlert(0.0f, 60.0f);
    tower->StartBuildingAlert(0.0f, 200.0f);
    cBuildingAlertComponentManager& manager = cBuildingAlertComponentManager::Instance();
    const auto& records = manager.GetRecords();
    for (uint32_t pos = 0; pos < records.GetCount(); ++pos)
    {
        // The manager hands out its records as const; the cast is there just to set the levels for
        // the test.
        auto& record = const_cast<cBuildingAlertComponent&>(records.At(pos));
        record.mLevel = record.mOwner == depot ? 30.0f : 50.0f;
    }
    Tick();
    EXPECT_TRUE(overlay.IsBar2Visible());
    // The depot stands at 30 of 60, which is half, and the tower at 50 of 200, a quarter. The bar
    // picks the alarm with the higher level, not the one with the higher share, and so reads 25.
    EXPECT_FLOAT_EQ(overlay.GetBar2Value(), 25.0f) << "50 of 200 is the higher level";

    // A second start changes nothing; a fast alarm fills, tells once and stays full.
    depot->StopBuildingAlert();
    EXPECT_FLOAT_EQ(overlay.GetBar2Value(), 25.0f);
    depot->StartBuildingAlert(400.0f, 60.0f);
    // The depot's alarm is already running, so this start is ignored: the rate and the maximum
    // stay, and no event is sent. That leaves three start events, two from the beginning and one
    // from the restart.
    depot->StartBuildingAlert(1.0f, 1.0f);
    EXPECT_EQ(CountEvents("Event_StartBuildingAlert"), 3);
    // 400 a second is 20 a step, so the depot reaches 60 in the third step and the fourth finds it
    // full.
    Ticks(4);
    EXPECT_EQ(CountEvents("Event_BuildingAlert|depot"), 1);
    Ticks(4);
    EXPECT_EQ(CountEvents("Event_BuildingAlert"), 1);
    // The depot's level of 60 now beats the tower's 50, so the bar changes over to the depot: 60
    // of 60.
    EXPECT_FLOAT_EQ(overlay.GetBar2Value(), 100.0f);
    // The last alarm gone, the bar reads 0.
    depot->StopBuildingAlert();
    tower->StopBuildingAlert();
    EXPECT_FLOAT_EQ(overlay.GetBar2Value(), 0.0f);
}

TEST_F(UnitComponents, AFullRadarManagerRefusesTheAdd)
{
    cAiUnit* radar = Named("cTankAI", "Tank", "radar", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(radar, nullptr);
    cRadarDetectComponentManager& manager = cRadarDetectComponentManager::Instance();
    std::vector<int32_t> taken;
    // The slots are taken straight from the manager, past the unit, so the unit itself does not
    // count as a radar. A negative slot means full and ends the loop. The count of 128 needs a
    // manager that was empty at the start.
    for (int32_t slot = manager.Add(radar); slot >= 0; slot = manager.Add(radar))
        taken.push_back(slot);
    EXPECT_EQ(taken.size(), 128u);
    EXPECT_FALSE(radar->AddToRadarDetect(10.0f, 1.0f));
    // The refused add must leave the unit unmarked, or it would pass for a radar with no record
    // behind it.
    EXPECT_FALSE(radar->IsRadar());
    manager.Reset();
    EXPECT_TRUE(radar->AddToRadarDetect(10.0f, 1.0f));
}

// --- Births and burning -----------------------------------------------------------------

TEST_F(UnitComponents, PassengersOfOneVehicleArePutDownASecondApartTowardThePlayer)
{
    // The truck and the player's unit share x 1000 and differ only in y, so the way toward the
    // player is straight along y.
    cAiUnit* truck = Named("cTankAI", "Tank", "truck", VisVector_cl(1000.0f, 0.0f, 0.0f));
    cAiUnit* own = Named("cHeliAI", "Heli", "own", VisVector_cl(1000.0f, 500.0f, 0.0f));
    ASSERT_TRUE(truck && own);
    // The helicopter holds still: its sway would drift the direction the drops take.
    if (cHeliDriver* driver = dynamic_cast<cHeliAI*>(own) ? dynamic_cast<cHeliAI*>(own)->GetHeliDriver() : nullptr)
        driver->GetSway().mStrength = 0.0f;
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->SetControlledUnit(own);
    cAiUnit* passengers[2] = {};
    // Both passengers name the same vehicle. They share a script ID as well, which does no harm
    // because the test holds them by pointer.
    for (cAiUnit*& passenger : passengers)
    {
        passenger = Named("cMachineGunAI", "Soldier", "rider", VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(passenger, nullptr);
        ASSERT_TRUE(passenger->SetVariable("mBirthVehicleScriptId", "truck"));
        ASSERT_TRUE(passenger->AddBirthVehicle());
    }
    int bornAt[2] = {-1, -1};
    // 80 steps are four seconds, enough for two drops a second apart. bornAt keeps the first step
    // in which each passenger is seen born, and -1 means not yet.
    for (int step = 0; step < 80; ++step)
    {
        Tick();
        for (int i = 0; i < 2; ++i)
            if (bornAt[i] < 0 && passengers[i]->GetBirthVehicleRecord()->mState == cBirthVehicle::STATE_BORN)
                bornAt[i] = step;
    }
    ASSERT_GE(bornAt[0], 0);
    ASSERT_GE(bornAt[1], 0);
    // Which of the two leaves first is left open, hence the absolute difference. Twenty steps of
    // 0.05 s make the second.
    EXPECT_GE(std::abs(bornAt[1] - bornAt[0]), 20) << "a second between two drops";
    for (cAiUnit* passenger : passengers)
    {
        EXPECT_TRUE(passenger->IsActive());
        EXPECT_NEAR(passenger->GetPosition().x, 1000.0f, 1e-2f);
        EXPECT_NEAR(passenger->GetPosition().y, 100.0f, 1e-2f) << "100 units toward the player's unit";
    }
    player->SetControlledUnit(nullptr);
}

TEST_F(UnitComponents, ALostBirthVehicleKillsItsPassengerAndEndsItsRespawnsUnlessTheVehicleReturns)
{
    for (const bool vehicleRespawns : {false, true})
    {
        SCOPED_TRACE(vehicleRespawns ? "the vehicle comes back" : "the vehicle is gone for good");
        cAiUnit* truck = Named("cTankAI", "Tank", "truck", VisVector_cl(1000.0f, 0.0f, 0.0f), vehicleRespawns ? "1" : "");
        cAiUnit* rider = Named("cMachineGunAI", "Soldier", "rider", VisVector_cl(0.0f, 0.0f, 0.0f), "3");
        ASSERT_TRUE(truck && rider);
        // 100 seconds is much longer than the test runs, so in the second case the truck is still
        // away when the rider is checked. The fact that it will return is what saves the rider's
        // respawns.
        truck->SetRespawnTime(vehicleRespawns ? 100.0f : 0.0f);
        rider->SetRespawnTime(100.0f);
        // The truck sits at its drop point's timer: the rider waits inside.
        truck->SetDropTimer(1000.0f);
        ASSERT_TRUE(rider->SetVariable("mBirthVehicleScriptId", "truck"));
        ASSERT_TRUE(rider->AddBirthVehicle());
        // Three steps are enough for the rider to go from waiting to riding, which the next check
        // insists on before the truck is killed.
        Ticks(3);
        ASSERT_EQ(rider->GetBirthVehicleRecord()->mState, cBirthVehicle::STATE_RIDING);
        EXPECT_FALSE(rider->IsActive()) << "hidden inside";
        SendKill(*truck, false, 0.0f);
        Deliver();
        Ticks(3);
        EXPECT_FALSE(rider->IsAlive());
        // The rider dies either way. Its count of 3 stays when the truck will come back and drops
        // to 0 when it will not, since there is nothing left to bring it in.
        EXPECT_EQ(rider->mRespawnCount, vehicleRespawns ? 3 : 0);
        // Both names are used again by the next case, so the pair is removed here.
        Destroy(rider);
        Destroy(truck);
    }
}

TEST_F(UnitComponents, ARespawnedPassengerRidesAgainOnlyWhileItHasRespawnsAndItsVehicleLivesOrReturns)
{
    cGameState::RequestGameState(cGameState::PLAY);
    const struct
    {
        const char* name;
        int riderCount;
        bool rides;
    } cases[] = {{"respawns left, vehicle alive", 2, true}, {"no respawn left", 0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        cAiUnit* truck = Named("cTankAI", "Tank", "truck", VisVector_cl(1000.0f, 0.0f, 0.0f));
        cAiUnit* rider = Named("cMachineGunAI", "Soldier", "rider", VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_TRUE(truck && rider);
        rider->SetRespawnCount(c.riderCount);
        rider->SetRespawnTime(100.0f);
        // The long drop timer keeps the rider inside the truck until the respawn message arrives.
        truck->SetDropTimer(1000.0f);
        ASSERT_TRUE(rider->SetVariable("mBirthVehicleScriptId", "truck"));
        ASSERT_TRUE(rider->AddBirthVehicle());
        Ticks(3);
        ASSERT_FALSE(rider->IsActive()) << "riding inside";
        cMsgRespawnUnit* msg = CreateMsgRespawnUnit();
        ASSERT_NE(msg, nullptr);
        msg->mRespawnPosition = VisVector_cl(1000.0f, 0.0f, 0.0f);
        // The message carries the count that is left after this respawn: 2 becomes 1, and 0 stays
        // 0 rather than turning negative.
        msg->mRespawnCount = c.riderCount > 0 ? c.riderCount - 1 : 0;
        // The handler is called directly, so the result can be read at once without a step or a
        // delivery. Release then gives up the test's hold on the message.
        rider->OnMsgRespawnUnit(*msg);
        msg->Release();
        // A rider that rides again is hidden once more and waits for its vehicle. One without
        // respawns stands in the world as an active unit and has lost its record.
        EXPECT_EQ(rider->IsActive(), !c.rides);
        ASSERT_EQ(rider->GetBirthVehicleRecord() != nullptr, c.rides);
        if (c.rides)
        {
            EXPECT_EQ(rider->GetBirthVehicleRecord()->mState, cBirthVehicle::STATE_WAITING);
        }
        Destroy(rider);
        Destroy(truck);
    }
}

TEST_F(UnitComponents, APassengerWhoseVehicleWillReturnWaitsAtTheVehicleCountingWhileHidden)
{
    // The truck stands off both axes and the rider starts at the origin, so a respawn place at the
    // truck cannot be mistaken for the rider's own start.
    cAiUnit* truck = Named("cTankAI", "Tank", "truck", VisVector_cl(1000.0f, 40.0f, 0.0f), "1");
    cAiUnit* rider = Named("cMachineGunAI", "Soldier", "rider", VisVector_cl(0.0f, 0.0f, 0.0f), "2");
    ASSERT_TRUE(truck && rider);
    truck->SetRespawnTime(100.0f);
    rider->SetRespawnTime(100.0f);
    truck->SetDropTimer(1000.0f);
    ASSERT_TRUE(rider->SetVariable("mBirthVehicleScriptId", "truck"));
    ASSERT_TRUE(rider->AddBirthVehicle());
    Ticks(3);
    SendKill(*truck, false, 0.0f);
    Deliver();
    Ticks(3);
    ASSERT_FALSE(rider->IsAlive());
    const cRespawn* record = rider->GetRespawnRecord();
    ASSERT_NE(record, nullptr);
    // The rider was inactive inside the truck when it died, so its respawn time has to run on
    // while it is hidden, or it would not come back.
    EXPECT_TRUE(record->mCountWhileInactive);
    EXPECT_NEAR(record->mPosition.x, truck->GetPhysicsPosition().x, 1e-3f);
    EXPECT_NEAR(record->mPosition.y, truck->GetPhysicsPosition().y, 1e-3f);
    // The birth record survives the death and is back to waiting, ready for the truck's return.
    ASSERT_NE(rider->GetBirthVehicleRecord(), nullptr);
    EXPECT_EQ(rider->GetBirthVehicleRecord()->mState, cBirthVehicle::STATE_WAITING);
}

TEST_F(UnitComponents, ASoldierKilledOnAMovingTruckComesBackOnItWhereverItHasGone)
{
    // A carrier that no driver of its own turns back.
    cAiUnit* truck = Named("cAiUnit", "Tank", "truck", VisVector_cl(1000.0f, 0.0f, 0.0f));
    cAiUnit* soldier = Named("cMachineGunAI", "Soldier", "rider", VisVector_cl(1010.0f, 5.0f, 0.0f), "1");
    cAiUnit* standing = Named("cMachineGunAI", "Soldier", "walker", VisVector_cl(0.0f, 0.0f, 0.0f), "1");
    ASSERT_TRUE(truck && soldier && standing);
    soldier->SetRespawnTime(1.0f);
    standing->SetRespawnTime(1.0f);
    soldier->SetSpawnPose(VisVector_cl(1010.0f, 5.0f, 0.0f), VisMatrix3x3_cl());
    // The soldier is attached to the truck while the other one stays on the ground, so the two
    // deaths show the respawn with an anchor and without.
    ASSERT_TRUE(EntityAttachments_SetParent(EntityAttachments_Get(), *soldier, truck));
    ASSERT_NE(soldier->GetDriver(), nullptr);
    soldier->GetDriver()->Stop(true);
    SendKill(*soldier, false, 0.0f);
    SendKill(*standing, false, 0.0f);
    Deliver();
    ASSERT_EQ(soldier->GetLifeState(), cBaseEntity::LIFE_DEAD);
    const cRespawn* record = soldier->GetRespawnRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->mAnchor.RefersTo(truck));
    // The place is kept relative to the truck: (1010, 5) less (1000, 0) is (10, 5).
    EXPECT_NEAR(record->mLocalPosition.x, 10.0f, 1e-3f);
    EXPECT_NEAR(record->mLocalPosition.y, 5.0f, 1e-3f);
    ASSERT_NE(standing->GetRespawnRecord(), nullptr);
    EXPECT_TRUE(standing->GetRespawnRecord()->mAnchor.IsEmpty()) << "on the ground: no anchor";

    // The truck drives on and turns a quarter.
    VisMatrix3x3_cl turned;
    turned.SetEuler(90.0f, 0.0f, 0.0f);
    truck->SetPosition(VisVector_cl(3000.0f, 500.0f, 0.0f));
    truck->SetRotationMatrix(turned);
    // The offset is turned first and then added to the truck's new place. The sum is taken now, so
    // the truck must stand still until the soldier is back.
    const VisVector_cl expected = turned * VisVector_cl(10.0f, 5.0f, 0.0f) + truck->GetPosition();
    cGameState::RequestGameState(cGameState::PLAY);
    // The respawn takes one second, or 20 steps. The limit of 60 leaves room, and a result below 0
    // means it did not happen.
    ASSERT_GE(StepsUntil([&] { return soldier->IsAlive(); }, 60), 0);
    EXPECT_NEAR(soldier->GetPosition().x, expected.x, 1e-2f);
    EXPECT_NEAR(soldier->GetPosition().y, expected.y, 1e-2f);
}

TEST_F(UnitComponents, RidersAttachedToATruckAreListedUpToThirtyTwoAndDieWithIt)
{
    cUnitDesc desc;
    desc.className = "cTankAI";
    desc.settingsKey = "Tank";
    cAiUnit* truck = Live(desc);
    ASSERT_NE(truck, nullptr);
    std::vector<cAiUnit*> riders;
    for (int i = 0; i < 33; ++i)
    {
        riders.push_back(Soldier());
        ASSERT_NE(riders.back(), nullptr);
        // The attachment itself succeeds for all 33 soldiers; it is the truck's passenger list
        // that stops at 32.
        ASSERT_TRUE(EntityAttachments_SetParent(EntityAttachments_Get(), *riders.back(), truck));
    }
    EXPECT_EQ(truck->GetPassengerCount(), 32) << "the 33rd is refused";
    ASSERT_TRUE(EntityAttachments_SetParent(EntityAttachments_Get(), *riders[0], nullptr));
    ASSERT_TRUE(EntityAttachments_SetParent(EntityAttachments_Get(), *riders[0], truck));
    EXPECT_EQ(truck->GetPassengerCount(), 32) << "attached again, listed once";

    // A rider that dies first leaves and makes room.
    SendKill(*riders[1], false, 0.0f);
    Deliver();
    ASSERT_EQ(riders[1]->GetLifeState(), cBaseEntity::LIFE_DEAD);
    // The last soldier is attached but not listed, for want of room. Letting go and attaching
    // again makes the truck try once more, and the place left by the dead rider brings the count
    // back to 32.
    ASSERT_TRUE(EntityAttachments_SetParent(EntityAttachments_Get(), *riders[32], nullptr));
    ASSERT_TRUE(EntityAttachments_SetParent(EntityAttachments_Get(), *riders[32], truck));
    EXPECT_EQ(truck->GetPassengerCount(), 32);

    SendKill(*truck, true, 0.0f);
    Deliver();
    // The first delivery carries out the truck's kill and the second the kills it sends to its
    // riders.
    Deliver();
    for (size_t i = 0; i < riders.size(); ++i)
        EXPECT_NE(riders[i]->GetLifeState(), cBaseEntity::LIFE_ALIVE) << i;
}

TEST_F(UnitComponents, TheDropTimerRunsDownInAboutTwentySteps)
{
    cAiUnit* truck = Named("cTankAI", "Tank", "truck", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(truck, nullptr);
    EXPECT_FLOAT_EQ(truck->GetDropTimerLeft(), 0.0f);
    truck->SetDropTimer(1.0f);
    EXPECT_FLOAT_EQ(truck->GetDropTimerLeft(), 1.0f);
    // One second at 0.05 s a step is 20 steps; the bounds allow one either way for rounding in the
    // repeated subtraction.
    const int steps = StepsUntil([&] { return truck->GetDropTimerLeft() <= 0.0f; }, 40);
    EXPECT_GE(steps, 19);
    EXPECT_LE(steps, 21);
}

TEST_F(UnitComponents, RespawnMessagesCarryTheCountsOneThenZero)
{
    cAiUnit* unit = Named("cMachineGunAI", "Soldier", "guard", VisVector_cl(10.0f, 20.0f, 0.0f), "2");
    ASSERT_NE(unit, nullptr);
    unit->SetRespawnTime(1.0f);
    std::vector<int> counts;
    // Two respawns allow three deaths. The first leaves a count of 1, the second of 0, and after
    // the third the wait of 60 steps runs out, so nothing more is added to the list.
    for (int death = 0; death < 3; ++death)
    {
        // Deaths wait for no state change; respawns happen only in play.
        cGameState::RequestGameState(cGameState::NONE);
        SendKill(*unit, false, 0.0f);
        Deliver();
        ASSERT_FALSE(unit->IsAlive()) << death;
        cGameState::RequestGameState(cGameState::PLAY);
        if (StepsUntil([&] { return unit->IsAlive(); }, 60) >= 0)
        {
            counts.push_back(unit->mRespawnCount);
            Deliver();   // the respawn's hit points arrive before the next kill
        }
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 0}));
    EXPECT_FALSE(unit->IsAlive()) << "dead for good after the third death";
}

TEST_F(UnitComponents, TenSecondsOfBurningAtTwentyTakeOneHitPointAStep)
{
    cAiUnit* unit = Named("cMachineGunAI", "Soldier", "torch", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(unit, nullptr);
    Deliver();
    const float start = unit->GetHP();
    unit->Burn(10.0f, 20.0f, true);
    std::vector<float> seen;
    // The burn is 10 s x 20 = 200 hit points, 1 in each of 200 steps. The four extra steps cover
    // the one-step delay and let the burning end.
    for (int i = 0; i < 204; ++i)
    {
        Step();
        seen.push_back(unit->GetHP());
    }
    // A change set in one step executes in the next: 200 steps of 1 each.
    EXPECT_NEAR(start - unit->GetHP(), 200.0f, 0.05f);
    // Two neighbouring steps in the middle of the burn show that the loss is even and not taken in
    // lumps.
    EXPECT_NEAR(seen[50] - seen[51], 1.0f, 1e-3f);
    EXPECT_FALSE(unit->IsBurning());
}

TEST_F(UnitComponents, ADestroyedBirthBuildingKillsWhoIsInsideAndEndsTheRespawnsOfWhoIsOut)
{
    auto* barracks = Create<cStaticBaseEntity>("Destructible_Static", VisVector_cl(300.0f, 0.0f, 0.0f));
    ASSERT_NE(barracks, nullptr);
    barracks->SetObjectKey("Barracks");
    ASSERT_TRUE(barracks->SetVariable("mUnitScriptID", "barracks"));
    barracks->OnSceneVariablesApplied();
    // The building gets a network ID, which must not be 0, so that its kill message can refer to
    // it.
    EXPECT_NE(Net().GetEntityTable()->Register(barracks), 0u);
    cAiUnit* inside = Named("cMachineGunAI", "Soldier", "inside", VisVector_cl(0.0f, 0.0f, 0.0f), "2");
    cAiUnit* out = Named("cMachineGunAI", "Soldier", "out", VisVector_cl(0.0f, 50.0f, 0.0f), "2");
    ASSERT_TRUE(inside && out);
    for (cAiUnit* unit : {inside, out})
    {
        unit->SetRespawnTime(5.0f);
        ASSERT_TRUE(unit->SetVariable("mBirthBuilding", "barracks"));
        ASSERT_TRUE(unit->AddBirthBuildingRecord());
        EXPECT_TRUE(unit->IsStateMachinePaused()) << "the behaviour waits for the birth";
    }
    EXPECT_TRUE(barracks->IsBirthBuilding());
    Tick();
    EXPECT_NEAR(inside->GetPosition().x, 300.0f, 1e-3f) << "placed at the building";
    EXPECT_EQ(inside->GetBirthBuildingEntity(), barracks);
    // An inactive unit counts as still inside the building. This one line is what separates the
    // two soldiers: the hidden one dies with the building, the active one lives on.
    inside->SetActive(false);

    barracks->SendKill();
    Deliver();
    EXPECT_EQ(inside->GetLifeState(), cBaseEntity::LIFE_DEAD);
    EXPECT_FLOAT_EQ(inside->GetHP(), 0.0f);
    EXPECT_TRUE(out->IsAlive());
    // Both lose their respawns and their birth record, since the place they would come back to is
    // gone. For the survivor this means that its next death is final.
    for (cAiUnit* unit : {inside, out})
    {
        EXPECT_EQ(unit->mRespawnCount, 0);
        EXPECT_FALSE(unit->CanRespawn());
        EXPECT_FALSE(unit->HasBirthBuildingRecord());
        EXPECT_TRUE(unit->GetBirthBuildingName().IsEmpty());
    }
    EXPECT_GE(MyGameManager::GlobalManager().GetMission()->GetKilledEntityCount(), 1);
}

TEST_F(UnitComponents, ABirthBuildingThatNamesNothingEndsTheBirthAtOnce)
{
    cAiUnit* unit = Named("cMachineGunAI", "Soldier", "lost", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(unit->SetVariable("mBirthBuilding", "no_such_building"));
    ASSERT_TRUE(unit->AddBirthBuildingRecord());
    // The name is looked up in the first step, not when the record is added. Finding nothing ends
    // the birth and lets the paused behaviour run again, so a wrong name does not leave the unit
    // stuck.
    Tick();
    EXPECT_FALSE(unit->HasBirthBuildingRecord());
    EXPECT_FALSE(unit->IsStateMachinePaused());
    EXPECT_TRUE(unit->GetBirthBuildingName().IsEmpty());
}

// --- Planes -----------------------------------------------------------------------------

namespace
{
// Adds a straight path of 3000 units along x to the unit fixture, together with a plane registered
// on the network. Its four nodes part the path into equal thirds, so progress (0 to 1) is simply x
// / 3000.
class PlaneOnPath : public UnitComponents
{
protected:
    void SetUp() override
    {
        UnitComponents::SetUp();
        mPath = new VisPath_cl();
        ASSERT_TRUE(mPath->SetNodes({VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(1000.0f, 0.0f, 0.0f),
                                     VisVector_cl(2000.0f, 0.0f, 0.0f), VisVector_cl(3000.0f, 0.0f, 0.0f)},
                                    false));
        mPlane = Create<cAirPlaneOnPath>("cAirPlaneOnPath", VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(mPlane, nullptr);
        mPlane->SetObjectKey("strike");
        EXPECT_NE(Net().GetEntityTable()->Register(mPlane), 0u);
    }

    // The plane flies the path in `seconds`, looping or not.
    void Fly(float seconds, bool loop) { ASSERT_TRUE(mPlane->StartOnPath(mPath.GetPtr(), seconds, 0.75f, 0.8f, 1.5f, 200.0f, loop)); }

    // Holds the path for as long as the test runs, so flights can be started on it again.
    VSmartPtr<VisPath_cl> mPath;
    cAirPlaneOnPath* mPlane = nullptr;
};
}

TEST_F(PlaneOnPath, AnOpenPathEndsAfterItsTimeWithOneEventAndTheHiddenPlane)
{
    Fly(10.0f, false);
    // Speed is counted in paths a second: one path in 10 s is 0.1.
    EXPECT_FLOAT_EQ(mPlane->GetSpeed(), 0.1f);
    ASSERT_TRUE(mPlane->IsRunning());
    int updates = 0;
    // Each update adds 0.1 x 0.05 = 0.005, so the path takes 200 updates. The limit of 300 ends
    // the loop if the plane does not stop.
    while (mPlane->IsRunning() && updates < 300)
    {
        mPlane->ThinkFunction();
        ++updates;
    }
    EXPECT_GE(updates, 199);
    EXPECT_LE(updates, 201);
    // The whole list is compared, so a second event or a foreign one fails as well.
    EXPECT_EQ(sEvents.Events(), (std::vector<std::string>{"Event_AirPlaneOnPathCompleted|strike|"}));
    // At the end of an open path the plane is hidden from every view and its updates are switched
    // off.
    EXPECT_EQ(mPlane->GetVisibleBitmask(), 0u);
    EXPECT_FALSE(mPlane->GetThinkFunctionStatus());
}

// In the editor's play mode a flying plane shows its sway ball while the AI debug display is
// on: a line out to the ball, 15 times its offset away, and a 120-unit cross through it.
TEST_F(PlaneOnPath, TheSwayBallIsDrawnUnderTheAiDebugDisplay)
{
    // The debug flags are static, shared by all entities, so they are saved here and put back at
    // the end.
    const int flags = cBaseEntity::GetDebugFlags();
    Fly(10.0f, true);
    mPlane->ChangeSway("WideSway");
    // One second of flight lets the sway ball move off its centre; while it sat there the line out
    // to it would have no length.
    for (int i = 0; i < 20; ++i)
        mPlane->ThinkFunction();
    Vision::SetEditorState(true, 2);
    const struct
    {
        // Bit 2 switches the display. The rows set or clear that bit alone and leave the other
        // flags as they were.
        int flags;
        int lines;
    } cases[] = {{flags | 2, 4}, {flags & ~2, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        cBaseEntity::SetDebugFlags(c.flags);
        // The draw list gathers lines until it is cleared, so lines from the case before would
        // spoil the count.
        VisDrawList_cl::Frame().Clear();
        mPlane->EditorThinkFunction();
        const VisDrawList_cl& frame = VisDrawList_cl::Frame();
        ASSERT_EQ(frame.GetLineCount(), c.lines);
        if (c.lines == 0)
            continue;
        const VisDebugLine& out = *frame.GetLine(3);
        EXPECT_FLOAT_EQ(out.mStart.x, mPlane->GetPosition().x);
        const VisVector_cl ball = out.mEnd;
        EXPECT_GT((ball - mPlane->GetPosition()).GetLength(), 1.0f) << "the ball has swung away";
        for (int axis = 0; axis < 3; ++axis)
        {
            const VisDebugLine& line = *frame.GetLine(axis);
            const VisVector_cl middle = (line.mStart + line.mEnd) * 0.5f;
            EXPECT_NEAR((middle - ball).GetLength(), 0.0f, 1e-2f) << axis;
            EXPECT_NEAR((line.mEnd - line.mStart).GetLength(), 120.0f, 1e-2f) << axis;
        }
    }
    cBaseEntity::SetDebugFlags(flags);
    Vision::SetEditorState(false, 0);
    VisDrawList_cl::Frame().Clear();
}

TEST_F(PlaneOnPath, ALoopingPathWrapsWithoutAnEvent)
{
    Fly(20.0f, true);
    EXPECT_FLOAT_EQ(mPlane->GetSpeed(), 0.05f);
    // A twentieth of the path a second: 0.0025 a step, 400 steps a lap.
    float before = mPlane->GetProgress();
    float lastStep = 0.0f;
    int steps = 0;
    bool wrapped = false;
    // A lap takes 400 updates, and the limit of 420 leaves a little room. A fall in progress is
    // the sign that the path has wrapped.
    while (!wrapped && steps < 420)
    {
        mPlane->ThinkFunction();
        ++steps;
        const float now = mPlane->GetProgress();
        wrapped = now < before;
        // A step from 0.9990 has to end at 0.0015 and not at 0, or the plane would lose a little
        // distance on each lap. lastStep is left alone here, so it keeps the last full step before
        // the wrap.
        if (wrapped)
            EXPECT_NEAR(now, before + 0.0025f - 1.0f, 1e-4f) << "the lap's overshoot carries on";
        else
            lastStep = now - before;
        before = now;
    }
    ASSERT_TRUE(wrapped);
    EXPECT_NEAR(steps, 400, 1);
    EXPECT_NEAR(lastStep, 0.0025f, 1e-5f) << "full steps up to the path's end";
    EXPECT_TRUE(mPlane->IsRunning());
    EXPECT_TRUE(sEvents.Events().empty());
}

TEST_F(PlaneOnPath, SpeedMultipliersBlendFromNodeToNodeAndRefuseNodesOutside1To100)
{
    Fly(10.0f, false);
    // Nodes are counted from 1, so 0 is refused as well as 101.
    EXPECT_FALSE(mPlane->SetPathSpeedMul(0, 2.0f));
    EXPECT_FALSE(mPlane->SetPathSpeedMul(101, 2.0f));
    mPlane->ThinkFunction();
    EXPECT_NEAR(mPlane->GetProgress(), 0.005f, 1e-5f) << "refused multipliers leave the speed alone";
    ASSERT_TRUE(mPlane->SetPathSpeedMul(1, 2.0f));
    // Started again at the path's start, the first node's multiplier holds: twice the step.
    Fly(10.0f, false);
    mPlane->ThinkFunction();
    EXPECT_NEAR(mPlane->GetProgress(), 0.01f, 1e-5f);
    // Along the first segment (a third of the path) the multiplier blends from 2 to node 2's 1.
    int blended = 0;
    // Stops at 0.3, short of the first node boundary at one third, so the formula for a single
    // segment holds throughout.
    while (mPlane->GetProgress() < 0.3f && blended < 100)
    {
        const float at = mPlane->GetProgress();
        mPlane->ThinkFunction();
        // The multiplier 2 - 3 x at is 2 at the start and 1 at a third of the path. At 0.1 it is
        // 1.7, which makes a step of 0.0085. The step uses the multiplier from before the move.
        EXPECT_NEAR(mPlane->GetProgress() - at, 0.005f * (2.0f - 3.0f * at), 2e-5f) << "at " << at;
        ++blended;
    }
    // The stretch takes about 39 updates. The bounds make sure that the loop really ran and did
    // not merely hit its limit.
    EXPECT_GT(blended, 20);
    EXPECT_LT(blended, 100);
    mPlane->ResetPathSpeedMuls();
    Fly(10.0f, false);
    mPlane->ThinkFunction();
    EXPECT_NEAR(mPlane->GetProgress(), 0.005f, 1e-5f);
}

TEST_F(PlaneOnPath, StartAndSpeedChangesRefuseWhatWouldDivideByZero)
{
    // The time is what the speed is divided by, so zero and negative times are refused, and so is
    // a missing path.
    EXPECT_FALSE(mPlane->StartOnPath(mPath.GetPtr(), 0.0f, 0.75f, 0.8f, 1.5f, 200.0f, false));
    EXPECT_FALSE(mPlane->StartOnPath(mPath.GetPtr(), -3.0f, 0.75f, 0.8f, 1.5f, 200.0f, false));
    EXPECT_FALSE(mPlane->StartOnPath(nullptr, 10.0f, 0.75f, 0.8f, 1.5f, 200.0f, false));
    Fly(10.0f, true);
    // 300 units a second on a 3000-unit path, ramped over 0.01 s: done in the next update.
    mPlane->ChangeSpeed(300.0f, 0.0f);
    mPlane->ThinkFunction();
    EXPECT_FLOAT_EQ(mPlane->GetSpeed(), 0.1f);
    // 600 units a second is 0.2 paths a second. The ramp lasts one second, so the first update
    // makes a twentieth of the way: 0.1 + 0.1 x 0.05 = 0.105.
    mPlane->ChangeSpeed(600.0f, 1.0f);
    mPlane->ThinkFunction();
    EXPECT_NEAR(mPlane->GetSpeed(), 0.1f + 0.1f * 0.05f, 1e-5f);
}

TEST_F(PlaneOnPath, EngineEmittersFollowTheModelName)
{
    struct cCase
    {
        // The first name also contains the letters of the second, in capitals, yet has its own
        // emitter height. The longer name therefore has to win over the shorter one.
        const char* model;
        int engineType;
        int emitters;
        float height;
    };
    const cCase cases[] = {
        {"data\\units\\A10_fly_body.model", 1, 2, 10.4f},
        {"data\\units\\a10.model", 1, 2, 28.8f},
        {"data\\units\\an12.model", 2, 4, 53.0f},
        {"data\\units\\cessna.model", 0, 0, 0.0f},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.model);
        // One plane serves all the rows. The check for zero emitters after the first update holds
        // only if those of the row before are gone.
        mPlane->Hide();
        ASSERT_TRUE(mPlane->SetVariable("mEngineType", "Airplane"));
        mPlane->SetModelFileName(c.model);
        Fly(10.0f, true);
        mPlane->ThinkFunction();
        EXPECT_EQ(mPlane->GetEmitterCount(), 0) << "two updates after the start";
        mPlane->ThinkFunction();
        EXPECT_EQ(mPlane->GetEngineType(), c.engineType);
        EXPECT_EQ(mPlane->GetEmitterCount(), c.emitters);
        // A model without engines has no emitter 0 to ask for its offset.
        if (c.emitters > 0)
        {
            EXPECT_FLOAT_EQ(mPlane->GetEmitterOffset(0).z, c.height);
        }
    }
}

TEST_F(PlaneOnPath, RidersAttachedToAPlaneRideAlongAndDieWhenItIsShotDown)
{
    Fly(30.0f, true);
    cAiUnit* rider = Soldier();
    cAiUnit* stayer = Soldier();
    ASSERT_TRUE(rider && stayer);
    rider->Teleport(VisVector_cl(0.0f, 0.0f, 20.0f));
    ASSERT_TRUE(EntityAttachments_SetParent(EntityAttachments_Get(), *rider, mPlane));
    EXPECT_EQ(mPlane->GetPassengerCount(), 1);
    EXPECT_TRUE(rider->IsFrozen()) << "the plane places its rider: it must not fall";
    EXPECT_FALSE(rider->GetDriver() && rider->GetDriver()->IsRunning());
    // The offset is taken after attaching and before the flight, so it is the one the plane has to
    // keep.
    const VisVector_cl seat = rider->GetPosition() - mPlane->GetPosition();
    const float startX = mPlane->GetPosition().x;
    // One second of a 30 s flight over 3000 units moves the plane about 100 units, far more than
    // the tolerance of 0.5 on the rider's offset.
    for (int i = 0; i < 20; ++i)
        mPlane->ThinkFunction();
    ASSERT_GT(mPlane->GetPosition().x - startX, 1.0f);
    EXPECT_NEAR(rider->GetPosition().x - mPlane->GetPosition().x, seat.x, 0.5f) << "carried along";
    EXPECT_NEAR(rider->GetPosition().z - mPlane->GetPosition().z, seat.z, 0.5f);

    cMsgKill* msg = CreateMsgKill();
    ASSERT_NE(msg, nullptr);
    msg->mDying = 1;
    mPlane->StartDying(*msg);
    msg->Release();
    // Two deliveries, as with the truck: what the plane's fall sends to its rider has to arrive
    // and be carried out.
    Deliver();
    Deliver();
    EXPECT_NE(rider->GetLifeState(), cBaseEntity::LIFE_ALIVE);
    EXPECT_TRUE(stayer->IsAlive()) << "only riders die with it";
}

TEST_F(PlaneOnPath, AShotDownPlaneDivesAndExplodesWithinItsTimes)
{
    Fly(30.0f, true);
    for (int i = 0; i < 20; ++i)
        mPlane->ThinkFunction();
    cMsgKill* msg = CreateMsgKill();
    ASSERT_NE(msg, nullptr);
    msg->mDying = 1;
    mPlane->StartDying(*msg);
    msg->Release();
    ASSERT_EQ(mPlane->GetLifeState(), cBaseEntity::LIFE_DYING);
    EXPECT_GE(mPlane->GetExplodeTime(), 5.0f);
    EXPECT_LE(mPlane->GetExplodeTime(), 8.0f);
    const float startZ = mPlane->GetPosition().z;
    float previousZ = startZ;
    int updates = 0;
    // 200 updates are 10 s, more than the longest time of 8 s before the explosion, so the loop
    // ends by the plane's death and not by its limit.
    for (; updates < 200 && mPlane->GetLifeState() == cBaseEntity::LIFE_DYING; ++updates)
    {
        mPlane->ThinkFunction();
        // The drop in height divided by the step time gives units a second, positive downward. The
        // floor is a negative vertical speed, hence the change of sign in the check.
        const float fall = (previousZ - mPlane->GetPosition().z) / cAirPlaneOnPath::STEP;
        EXPECT_LE(fall, -mPlane->GetVerticalSpeedFloor() + 1e-2f) << "never faster than its floor";
        previousZ = mPlane->GetPosition().z;
        // The plane's update sends its kill, and the step lets that message arrive, so without it
        // the plane would stay in its dying state.
        Step();
    }
    EXPECT_LT(mPlane->GetPosition().z, startZ);
    EXPECT_FALSE(mPlane->IsAlive()) << "its kill message ends the dive";
    // The plane must not explode early: with a time of 5 s at least 100 updates have to pass.
    EXPECT_GE(updates, static_cast<int>(mPlane->GetExplodeTime() / cAirPlaneOnPath::STEP));
}
