/*
 * Checks how AI units run, step and notify their behaviours, and how teams, markers, scores and
 * player control act on a unit. Many of the tests put recording functions into one slot of the
 * behaviour tables, give a unit that slot's id and call Step, which raises gStep and then updates
 * the think managers. The recorders copy what they see into file-level globals, and the test
 * bodies compare those with what the unit reports afterwards. The tables, managers and logs
 * outlive a single test, so the fixture resets the logs and managers before each of its tests and
 * puts the saved functions back at the end. The timer globals are left alone, because
 * TimedBehaviour lays its variables out once for the whole process.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "ai/behaviours/StateMachineTables.h"
#include "ai/nav/cDriver.h"
#include "ai/behaviours/cFsmTimer.h"
#include "ai/ground/cMachineGunAI.h"
#include "entities/cComponentManagerBase2.h"
#include "mission/cMission.h"
#include "mission/cScriptEventQueue.h"
#include "player/cPlayer.h"
#include "weapons/cWeapon.h"

#include "Vision/VisLightSource_cl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A unit picks its block by settings key: Victim carries the 25 points the scoring test expects,
// and Armed names Rifle as its primary weapon, so that entry has to exist as well.
constexpr const char* SETTINGS = R"(
Soldier.EntityClass = Unit_Infantry
Victim.mScore = 25
Rifle.WeaponCategory = Ballistic
Armed.mWeaponNamePrimary = Rifle
)";

// The behaviour slot the tests plug their own functions into; restored afterwards.
constexpr int32_t TEST_BEHAVIOUR = ab_Wandering;

// One entry for each RecordUpdate call, in call order; mStep is the value of gStep while the
// update ran, so the first step of a test is 1.
struct cUpdateLog
{
    cAiUnit* mUnit;
    uint32_t mStep;
};
std::vector<cUpdateLog> gUpdates;
uint32_t gStep = 0;
// A negative value leaves the unit's next step alone; zero or more is handed to SetFsmNextStep
// during the update.
int32_t gNextStep = -1;

// Stands in for a behaviour's update: it logs the run first and then, if asked, chooses a step
// from inside the update, which is when a real behaviour would do it.
void RecordUpdate(cAiUnit& unit)
{
    gUpdates.push_back({&unit, gStep});
    if (gNextStep >= 0)
        unit.SetFsmNextStep(gNextStep);
}

// A copy of the notices taken while the event function runs. The unit drops them once the call
// returns, so a test needs this copy to tell what was visible inside from what is left outside.
struct cEventSeen
{
    bool mSoldier = false;
    bool mCloseImpact = false;
    cBullet* mBullet = nullptr;
    int32_t mKind = 0;
    int32_t mFirst = 0;
    int32_t mSecond = 0;
    float mImpactX = 0.0f;
    int mCalls = 0;
};
cEventSeen gSeen;

int32_t RecordEvent(cAiUnit& unit)
{
    gSeen.mSoldier = unit.IsSoldierEventNotice();
    gSeen.mCloseImpact = unit.IsCloseImpactNotice();
    gSeen.mBullet = unit.GetNoticeBullet();
    gSeen.mKind = unit.GetManeuverNotice();
    gSeen.mFirst = unit.GetManeuverValue(0);
    gSeen.mSecond = unit.GetManeuverValue(1);
    gSeen.mImpactX = unit.GetCloseImpact().x;
    ++gSeen.mCalls;
    // Differs from 0, so a caller can tell an answer from this function from the 0 returned when
    // the behaviour has no event function.
    return 77;
}

// A behaviour as the behaviours are written: its variables laid out at its first run.
float gTimerStart = 1.0f;
// Overwritten at every run of TimedBehaviour, so it holds the answer of the latest update,
// whichever unit ran it.
bool gTimerExpired = false;
// Shared by all runs of TimedBehaviour: it starts at -1 and stands at 9 once both variables are
// laid out, four bytes for the counter and five for the timer.
int32_t gTimerCursor = -1;
// These point at the static variables inside TimedBehaviour, so they stay null until it has run
// once.
const cFsmTimer* gTimer = nullptr;
const cFsmInt* gCounter = nullptr;

// The variables are static, so their constructors move the cursor at the first run only. The
// objects hold offsets, while the values live in the memory of the unit being updated, which lets
// one pair of objects serve several units. FsmBeginUpdate has to come first, because the
// constructors, Get and Set rely on what it prepares.
void TimedBehaviour(cAiUnit& unit)
{
    FsmBeginUpdate(unit, gTimerCursor);
    // The order of declaration decides the layout: the counter is built first and gets offset 0,
    // and the timer follows it. Swapping the two breaks the offset check in the timer test.
    static cFsmInt counter(gTimerCursor, "counter");
    static cFsmTimer timer(gTimerCursor, 2.0f);
    gTimer = &timer;
    gCounter = &counter;
    counter.Set(counter.Get() + 1);
    // True only during the first update after the behaviour was set, so later updates let the
    // timer run down instead of starting it again.
    if (unit.IsFsmStepUnstarted())
        timer.Start(gTimerStart);
    // Runs in the same update as Start, so the first update already takes its half second off: a 3
    // second timer shows 2.5 afterwards.
    gTimerExpired = timer.Update();
}

// Fixture that lends the test slot to the recorders and gives the tests short ways to make units,
// run steps and read the log.
class UnitBehaviour : public AiUnitFixture
{
protected:
    UnitBehaviour() : AiUnitFixture(SETTINGS) {}

    void SetUp() override
    {
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure has
        // to be asked for here before anything else is built on it.
        AiUnitFixture::SetUp();
        if (HasFatalFailure())
            return;
        ComponentManagers2_ResetAll();
        MyGameManager::GlobalManager().ClearPlayers();
        cScriptEventQueue::Instance().Clear();
        gUpdates.clear();
        gStep = 0;
        gNextStep = -1;
        gSeen = {};
        // Both functions must be read before StateMachine_SetFunctions replaces them, or TearDown
        // would restore the recorders.
        mSavedUpdate = StateMachine_GetUpdateFunction(TEST_BEHAVIOUR);
        mSavedEvent = StateMachine_GetEventFunction(TEST_BEHAVIOUR);
        ASSERT_TRUE(StateMachine_SetFunctions(TEST_BEHAVIOUR, &RecordUpdate, &RecordEvent));
    }

    void TearDown() override
    {
        (void)StateMachine_SetFunctions(TEST_BEHAVIOUR, mSavedUpdate, mSavedEvent);
        // A test may leave the current memory pointing into one of its units, so the pointer is
        // dropped before the base class tears down.
        FsmMemory_SetCurrent(nullptr);
        MyGameManager::GlobalManager().ClearPlayers();
        AiUnitFixture::TearDown();
    }

    // One fixed step of the think managers, as the mission runs them.
    static void Step()
    {
        // Raised before the update, so that a log entry carries the number of the step it ran in.
        ++gStep;
        ComponentManagers2_UpdateGroupA();
    }

    // Can return null when the unit cannot be made, which is why the tests assert on the result
    // before using it.
    cAiUnit* Unit(const char* team = "Enemy", const char* className = "cAiUnit", const char* settingsKey = "")
    {
        cUnitDesc desc;
        desc.team = team;
        desc.className = className;
        desc.settingsKey = settingsKey;
        return MakeUnit(desc);
    }

    // Picks one unit's runs out of the common log and keeps their order, so back() is its latest
    // run.
    static std::vector<uint32_t> StepsRun(const cAiUnit* unit)
    {
        std::vector<uint32_t> steps;
        for (const cUpdateLog& entry : gUpdates)
            if (entry.mUnit == unit)
                steps.push_back(entry.mStep);
        return steps;
    }

    tFsmUpdateFunction mSavedUpdate = nullptr;
    tFsmEventFunction mSavedEvent = nullptr;
};

// The ids on both sides of the valid range are tried, and INT_MIN and INT_MAX catch an index
// calculation that would overflow before the range check.
TEST(BehaviourTables, IdsOutsideOneToThirtyTwoDispatchNothing)
{
    for (const int32_t id : {0, 33, -1, 34, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(StateMachine_GetUpdateFunction(id), nullptr);
        EXPECT_EQ(StateMachine_GetEventFunction(id), nullptr);
        EXPECT_FALSE(StateMachine_SetFunctions(id, &RecordUpdate, &RecordEvent));
        // Asked again after the refused call, to show that the refusal wrote nothing.
        EXPECT_EQ(StateMachine_GetUpdateFunction(id), nullptr);
    }
    // Behaviours that take no notices share the one that ignores them.
    for (const int32_t id : {5, 6, 11, 12, 14, 19, 20, 24, 29, 30, 31, 32})
        EXPECT_EQ(StateMachine_GetEventFunction(id), &FsmEvent_Ignore) << id;
}

// Id 33 still has a debug name although it dispatches nothing, so the name table is one entry
// longer than the range of behaviours; beyond it the answer is null.
TEST(BehaviourTables, DebugNamesAndEditorChoicesFollowTheIds)
{
    const struct
    {
        int32_t id;
        const char* name;
    } cases[] = {{0, "None"},       {7, "PatrolRandom"},         {10, "PathAB_attacker"},
                 {22, "Hind_Boss"}, {26, "ab_Heli_TargetsLocker"}, {32, "CutscenePathWalker"},
                 {33, "LAST_ONE"}};
    for (const auto& c : cases)
        EXPECT_STREQ(StateMachine_GetDebugName(c.id), c.name) << c.id;
    EXPECT_EQ(StateMachine_GetDebugName(34), nullptr);
    EXPECT_EQ(StateMachine_GetDebugName(-1), nullptr);

    // The editor stores the chosen position: choice i is id i.
    std::vector<std::string> choices;
    std::string text = STATE_MACHINE_EDITOR_CHOICES;
    // There is no condition in the loop head because the last choice has no comma after it: the
    // piece has to be stored before the loop may end.
    for (size_t start = 0, comma;; start = comma + 1)
    {
        comma = text.find(',', start);
        // For the last piece comma is npos, and substr cuts the resulting huge length at the end
        // of the text, so the whole remainder is taken.
        choices.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
    }
    // An ASSERT, since the lines below index into the vector; with one choice for each id from 0
    // to ab_MAX - 1, a missing or extra entry would shift the meaning of stored positions.
    ASSERT_EQ(choices.size(), static_cast<size_t>(ab_MAX));
    EXPECT_EQ(choices[ab_None], "Nincs");
    EXPECT_EQ(choices[ab_PatrolRandom], "RandomPatrol");
    EXPECT_EQ(choices[ab_CutscenePathWalker], "CutscenePathWalker");
}

TEST_F(UnitBehaviour, EachUnitRunsItsBehaviourAtItsPhaseThenEveryTenSteps)
{
    std::vector<cAiUnit*> units;
    for (int i = 0; i < 10; ++i)
    {
        units.push_back(Unit());
        ASSERT_NE(units.back(), nullptr);
        ASSERT_TRUE(units.back()->HasFSMRecord());
        ASSERT_TRUE(units.back()->SetStateMachine(TEST_BEHAVIOUR));
    }
    // Thirty steps cover three periods of ten, so three runs are expected of each unit whatever
    // its phase.
    for (int i = 0; i < 30; ++i)
        Step();
    std::vector<bool> firstSeen(10, false);
    for (const cAiUnit* unit : units)
    {
        // A unit with phase 7 runs first at step 10 - 7 = 3 and then at 13 and 23.
        const uint32_t phase = unit->GetBehaviourPhase();
        SCOPED_TRACE(phase);
        // Phase 9 runs at the first step, phase 0 at the tenth.
        const uint32_t first = phase == 0 ? 10u : 10u - phase;
        EXPECT_EQ(StepsRun(unit), (std::vector<uint32_t>{first, first + 10, first + 20}));
        // Steps count from 1 and the vector from 0. Two units with the same phase would mark the
        // same entry and leave the count below ten.
        firstSeen[first - 1] = true;
    }
    // Ten consecutive units spread over the ten steps of a period.
    EXPECT_EQ(std::count(firstSeen.begin(), firstSeen.end(), true), 10);
}

// If the first run falls on step 4, the request makes the unit run at step 5 as well, and the run
// after that comes at 15 and not at 14.
TEST_F(UnitBehaviour, RunStateMachineNextStepRunsTheNextStepWhateverThePhase)
{
    cAiUnit* unit = Unit();
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(unit->SetStateMachine(TEST_BEHAVIOUR));
    // Right after a run the phase is furthest from the next one.
    for (int i = 0; i < 10 && StepsRun(unit).empty(); ++i)
        Step();
    // The loop stops at the first run, and ten steps are enough to reach it from any phase;
    // exactly one entry is needed, as the next checks compare entry 0 with entry 1.
    ASSERT_EQ(StepsRun(unit).size(), 1u);
    unit->RunStateMachineNextStep();
    Step();
    ASSERT_EQ(StepsRun(unit).size(), 2u);
    EXPECT_EQ(StepsRun(unit)[1], StepsRun(unit)[0] + 1);
    // And the period counts from there.
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_EQ(StepsRun(unit).back(), StepsRun(unit)[1] + 10);
}

TEST_F(UnitBehaviour, PausedOrInactiveUnitsAndUnitsWithoutABehaviourFunctionRunNothing)
{
    cAiUnit* paused = Unit();
    cAiUnit* inactive = Unit();
    cAiUnit* none = Unit();
    ASSERT_TRUE(paused && inactive && none);
    for (cAiUnit* unit : {paused, inactive})
        ASSERT_TRUE(unit->SetStateMachine(TEST_BEHAVIOUR));
    paused->PauseStateMachine();
    inactive->SetActive(false);
    ASSERT_TRUE(none->SetStateMachine(ab_None));
    // Taken as a copy, because the unit's own row changes during the steps below.
    const cAiUnit::cFsmStepRow before = none->GetActiveStepRow();
    for (int i = 0; i < 20; ++i)
        Step();
    EXPECT_TRUE(gUpdates.empty());
    // The steps still shift for a behaviour with no function: it is stepped, it just does nothing.
    EXPECT_EQ(none->GetActiveStepRow().mPrevious, before.mCurrent);
    // The ten steps after resuming make up one period, so exactly one run has to appear, with no
    // catching up for the steps missed while paused.
    paused->ResumeStateMachine();
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_EQ(StepsRun(paused).size(), 1u);
}

TEST_F(UnitBehaviour, StepRowsShiftAfterEachUpdateAndANewStepShowsOnce)
{
    cAiUnit* unit = Unit();
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(unit->SetStateMachine(TEST_BEHAVIOUR));
    // Held by reference on purpose: every check below reads the unit's present row without
    // fetching it again.
    const cAiUnit::cFsmStepRow& row = unit->GetActiveStepRow();
    // A previous step of -1 marks a behaviour that has not been updated since it was set, and this
    // is what IsFsmStepUnstarted reports.
    EXPECT_EQ(row.mPrevious, -1);
    EXPECT_TRUE(unit->IsFsmStepUnstarted());

    // The update runs with current step 0 and chooses 5; the shift afterwards moves 0 into
    // mPrevious and 5 into mCurrent. The two differ, so the step counts as new.
    gNextStep = 5;
    unit->RunStateMachineNextStep();
    Step();
    EXPECT_EQ(row.mPrevious, 0);
    EXPECT_EQ(row.mCurrent, 5);
    EXPECT_EQ(row.mNext, 5);
    EXPECT_TRUE(unit->IsFsmStepNew());
    EXPECT_FALSE(unit->IsFsmStepUnstarted());

    // Nothing is chosen this time, so mNext stays 5 and the shift brings mPrevious up to mCurrent,
    // which ends the step's time as new.
    gNextStep = -1;
    unit->RunStateMachineNextStep();
    Step();
    EXPECT_EQ(row.mPrevious, 5);
    EXPECT_EQ(row.mCurrent, 5);
    EXPECT_FALSE(unit->IsFsmStepNew());

    // A step an event chose between updates is not current before the next update, and that
    // update may still choose another one, which wins.
    unit->SetFsmNextStep(8);
    EXPECT_EQ(unit->GetFsmStep(), 5);
    // The recorder replaces the waiting 8 with 9 before the row shifts, so 8 does not become the
    // current step.
    gNextStep = 9;
    unit->RunStateMachineNextStep();
    Step();
    EXPECT_EQ(unit->GetFsmStep(), 9);
}

TEST_F(UnitBehaviour, SettingABehaviourResetsItsStepsButNoneOnlyStopsTheDriver)
{
    cAiUnit* unit = Unit();
    ASSERT_NE(unit, nullptr);
    unit->SetDriver(std::make_unique<cDriver>(*unit));
    ASSERT_TRUE(unit->SetStateMachine(TEST_BEHAVIOUR));
    // Step 4, a cleared restart flag and enabled fire all differ from what setting a behaviour
    // leaves behind, so the checks below can see the reset.
    unit->SetFsmStepAll(4);
    unit->SetBehaviourRestartFlag(false);
    unit->GetWeapons().SetPrimaryFireEnabled(true);

    // The same id again still starts it over.
    ASSERT_TRUE(unit->SetStateMachine(TEST_BEHAVIOUR));
    EXPECT_EQ(unit->GetActiveStepRow().mPrevious, -1);
    EXPECT_EQ(unit->GetActiveStepRow().mCurrent, 0);
    EXPECT_EQ(unit->GetActiveStepRow().mNext, 0);
    EXPECT_TRUE(unit->GetBehaviourRestartFlag());
    EXPECT_FALSE(unit->GetWeapons().IsPrimaryFireEnabled());

    unit->SetFsmStepAll(4);
    // Setting the behaviour may have held the driver before, so the count is compared with its
    // value just before the change and not with a fixed number.
    const uint32_t stops = unit->GetDriver()->GetHoldCount();
    ASSERT_TRUE(unit->SetStateMachine(ab_None));
    // With ab_None the row keeps its 4s; the reset seen above belongs to real behaviours.
    EXPECT_EQ(unit->GetActiveStepRow().mPrevious, 4);
    EXPECT_EQ(unit->GetActiveStepRow().mCurrent, 4);
    EXPECT_EQ(unit->GetDriver()->GetHoldCount(), stops + 1);

    // An id no behaviour has is refused and changes nothing.
    for (const int id : {33, -1})
    {
        EXPECT_FALSE(unit->SetStateMachine(id));
        EXPECT_EQ(unit->GetStateMachine(), ab_None);
    }
    EXPECT_FALSE(unit->ChangeStateMachine(40, true));
    // Passing true also stores the id as the default, which is what RestoreDefaultStateMachine
    // returns to from ab_Alarm below.
    EXPECT_TRUE(unit->ChangeStateMachine(ab_Sniper, true));
    EXPECT_EQ(unit->GetDefaultStateMachine(), ab_Sniper);
    ASSERT_TRUE(unit->SetStateMachine(ab_Alarm));
    unit->RestoreDefaultStateMachine();
    EXPECT_EQ(unit->GetStateMachine(), ab_Sniper);
}

// With a base speed of 100 and a multiplier of 1.5 the limit is 150. Leaving ab_Heli_Follower
// brings it back to 100, while the other two cases must keep 150.
TEST_F(UnitBehaviour, LeavingTheHeliFollowerRestoresTheNormalSpeedAndOnlyThatDoes)
{
    const struct
    {
        int32_t from;
        float expectedLimit;
        bool changed;
    } cases[] = {{ab_Heli_Follower, 100.0f, true}, {ab_PatrolRandom, 150.0f, false}, {ab_None, 150.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.from);
        cAiUnit* unit = Unit();
        ASSERT_NE(unit, nullptr);
        unit->SetDriver(std::make_unique<cDriver>(*unit));
        ASSERT_TRUE(unit->SetStateMachine(c.from));
        cDriver& driver = *unit->GetDriver();
        driver.SetBaseMaxSpeed(100.0f);
        driver.SetSpeedMultiplier(1.5f);
        // Setting the speeds may raise change bits of its own, so they are cleared last and the
        // bit checked below can come only from the change of behaviour.
        driver.ClearChangeBits();
        ASSERT_TRUE(unit->SetStateMachine(ab_Sniper));
        EXPECT_FLOAT_EQ(driver.GetActMaxSpeed(), c.expectedLimit);
        EXPECT_EQ((driver.GetChangeBits() & cDriver::CHANGED_ACT_MAX_SPEED) != 0, c.changed);
    }
}

TEST_F(UnitBehaviour, NoticesReachTheRunningBehaviourOnlyWhileItsFunctionRuns)
{
    cAiUnit* unit = Unit();
    ASSERT_NE(unit, nullptr);
    // Without an event function nothing runs and a maneuver hears 0.
    ASSERT_TRUE(unit->SetStateMachine(ab_None));
    EXPECT_EQ(unit->NotifyBehaviourManeuver(3, 1, 2), 0);
    EXPECT_EQ(gSeen.mCalls, 0);

    ASSERT_TRUE(unit->SetStateMachine(TEST_BEHAVIOUR));
    // Each notice is checked twice: gSeen shows what the event function saw, and the unit's getter
    // shows that the notice is withdrawn once the call has returned.
    unit->NotifyBehaviourSoldierEvent();
    EXPECT_TRUE(gSeen.mSoldier);
    EXPECT_FALSE(unit->IsSoldierEventNotice());

    auto* bullet = reinterpret_cast<cBullet*>(unit);   // a pointer only passed along, never used
    unit->NotifyBehaviourBullet(bullet);
    EXPECT_EQ(gSeen.mBullet, bullet);
    // The soldier notice of the previous call must not show up beside the bullet, so one call
    // carries one kind of notice.
    EXPECT_FALSE(gSeen.mSoldier);
    EXPECT_EQ(unit->GetNoticeBullet(), nullptr);

    EXPECT_EQ(unit->NotifyBehaviourManeuver(3, 11, 12), 77);
    EXPECT_EQ(gSeen.mKind, 3);
    EXPECT_EQ(gSeen.mFirst, 11);
    EXPECT_EQ(gSeen.mSecond, 12);
    EXPECT_EQ(unit->GetManeuverNotice(), 0);

    unit->OnCloseImpact(VisVector_cl(4.0f, 5.0f, 6.0f, 1.0f));
    EXPECT_TRUE(gSeen.mCloseImpact);
    EXPECT_FLOAT_EQ(gSeen.mImpactX, 4.0f);
    EXPECT_FALSE(unit->IsCloseImpactNotice());
    // The flag is cleared after the call but the position of the impact stays on the unit.
    EXPECT_FLOAT_EQ(unit->GetCloseImpact().z, 6.0f);
    // Soldier event, bullet, maneuver and impact make four calls; the maneuver sent under ab_None
    // reached no function and is not counted.
    EXPECT_EQ(gSeen.mCalls, 4);
}

// The script event itself is posted in play: see the outpost's life test.
TEST_F(UnitBehaviour, InfantryAsksForAVehiclePickupOnItsFirstCloseImpactOnly)
{
    // A request needs both the cMachineGunAI class and the parameter set to 1. The null value
    // leaves the parameter unset, which has to act like 0.
    const struct
    {
        const char* className;
        const char* value;
        int expectedRequests;
    } cases[] = {{"cMachineGunAI", "1", 1}, {"cMachineGunAI", "0", 0}, {"cMachineGunAI", nullptr, 0},
                 {"cAiUnit", "1", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.className) + " " + (c.value ? c.value : "unset"));
        // All cases run in one test, so the call count of the previous case has to be cleared
        // here.
        gSeen = {};
        cAiUnit* unit = Unit("Enemy", c.className, std::strcmp(c.className, "cMachineGunAI") == 0 ? "Soldier" : "");
        ASSERT_NE(unit, nullptr);
        unit->SetObjectKey("picked");
        ASSERT_TRUE(unit->SetStateMachine(TEST_BEHAVIOUR));
        if (c.value)
            unit->SetBehaviourParameter("EnableVehiclePickupOnCloseImpact", c.value);
        for (int i = 0; i < 3; ++i)
            unit->OnCloseImpact(VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f));
        // Every impact still reaches the behaviour.
        EXPECT_EQ(gSeen.mCalls, 3);
        EXPECT_EQ(unit->IsVehiclePickupRequested(), c.expectedRequests == 1);
    }
}

TEST_F(UnitBehaviour, TimersExpireAfterTheirPeriodsAndShareTheirDefault)
{
    // No event function is needed here; this replaces the recorders of SetUp, and TearDown still
    // restores the functions saved before them.
    ASSERT_TRUE(StateMachine_SetFunctions(TEST_BEHAVIOUR, &TimedBehaviour, nullptr));
    // Each update takes 0.5 seconds off, starting with the one that starts the timer. From 1.1 it
    // leaves 0.6 and 0.1 and expires at the third update; from 0.5 it leaves exactly 0 after the
    // first and expires at the second.
    const struct
    {
        float seconds;
        int expiresAt;   // floor(d / 0.5) + 1
    } cases[] = {{0.0f, 1}, {0.3f, 1}, {0.5f, 2}, {1.0f, 3}, {1.1f, 3}, {4.0f, 9}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        cAiUnit* unit = Unit();
        ASSERT_NE(unit, nullptr);
        ASSERT_TRUE(unit->SetStateMachine(TEST_BEHAVIOUR));
        gTimerStart = c.seconds;
        int expiredAt = 0;
        // The longest period expires at update 9, so twelve updates leave a few more to show that
        // the timer stays expired.
        for (int update = 1; update <= 12; ++update)
        {
            // Makes every step an update, so the count of updates does not depend on the unit's
            // phase.
            unit->RunStateMachineNextStep();
            Step();
            if (gTimerExpired && expiredAt == 0)
                expiredAt = update;
            // Once expired it keeps saying so.
            if (expiredAt != 0)
            {
                EXPECT_TRUE(gTimerExpired) << update;
            }
        }
        EXPECT_EQ(expiredAt, c.expiresAt);
        // An active unit would go on running TimedBehaviour during the later cases and overwrite
        // gTimerExpired.
        unit->SetActive(false);
    }
    // Laid out once: the counter at 0, the timer's five bytes behind it; the cursor stays.
    ASSERT_NE(gTimer, nullptr);
    EXPECT_EQ(gCounter->GetOffset(), 0);
    EXPECT_EQ(gTimerCursor, 9);

    // Two units: the same offsets in their own memories, one default for both.
    cAiUnit* first = Unit();
    cAiUnit* second = Unit();
    ASSERT_TRUE(first && second);
    for (cAiUnit* unit : {first, second})
        ASSERT_TRUE(unit->SetStateMachine(TEST_BEHAVIOUR));
    // With the second unit paused only the first one runs, so the second one's counter has to stay
    // at 0.
    second->PauseStateMachine();
    gTimerStart = 3.0f;
    first->RunStateMachineNextStep();
    Step();
    EXPECT_FLOAT_EQ(gTimer->GetDefault(), 3.0f);
    // The variables read and write whichever memory is current, so the test has to choose a unit's
    // memory itself once no update is running.
    FsmMemory_SetCurrent(second->GetBehaviourMemory());
    // The second unit did not start a timer of its own, yet it gets 3 seconds: the default is kept
    // in the shared timer object and the time left in the unit's memory.
    const_cast<cFsmTimer*>(gTimer)->StartDefault();
    EXPECT_FLOAT_EQ(gTimer->GetTimeLeft(), 3.0f);
    EXPECT_EQ(gCounter->Get(), 0);
    FsmMemory_SetCurrent(first->GetBehaviourMemory());
    EXPECT_EQ(gCounter->Get(), 1);
    EXPECT_FLOAT_EQ(gTimer->GetTimeLeft(), 2.5f);
    const_cast<cFsmTimer*>(gTimer)->Disable();
    // A disabled timer neither expires nor counts down, so the 2.5 seconds are still there after
    // this update.
    EXPECT_FALSE(const_cast<cFsmTimer*>(gTimer)->Update());
    EXPECT_FLOAT_EQ(gTimer->GetTimeLeft(), 2.5f);

    // Another behaviour and back: the memory keeps what was written.
    ASSERT_TRUE(first->SetStateMachine(ab_Sniper));
    // Setting the behaviour resets the step row but not the memory, so a behaviour must initialise
    // its variables in its unstarted step if it needs fresh values.
    ASSERT_TRUE(first->SetStateMachine(TEST_BEHAVIOUR));
    FsmMemory_SetCurrent(first->GetBehaviourMemory());
    EXPECT_EQ(gCounter->Get(), 1);
}

TEST(FsmVariables, AVariablePastTheMemoryIsRefusedAndReadsNothing)
{
    uint8_t memory[FSM_MEMORY_BYTES] = {};
    // Three bytes are left: too few for the int's four, enough for a single byte.
    int32_t cursor = FSM_MEMORY_BYTES - 3;
    cFsmInt tooLate(cursor, "tooLate");
    // A refused variable leaves the cursor where it was, so the next one that fits takes that very
    // place.
    EXPECT_EQ(cursor, FSM_MEMORY_BYTES - 3);
    cFsmByte lastByte(cursor, "lastByte");
    EXPECT_EQ(lastByte.GetOffset(), FSM_MEMORY_BYTES - 3);
    FsmMemory_SetCurrent(memory);
    // Writing to a refused variable is ignored and reading it gives 0, so no byte past the array
    // is touched.
    tooLate.Set(123);
    EXPECT_EQ(tooLate.Get(), 0);
    lastByte.Set(9);
    EXPECT_EQ(memory[FSM_MEMORY_BYTES - 3], 9);
    // Outside an update there is no memory to touch.
    FsmMemory_SetCurrent(nullptr);
    lastByte.Set(1);
    EXPECT_EQ(lastByte.Get(), 0);
    // The 9 is still there, so the write made without a current memory did not reach the old one.
    EXPECT_EQ(memory[FSM_MEMORY_BYTES - 3], 9);
}

TEST_F(UnitBehaviour, TeamMarkersShowHostilityToTheLocalPlayerAndNeutralsGetNone)
{
    cAiUnit* own = Unit("Player");
    ASSERT_NE(own, nullptr);
    // The marker depends on how the unit's team stands to the local player, so player 0 needs a
    // unit before any marker is shown.
    MyGameManager::GlobalManager().GetPlayer(0)->SetControlledUnit(own);
    const struct
    {
        int team;
        bool light;
        VColorRef colour;
        float intensity;
    } cases[] = {{1, true, VColorRef(0, 0, 255, 255), 5.0f},
                 {6, true, VColorRef(0, 192, 0, 192), 3.0f},
                 {2, false, {}, 0.0f},
                 {11, false, {}, 0.0f},
                 {13, false, {}, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.team);
        cAiUnit* unit = Unit("Enemy");
        ASSERT_NE(unit, nullptr);
        // Chosen to differ from the 3 that the other lit case expects, so the test can tell that
        // the hostile case alone uses this field.
        unit->mMarkerHostileIntensity = 5.0f;
        unit->mMarkerHeightOffset = 40.0f;
        unit->mMarkerRadius = 300.0f;
        unit->UpdateTeamMarker(true);   // an old light, released by the next showing
        ASSERT_NE(unit->GetTeamMarkerLight(), nullptr);
        ASSERT_TRUE(unit->SetTeam(c.team));
        // Counted while the old light still exists: replacing it leaves the number unchanged, and
        // dropping it without a successor lowers it by one.
        const int livingBefore = VisLightSource_cl::GetLiveCount();
        unit->UpdateTeamMarker(true);
        VisLightSource_cl* light = unit->GetTeamMarkerLight();
        EXPECT_EQ(light != nullptr, c.light);
        EXPECT_EQ(unit->HasHighlight(), c.light);
        // The old light is gone either way; a new one replaces it only for the marked kinds.
        EXPECT_EQ(VisLightSource_cl::GetLiveCount(), livingBefore - (c.light ? 0 : 1));
        if (light)
        {
            EXPECT_EQ(light->GetColor(), c.colour);
            EXPECT_FLOAT_EQ(light->GetIntensity(), c.intensity);
            EXPECT_FLOAT_EQ(light->GetRadius(), 300.0f);
            EXPECT_FLOAT_EQ(light->GetPosition().z, unit->GetPosition().z + 40.0f);
            EXPECT_FALSE(light->GetUseCorona());
            if (const cMission* mission = MyGameManager::GlobalManager().GetMission())
            {
                EXPECT_FLOAT_EQ(light->GetFadeFar(), mission->mFarClipDistance) << "faded by the level's far clip";
            }
        }
        // Taking the unit over hides its marker.
        unit->SetControllingPlayer2(MyGameManager::GlobalManager().GetPlayer(1));
        EXPECT_EQ(unit->GetTeamMarkerLight(), nullptr);
        EXPECT_FALSE(unit->HasHighlight());
    }
}

TEST_F(UnitBehaviour, AMarkedUnitLosesItsLightAndHighlightWhenItDiesOrLeavesPlay)
{
    cAiUnit* own = Unit("Player");
    ASSERT_NE(own, nullptr);
    MyGameManager::GlobalManager().GetPlayer(0)->SetControlledUnit(own);
    // Dying and being deactivated are separate ways out of play, and both have to release the
    // light and the highlight record.
    for (const bool dies : {true, false})
    {
        SCOPED_TRACE(dies ? "killed" : "deactivated");
        cAiUnit* unit = Unit("Enemy");
        ASSERT_NE(unit, nullptr);
        ASSERT_TRUE(unit->IsActive());
        unit->mMarkerHeightOffset = 40.0f;
        // Both counts are taken before the marker exists, so coming back to them at the end proves
        // that nothing was left behind.
        const int livingBefore = VisLightSource_cl::GetLiveCount();
        const uint32_t highlightsBefore = tComponentManager2<cUnitHighlightComponent>::Instance().GetCount();
        unit->UpdateTeamMarker(true);
        ASSERT_NE(unit->GetTeamMarkerLight(), nullptr);
        ASSERT_TRUE(unit->HasHighlight());
        // The highlight is a live record of its manager, riding at the marker's height.
        auto& highlights = tComponentManager2<cUnitHighlightComponent>::Instance();
        EXPECT_EQ(highlights.GetCount(), highlightsBefore + 1);
        // The highlight's position is checked only after a step, when the managers have had their
        // update.
        Step();
        ASSERT_NE(unit->GetHighlight(), nullptr);
        EXPECT_NEAR(unit->GetHighlight()->mPosition.z, unit->GetPosition().z + 40.0f, 1e-3f);

        if (dies)
            unit->Die();
        else
            unit->SetActive(false);
        EXPECT_EQ(unit->GetTeamMarkerLight(), nullptr);
        EXPECT_FALSE(unit->HasHighlight());
        EXPECT_EQ(VisLightSource_cl::GetLiveCount(), livingBefore);
        EXPECT_EQ(highlights.GetCount(), highlightsBefore);
    }
}

TEST_F(UnitBehaviour, OnlyASecondSlotPlayerScoresItsVictims)
{
    cAiUnit* victim = Unit("Enemy", "cAiUnit", "Victim");
    ASSERT_NE(victim, nullptr);
    cPlayer* first = MyGameManager::GlobalManager().GetPlayer(0);
    cPlayer* second = MyGameManager::GlobalManager().GetPlayer(1);

    cAiUnit* byFirst = Unit("Player");
    ASSERT_NE(byFirst, nullptr);
    // A unit held through the first slot adds nothing to its player's counter, which is why 0 is
    // expected although the victim is worth 25.
    byFirst->SetControllingPlayer1(first);
    byFirst->AddKillScore(victim);
    EXPECT_EQ(first->GetScoreCounter(), 0);

    cAiUnit* bySecond = Unit("Player");
    ASSERT_NE(bySecond, nullptr);
    bySecond->SetControllingPlayer2(second);
    bySecond->AddKillScore(victim);
    // A null victim is accepted and adds nothing, so the counter below shows 25 from the one real
    // kill.
    bySecond->AddKillScore(nullptr);
    EXPECT_EQ(second->GetScoreCounter(), 25);

    bySecond->DetachPlayer(second);
    EXPECT_FALSE(bySecond->IsPlayerControlled());
    // Once the player is detached the same kill has nobody to score for, and the counter stays at
    // 25.
    bySecond->AddKillScore(victim);
    EXPECT_EQ(second->GetScoreCounter(), 25);
}

TEST_F(UnitBehaviour, ControllersActivateTheUnitAndTakeItsWeapons)
{
    cAiUnit* unit = Unit("Player");
    ASSERT_NE(unit, nullptr);
    unit->SetActive(false);
    ASSERT_FALSE(unit->IsActive());
    unit->SetControllingPlayer1(MyGameManager::GlobalManager().GetPlayer(0));
    EXPECT_TRUE(unit->IsPlayerControlled());
    // The slot is already filled at this point; OnControllerChanged is the call after which the
    // unit is expected to be active.
    unit->OnControllerChanged();
    EXPECT_TRUE(unit->IsActive());
    unit->DetachPlayer(MyGameManager::GlobalManager().GetPlayer(1));   // not its player: stays
    EXPECT_TRUE(unit->IsPlayerControlled());
    unit->DetachPlayer(MyGameManager::GlobalManager().GetPlayer(0));
    EXPECT_FALSE(unit->IsPlayerControlled());
}

TEST_F(UnitBehaviour, APlayerTakingAUnitWakesItAndLeavingHandsItsWeaponsBackOnlyWhenNobodyFliesIt)
{
    cAiUnit* unit = Unit("Player", "cAiUnit", "Armed");
    ASSERT_NE(unit, nullptr);
    // The Armed settings put Rifle into the primary set, and its flag shows who has control of the
    // weapons.
    cWeapon* rifle = unit->GetWeapons().GetSet(true).GetWeapon(0, 0);
    ASSERT_NE(rifle, nullptr);
    unit->SetActive(false);
    ASSERT_FALSE(unit->IsActive());
    cPlayer* first = MyGameManager::GlobalManager().GetPlayer(0);
    cPlayer* second = MyGameManager::GlobalManager().GetPlayer(1);

    first->SetControlledUnit(unit);
    EXPECT_TRUE(unit->IsActive()) << "a player's unit takes part in play";
    EXPECT_TRUE(rifle->IsPlayerControlled());
    // The second player comes and goes while the first one stays, so the weapons may be handed
    // back only when the last player leaves.
    second->SetControlledUnit(unit);
    second->SetControlledUnit(nullptr);
    EXPECT_TRUE(unit->IsPlayerControlled());
    EXPECT_TRUE(rifle->IsPlayerControlled()) << "the first player still fires it";
    first->SetControlledUnit(nullptr);
    EXPECT_FALSE(unit->IsPlayerControlled());
    EXPECT_FALSE(rifle->IsPlayerControlled());
    EXPECT_TRUE(unit->IsActive()) << "leaving does not take the unit out of play";
}

TEST_F(UnitBehaviour, TheEnemyCountFollowsTheTeam)
{
    const struct
    {
        int team;
        bool enemy;
    } cases[] = {{0, false}, {1, true},  {2, false},  {3, false},  {4, true},  {5, true},  {6, false}, {7, true},
                 {8, true},  {9, true},  {10, true},  {11, false}, {12, false}, {13, false}, {14, false}};
    // One unit goes through all the teams, so the answer has to follow SetTeam and cannot be fixed
    // when the unit is made.
    cAiUnit* unit = Unit();
    ASSERT_NE(unit, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.team);
        ASSERT_TRUE(unit->SetTeam(c.team));
        EXPECT_EQ(unit->CountsAsEnemy(), c.enemy);
    }
    // The mission's marker overrides the team.
    ASSERT_TRUE(unit->SetTeam(0));
    // Both directions are tried: team 0 does not count but marker kind 4 makes it count, and team
    // 1 counts but kind 2 takes it out.
    unit->mMarkerKind = 4;
    EXPECT_TRUE(unit->CountsAsEnemy());
    ASSERT_TRUE(unit->SetTeam(1));
    unit->mMarkerKind = 2;
    EXPECT_FALSE(unit->CountsAsEnemy());
}
}
