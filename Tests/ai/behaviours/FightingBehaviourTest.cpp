/*
 * Puts armed units into scripted worlds and checks, update by update, which behaviour step they
 * are in, which move orders they gave, and how their fire flag and speed stand. Fighter builds a
 * unit with a recording driver, a cover follower and a recording area and starts a behaviour. For
 * each table row RunScenario then lets ApplyWorld change the world, runs Update, and compares
 * order counts from before and after. Rows depend on their order, because target, route and step
 * carry over. The cover machines of two behaviours are also tested directly, through their own
 * states and timers.
 */
#include "nav/UnitMovesSupport.h"

#include "ai/behaviours/BehaviourEvents.h"
#include "ai/behaviours/FightingBehaviours.h"
#include "ai/behaviours/RoamingBehaviours.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/behaviours/cFleeAttackToCover.h"
#include "ai/behaviours/cPanicComponent.h"
#include "ai/behaviours/cRamboCoverToDestionation.h"
#include "core/DebugLog.h"
#include "core/cMersenneTwister.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Fighter makes its units under the Soldier key, which names the Rifle entry as their primary
// weapon. The foes are made without naming a key.
constexpr const char* SETTINGS = R"(
Rifle.WeaponCategory = Ballistic
Soldier.mWeaponNamePrimary = Rifle
)";

// These two are the percentages Fighter sets as behaviour parameters, divided by 100: 250 gives
// 2.5 and 50 gives 0.5. Change both places together, or the speed checks fail.
constexpr float ATTACK_SPEED = 2.5f;
constexpr float TRAVEL_SPEED = 0.5f;

// A follower whose cover moves answer as the test says and are counted; a cover found puts
// the unit on its way (a route point).
class cCoverFollower : public cScriptedFollower
{
public:
    bool LeaveCover() override
    {
        // Tries are counted, not successes: a refused leave raises the count as well. A row that
        // makes the leave fail can therefore expect an empty order, since that form does not look
        // at leaves.
        ++mLeaves;
        return mLeaveOk;
    }
    bool TakeCoverFromTarget() override { return Take(); }
    bool TakeCoverAgainstTarget() override { return Take(); }
    bool TakeCoverToward(const VisVector_cl& position) override
    {
        // The goal is kept even when no cover is found, so a test can check where the unit wanted
        // to go regardless of the outcome.
        mToward.push_back(position);
        return Take();
    }
    bool IsCoverSafeFromTarget() const override { return mSafe; }
    bool IsCoverEntityDead() const override { return mCoverDead; }

    bool mCoverFound = false;
    bool mLeaveOk = true;
    bool mSafe = true;
    bool mCoverDead = false;
    int mTakes = 0;
    int mLeaves = 0;
    std::vector<VisVector_cl> mToward;
    // Borrowed from the unit's driver, which owns the route; Fighter sets it. While it is null, a
    // cover found adds no route point.
    cRoute* mRoute = nullptr;

private:
    bool Take()
    {
        // All three cover moves end here, and a failed search counts too. Only a cover found adds
        // the route point, which keeps the route from being empty until a row with W_END_ROUTE, or
        // FinishRoute, clears it and so plays the arrival.
        ++mTakes;
        if (mCoverFound && mRoute)
            (void)mRoute->AddPoint(MarkedPoint(50.0f, 300));
        return mCoverFound;
    }
};

// What the scripted world does before an update.
enum eWorld : unsigned
{
    // The values are single bits, so a row can join several with |. The unsigned base type lets
    // the joined value initialise an unsigned field in the tables without a narrowing conversion.
    W_NONE = 0,
    W_TARGET = 1u << 0,        // the foe becomes the unit's target
    W_NO_TARGET = 1u << 1,     // the target is gone
    W_END_ROUTE = 1u << 2,     // the route is done
    W_SOLDIER = 1u << 3,       // a soldier event
    W_IMPACT = 1u << 4,        // a close impact
    W_CALM = 1u << 5,          // the panic is over
    W_COVER = 1u << 6,         // cover is found from now on
    W_NO_COVER = 1u << 7,
    W_COVER_DEAD = 1u << 8,    // the cover's owner died
    W_UNSAFE = 1u << 9,        // the cover no longer shields
    W_IN_COVER = 1u << 10,     // the unit sits in its cover
    W_AREA_FAILS = 1u << 11,   // the area finds no point
    W_LEAVE_FAILS = 1u << 12,
};

// One row of a behaviour's scenario: the world's doings, how many updates (or, with until,
// at most how many until the step is reached), then what the unit shows.
struct cRow
{
    const char* what;
    unsigned world;
    int step;
    const char* order = nullptr;   // "approach", "wander", "flee", "cover", "leave", "": none, null: unchecked
    int primary = -1;              // the primary fire flag, -1 unchecked
    float speed = 0.0f;            // the driver's speed multiplier, 0 unchecked
    // Without until, exactly this many updates run. One update stands for 0.5 s, so 21 of them
    // make 10.5 s and outlast a wait of at most 10 s whatever the random draw was.
    int times = 1;
    // Ends the row as soon as the step is reached. If the limit passes first, the step check after
    // the loop fails, so a random wait is tested against its upper bound only.
    bool until = false;
};

class FightingBehaviours : public AiUnitFixture
{
protected:
    FightingBehaviours() : AiUnitFixture(SETTINGS) {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The roaming slots are filled before the fighting ones; the slot test below relies on
        // both being registered and checks that the second leaves the first alone.
        RoamingBehaviours_Register();
        BehaviourEvents_Register();
        FightingBehaviours_Register();
        // A fixed seed makes the random waits and choices the same in each run, which the counts
        // over 40 trials need.
        cMersenneTwister::Global().Seed(4711);
        cPanicComponentManager::Instance().Reset();
    }

    void TearDown() override
    {
        cPanicComponentManager::Instance().Reset();
        // The panic manager is one shared instance. Sources it still counts after the reset are
        // processed until none is left, so that none reaches the next test.
        while (cPanicComponentManager::Instance().GetSourceCount() > 0)
            cPanicComponentManager::Instance().ProcessSources();
        mAreas.clear();
        AiUnitFixture::TearDown();
    }

    // Each call makes a new unit, area and foe and points the fixture's members at them. Counts
    // and world changes then concern the latest fighter only; an earlier one still runs but can no
    // longer be steered through ApplyWorld. Parameters are set before the behaviour starts.
    // Returns null if the unit could not be made, which callers check first.
    cAiUnit* Fighter(int behaviour, const char* runToCover = nullptr)
    {
        cAiUnit* unit = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f), "Soldier");
        if (!unit)
            return nullptr;
        auto driver = std::make_unique<cRecordingDriver>(*unit);
        mDriver = driver.get();
        unit->SetDriver(std::move(driver));
        auto follower = std::make_unique<cCoverFollower>();
        mFollower = follower.get();
        // Ties the follower to this unit's own driver, so that a cover found shows up as a route
        // the behaviour can see.
        mFollower->mRoute = &mDriver->GetRoute();
        unit->SetPathFollower(std::move(follower));
        mAreas.push_back(std::make_unique<cRecordingArea>());
        mArea = mAreas.back().get();
        unit->SetArea(mArea, false);
        unit->SetBehaviourParameter("UnitAttackSpeedPercent", "250");
        unit->SetBehaviourParameter("UnitTravelSpeedPercent", "50");
        if (runToCover)
            unit->SetBehaviourParameter("RunToCover", runToCover);
        mFoe = MakeUnit("Player", VisVector_cl(600.0f, 0.0f, 0.0f));
        EXPECT_TRUE(unit->SetStateMachine(behaviour));
        return unit;
    }

    static void Update(cAiUnit* unit)
    {
        unit->RunStateMachineNextStep();
        unit->UpdateStateMachine();
    }

    int Queries(const char* name) const
    {
        int count = 0;
        for (const cRecordingArea::cCall& call : mArea->mCalls)
            count += call.mQuery == name ? 1 : 0;
        return count;
    }

    struct cCounts
    {
        int approach, wander, flee, cover, leave;
    };
    // The area's call list and the follower's counters only grow during a test, so a single count
    // says little. RunScenario takes one before and one after a row and uses the difference.
    cCounts Counts() const
    {
        return {Queries("PlanRouteToPoint"), Queries("PlanRouteToRandomPoint"), Queries("PlanRouteAwayFrom"),
                mFollower->mTakes, mFollower->mLeaves};
    }

    // Target changes come before the soldier event and the impact, so the unit's handlers for
    // these already meet the row's target. Within one row the order of the bits as written in the
    // table does not matter.
    void ApplyWorld(cAiUnit* unit, unsigned world)
    {
        if (world & W_TARGET)
            unit->SetTarget(mFoe);
        if (world & W_NO_TARGET)
            unit->SetTarget(nullptr);
        if (world & W_END_ROUTE)
            mDriver->GetRoute().Clear();
        if (world & W_CALM)
            unit->RemovePanicRecord();
        // Cover found is a lasting switch: once W_COVER is given, later rows find cover too until
        // W_NO_COVER turns it off. The target and a removed panic record also last beyond their
        // row.
        if (world & W_COVER)
            mFollower->mCoverFound = true;
        if (world & W_NO_COVER)
            mFollower->mCoverFound = false;
        // These four answers are set anew on each call, so they hold for one row only. A row
        // without W_AREA_FAILS makes the area succeed again, and a cover whose owner died in one
        // row counts as alive in the next unless the bit is repeated.
        mFollower->mCoverDead = (world & W_COVER_DEAD) != 0;
        mFollower->mSafe = (world & W_UNSAFE) == 0;
        mFollower->mLeaveOk = (world & W_LEAVE_FAILS) == 0;
        mArea->mSucceed = (world & W_AREA_FAILS) == 0;
        if (world & W_IN_COVER)
            SeatInCover(*unit);
        if (world & W_SOLDIER)
            unit->NotifyBehaviourSoldierEvent();
        if (world & W_IMPACT)
            unit->OnCloseImpact(VisVector_cl(20.0f, 0.0f, 0.0f, 1.0f));
    }

    // Plays the rows in order on one unit. A wrong step ends the scenario, since the later rows
    // start from it, while wrong orders, fire or speed are reported and the rows go on. The fatal
    // check returns from this method only, so the test body continues after it.
    void RunScenario(cAiUnit* unit, const std::vector<cRow>& rows)
    {
        for (const cRow& row : rows)
        {
            const cCounts before = Counts();
            int n = 0;
            // The world is applied before each update of the row, not just once. In a row of 21
            // updates with W_END_ROUTE the route is cleared 21 times, which lets waits that count
            // only at a route end run on. At least one update is made.
            do
            {
                ApplyWorld(unit, row.world);
                Update(unit);
                ++n;
            } while (n < row.times && !(row.until && unit->GetFsmStep() == row.step));
            const cCounts after = Counts();
            ASSERT_EQ(unit->GetFsmStep(), row.step) << row.what;
            if (row.order)
            {
                const int grew[] = {after.approach - before.approach, after.wander - before.wander,
                                    after.flee - before.flee, after.cover - before.cover, after.leave - before.leave};
                const char* const names[] = {"approach", "wander", "flee", "cover", "leave"};
                for (int i = 0; i < 5; ++i)
                {
                    // An empty order demands that the first four counts stay put. Leaves are left
                    // out by the i < 4, because leaving a cover, or trying to, is not held against
                    // a row that expects no move.
                    if (row.order[0] == '\0' && i < 4)
                    {
                        EXPECT_EQ(grew[i], 0) << row.what << ": no " << names[i];
                    }
                    // A named order needs its own count to grow and says nothing of the others:
                    // "approach" still passes if cover was tried in vain first. A name that is not
                    // in the list would check nothing.
                    if (std::strcmp(row.order, names[i]) == 0)
                    {
                        EXPECT_GT(grew[i], 0) << row.what << ": " << names[i];
                    }
                }
            }
            if (row.primary >= 0)
            {
                EXPECT_EQ(unit->GetWeapons().IsPrimaryFireEnabled(), row.primary == 1) << row.what;
            }
            if (row.speed > 0.0f)
            {
                EXPECT_FLOAT_EQ(mDriver->GetSpeedMultiplier(), row.speed) << row.what;
            }
        }
    }

    // Seated by the follower's own cover moves in a sandbag east of the unit, toward its target;
    // the first time the sandbag is placed and listed by the unit's area.
    void SeatInCover(cAiUnit& unit)
    {
        // Lets a row repeat W_IN_COVER without seating the unit twice, as the row in which the
        // cover stops shielding does.
        if (mFollower->IsInCover())
            return;
        if (mArea->GetCoverEntities().empty())
        {
            auto* sandbag = Create<cStaticBaseEntity>("cStaticBaseEntity", VisVector_cl(100.0f, 0.0f, 0.0f));
            ASSERT_TRUE(ListSandbag(*mArea, sandbag));
        }
        ASSERT_TRUE(WalkIntoCover(unit, cUnitPathFollower::CoverState_InCover));
    }

    // The driver reports its route done: the attached cover machine hears it.
    void FinishRoute()
    {
        // Clearing comes first, so the route is already empty when the driver reports it. Rows
        // that use W_END_ROUTE only clear the route and send no report; that is enough for step
        // behaviours, but the cover machines react to the report.
        mDriver->GetRoute().Clear();
        mDriver->StartRoute(true);
    }

    cRecordingDriver* mDriver = nullptr;
    cCoverFollower* mFollower = nullptr;
    cRecordingArea* mArea = nullptr;
    cAiUnit* mFoe = nullptr;
    std::vector<std::unique_ptr<cRecordingArea>> mAreas;
};
}

TEST_F(FightingBehaviours, EveryFightingSlotHoldsItsUpdateAndEventFunctions)
{
    struct cSlot
    {
        int32_t id;
        tFsmUpdateFunction update;
        tFsmEventFunction event;
    };
    // Two slots share general event functions: ab_Flee panics on a close impact, and
    // ab_RamboCoverToDestination ignores its events. The others pair an update with an event
    // function of the same name.
    const cSlot slots[] = {
        {ab_Rambo, &FsmUpdate_Rambo, &FsmEvent_Rambo},
        {ab_RamboCover, &FsmUpdate_RamboAttackToCover, &FsmEvent_RamboAttackToCover},
        {ab_FleeAttack, &FsmUpdate_FleeAttackToCover, &FsmEvent_FleeAttackToCover},
        {ab_Flee, &FsmUpdate_FleeToCover, &FsmEvent_PanicOnCloseImpact},
        {ab_RamboCoverChange, &FsmUpdate_RamboCoverChange, &FsmEvent_RamboCoverChange},
        {ab_RamboCoverToDestination, &FsmUpdate_RamboCoverToDestination, &FsmEvent_Ignore},
        {ab_RamboLastActionHero, &FsmUpdate_RamboLastActionHero, &FsmEvent_RamboLastActionHero},
        {ab_RespondToCover, &FsmUpdate_RespondToCover, &FsmEvent_RespondToCover},
    };
    for (const cSlot& slot : slots)
    {
        EXPECT_EQ(StateMachine_GetUpdateFunction(slot.id), slot.update) << slot.id;
        EXPECT_EQ(StateMachine_GetEventFunction(slot.id), slot.event) << slot.id;
    }
    EXPECT_EQ(StateMachine_GetUpdateFunction(ab_Wandering), &FsmUpdate_Wandering) << "the roaming slots stay";
}

TEST_F(FightingBehaviours, RamboRoamsFightsEvadesAndPanicsUntilCalmAndIdle)
{
    cAiUnit* unit = Fighter(ab_Rambo);
    ASSERT_NE(unit, nullptr);
    // Here step 0 roams, 1 fights, 3 evades and 4 panics. Leaving the panic takes two things, calm
    // and no route. In the row before last the unit is calm but the area gives it a new walk, so
    // it stays; in the last row the area fails as well, and it goes back to roaming.
    RunScenario(unit, {
        {"first update: stands out its wait", W_NONE, 0, ""},
        {"the wait (5 to 10 s) runs out at a route end: it walks on", W_END_ROUTE, 0, "wander", -1, TRAVEL_SPEED, 21},
        {"a target shows: fire on, to the fight", W_TARGET, 1, nullptr, 1},
        {"fights: approaches at attack speed", W_NONE, 1, "approach", 1, ATTACK_SPEED},
        {"the target is gone: roams again", W_NO_TARGET, 0, ""},
        {"a target again", W_TARGET, 1, "", 1},
        {"a soldier event: the fight step still runs, then the evasion", W_SOLDIER, 3, "approach"},
        {"evades toward the target", W_NONE, 3, "approach", -1, ATTACK_SPEED},
        {"arrived: fights again", W_END_ROUTE, 1, ""},
        {"a close impact: panic", W_IMPACT, 4, nullptr},
        {"runs around at attack speed", W_NONE, 4, "wander", -1, ATTACK_SPEED},
        {"still panicking at the route's end: runs on", W_END_ROUTE, 4, "wander"},
        {"calm, but the new walk keeps it busy", W_END_ROUTE | W_CALM, 4, "wander"},
        {"calm and nowhere to go: roams", W_END_ROUTE | W_AREA_FAILS, 0, nullptr},
    });
}

TEST_F(FightingBehaviours, RamboWithNeverStopWalksOnAtEveryRouteEnd)
{
    cAiUnit* unit = Fighter(ab_Rambo);
    ASSERT_NE(unit, nullptr);
    // Does away with the wait of 5 to 10 s seen in the test above: the first update at a route end
    // already gives a walk order.
    unit->SetNeverStop(true);
    RunScenario(unit, {
        {"walks at once", W_END_ROUTE, 0, "wander"},
        {"and again at the next end", W_END_ROUTE, 0, "wander"},
        {"a pending route is walked", W_NONE, 0, ""},
    });
}

TEST_F(FightingBehaviours, RamboAttackToCoverFightsFromCoverAndLeavesItWhenTheTargetGoes)
{
    cAiUnit* unit = Fighter(ab_RamboCover);
    ASSERT_NE(unit, nullptr);
    // Step 2 evades and step 3 panics here. Cover stays available from the row that finds it, so
    // the impact row has to switch it off; otherwise the panicking unit would find cover and the
    // approach expected next would not be forced.
    RunScenario(unit, {
        {"roams", W_NONE, 0, ""},
        {"a target shows", W_TARGET, 1, "", 1},
        {"no cover: approaches at speed 1", W_NONE, 1, "approach", 1, 1.0f},
        {"the target is gone: leaves the cover, fire off", W_NO_TARGET, 0, "leave", 0},
        {"a target again", W_TARGET, 1, ""},
        {"cover found: runs to it", W_COVER, 1, "cover", -1, 1.0f},
        {"a soldier event", W_SOLDIER, 2, nullptr},
        {"evades toward the target", W_NONE, 2, "approach", -1, ATTACK_SPEED},
        {"arrived: back to the cover fight", W_END_ROUTE, 1, nullptr},
        {"its cover's owner died: leaves and roams, fire off", W_COVER_DEAD, 0, "leave", 0},
        {"a target again", W_TARGET, 1, nullptr},
        {"a close impact: panic", W_IMPACT | W_NO_COVER, 3, nullptr},
        {"panics: no cover, at the target, firing", W_NONE, 3, "approach", 1, ATTACK_SPEED},
        {"the target gone: fire off; nothing to approach", W_NO_TARGET | W_END_ROUTE, 3, nullptr, 0},
        {"calm and nowhere to go: roams", W_END_ROUTE | W_CALM | W_AREA_FAILS, 0, nullptr},
    });
}

TEST_F(FightingBehaviours, RamboCoverChangeHopsFromCoverToCover)
{
    cAiUnit* unit = Fighter(ab_RamboCoverChange);
    ASSERT_NE(unit, nullptr);
    // Step 2 looks for a new cover and step 1 runs there and holds. A hold of at most 10 s is 20
    // updates, so a limit of 22 leaves two spare. The search fails first and falls back to an
    // approach; later, with cover on, it gives a cover order.
    RunScenario(unit, {
        {"roams", W_NONE, 0, ""},
        {"a target shows: to the change step, fire on", W_TARGET, 2, "", 1},
        {"out of cover and the route done: no cover toward the target, approaches", W_END_ROUTE, 1, "approach", -1,
         ATTACK_SPEED},
        {"holds while running", W_NONE, 1, ""},
        {"its hold (5 to 10 s) counts at route ends, then it changes cover", W_END_ROUTE, 2, nullptr, -1, 0.0f, 22,
         true},
        {"cover toward the target found", W_END_ROUTE | W_COVER, 1, "cover"},
        {"the target gone: leaves, fire off", W_NO_TARGET | W_NO_COVER, 0, "leave", 0},
    });
    ASSERT_FALSE(mFollower->mToward.empty());
    EXPECT_FLOAT_EQ(mFollower->mToward.back().x, 600.0f) << "toward the target's body";
}

TEST_F(FightingBehaviours, RamboLastActionHeroLeavesACoverThatNoLongerShieldsAtOnce)
{
    cAiUnit* unit = Fighter(ab_RamboLastActionHero);
    ASSERT_NE(unit, nullptr);
    // The hold in step 1 ends early only because the cover stops shielding: the row before shows
    // the same seated unit holding. A refused leave keeps it in step 2, and since that refusal
    // lasts one row, the next update gets it out.
    RunScenario(unit, {
        {"roams", W_NONE, 0, ""},
        {"a target shows", W_TARGET, 2, "", 1},
        {"changes cover: none found, wanders", W_END_ROUTE, 1, nullptr, -1, ATTACK_SPEED},
        {"holds in a shielding cover", W_IN_COVER, 1, nullptr},
        {"the cover no longer shields: changes at the next update", W_UNSAFE | W_IN_COVER, 2, nullptr},
        {"cannot get out of the cover: stays in the change step", W_END_ROUTE | W_LEAVE_FAILS, 2, ""},
        {"out: to a new place", W_END_ROUTE, 1, nullptr},
        {"a close impact: panic", W_IMPACT, 3, nullptr},
        {"panics toward the target", W_NONE, 3, "approach", 1, ATTACK_SPEED},
        {"calm and nowhere to go: roams", W_END_ROUTE | W_CALM | W_AREA_FAILS, 0, nullptr},
    });
}

TEST_F(FightingBehaviours, RunToCoverSendsCoverChangersToCoverWithoutATargetAndKeepsThemThere)
{
    for (int behaviour : {ab_RamboCoverChange, ab_RamboLastActionHero})
    {
        cAiUnit* unit = Fighter(behaviour, "1");
        ASSERT_NE(unit, nullptr);
        // With RunToCover set, the first update goes straight to step 2 although no target was
        // given. The six quiet updates in step 1 then show that the missing target does not send
        // the unit back to roaming, as it does without the parameter.
        RunScenario(unit, {
            {"no target, still to cover", W_NONE, 2, "", 1},
            {"on its way", W_END_ROUTE, 1, nullptr},
            {"never leaves for a lost target", W_NONE, 1, "", -1, 0.0f, 6},
        });
        EXPECT_EQ(mFollower->mLeaves, 1) << behaviour << ": only the change step left a cover";
    }
}

TEST_F(FightingBehaviours, RespondToCoverTakesCoverAfterACloseImpact)
{
    cAiUnit* unit = Fighter(ab_RespondToCover);
    ASSERT_NE(unit, nullptr);
    // Step 2 takes cover here. Without cover it falls back to the fight after one update; with
    // cover it stays until the target is gone. The second impact row switches cover on in time for
    // the update that follows it.
    RunScenario(unit, {
        {"roams", W_NONE, 0, ""},
        {"a target: primary on, to the fight", W_TARGET, 1, "", 1},
        {"approaches at speed 1", W_NONE, 1, "approach", 1, 1.0f},
        {"a close impact: takes cover next", W_IMPACT, 2, nullptr},
        {"no cover found: back to the fight", W_NONE, 1, nullptr},
        {"fights", W_NONE, 1, nullptr},
        {"a close impact again", W_IMPACT | W_COVER, 2, nullptr},
        {"cover found: stays while the target lasts", W_NONE, 2, "cover"},
        {"the target gone: leaves the cover, roams", W_NO_TARGET, 0, "leave"},
    });
    EXPECT_FALSE(unit->IsPanicking()) << "its impacts start no panic";
}

TEST_F(FightingBehaviours, FleeToCoverRunsForCoverOrPausesFrightened)
{
    cAiUnit* unit = Fighter(ab_Flee, "1");
    ASSERT_NE(unit, nullptr);
    RunScenario(unit, {
        {"roams with its weapons off", W_NONE, 0, "", 0},
        {"a target, told to run to cover", W_TARGET, 1, nullptr, 0},
        {"no cover against it: flees at attack speed", W_NONE, 1, "flee", 0, ATTACK_SPEED},
        {"stays while told to", W_NO_TARGET, 1, ""},
    });

    // Without the order it goes for cover about 85 times in 100 (seeded draws), else it pauses 10 to 20 s.
    int pauses = 0;
    // Each trial uses a new unit that roams for one update, gets its target, and makes its choice
    // in the second. Step 1 means it went for cover, step 2 that it pauses.
    for (int trial = 0; trial < 40; ++trial)
    {
        cAiUnit* other = Fighter(ab_Flee);
        ASSERT_NE(other, nullptr);
        Update(other);
        other->SetTarget(mFoe);
        Update(other);
        if (other->GetFsmStep() == 1)
            continue;
        ASSERT_EQ(other->GetFsmStep(), 2);
        ++pauses;
        EXPECT_TRUE(other->GetBehaviourOnceFlag()) << "frightened while it pauses";
        int n = 0;
        // The limit of 60 lies well above the longest pause, so a unit that never recovers fails
        // the check below instead of hanging the test.
        while (other->GetFsmStep() == 2 && n < 60)
        {
            Update(other);
            ++n;
        }
        // A pause of 10 to 20 s is 20 to 40 updates of 0.5 s, and one more is needed to leave the
        // step, which gives 21 to 41.
        EXPECT_GE(n, 21);
        EXPECT_LE(n, 41);
        EXPECT_FALSE(other->GetBehaviourOnceFlag()) << "calm again";
    }
    // At about 15 pauses in 100, 40 trials should give around 6. The wide bounds catch a choice
    // that always or hardly ever falls one way without depending on the exact draws.
    EXPECT_GE(pauses, 1);
    EXPECT_LE(pauses, 16);
}

// The cover machine of behaviour 3: its states and what moves them.
TEST_F(FightingBehaviours, FleeAttackToCoverMachineMovesBetweenItsStates)
{
    cAiUnit* unit = Fighter(ab_FleeAttack);
    ASSERT_NE(unit, nullptr);
    Update(unit);
    auto* machine = dynamic_cast<cFleeAttackToCover*>(unit->GetCoverStateMachine());
    ASSERT_NE(machine, nullptr) << "made at the first update";
    EXPECT_EQ(machine->GetKind(), 3);
    EXPECT_EQ(machine->GetOwner(), unit);
    EXPECT_EQ(machine->GetState(), cFleeAttackToCover::STATE_IDLE);
    EXPECT_EQ(Queries("PlanRouteToRandomPoint"), 1) << "idle: wanders";
    EXPECT_FLOAT_EQ(mDriver->GetSpeedMultiplier(), TRAVEL_SPEED);

    // Idle's wander timer starts at a route end and fires 3 s (6 updates) later.
    for (int i = 0; i < 4; ++i)
        Update(unit);
    EXPECT_EQ(Queries("PlanRouteToRandomPoint"), 1) << "no timer before the route ends";
    FinishRoute();
    // The route-finished handlers run after the timers: the 6 updates count from the next.
    for (int i = 1; i <= 7; ++i)
    {
        Update(unit);
        EXPECT_EQ(Queries("PlanRouteToRandomPoint"), i == 7 ? 2 : 1) << "update " << i;
    }

    struct cCase
    {
        const char* what;
        unsigned world;
        bool finishRoute;
        cFleeAttackToCover::eState state;
        int primary;
    };
    // The cases run on one machine, each from the state the last one left. Cover is switched on by
    // the fourth case and never off again, which is why later cases with W_TARGET alone still lead
    // to the cover attack.
    const cCase cases[] = {
        {"target, no cover: fights in the open, fleeing", W_TARGET, false, cFleeAttackToCover::STATE_OPEN_ATTACK, 1},
        {"another target without a gap: nothing runs", W_NONE, false, cFleeAttackToCover::STATE_OPEN_ATTACK, 1},
        {"the target gone: idle", W_NO_TARGET, false, cFleeAttackToCover::STATE_IDLE, 1},
        {"a target with cover: fights from cover", W_TARGET | W_COVER, false, cFleeAttackToCover::STATE_COVER_ATTACK,
         1},
        {"arrived in cover: holds its fire", W_NONE, true, cFleeAttackToCover::STATE_COVER_ATTACK, 0},
        {"the target gone: leaves the cover", W_NO_TARGET, false, cFleeAttackToCover::STATE_RETREAT, 0},
        {"out of the cover: idle", W_NONE, true, cFleeAttackToCover::STATE_IDLE, 0},
        {"a target, cover again", W_TARGET, false, cFleeAttackToCover::STATE_COVER_ATTACK, 1},
        {"the cover's owner died: flees firing", W_COVER_DEAD, false, cFleeAttackToCover::STATE_OPEN_ATTACK, 1},
        {"the dead cover keeps reporting: nothing more", W_COVER_DEAD, false, cFleeAttackToCover::STATE_OPEN_ATTACK, 1},
        {"the target gone", W_NO_TARGET, false, cFleeAttackToCover::STATE_IDLE, 1},
        {"a target, cover", W_TARGET, false, cFleeAttackToCover::STATE_COVER_ATTACK, 1},
        {"the target gone and no way out: idle", W_NO_TARGET | W_LEAVE_FAILS, false, cFleeAttackToCover::STATE_IDLE, 1},
    };
    cAiUnit* second = MakeUnit("Player", VisVector_cl(-600.0f, 0.0f, 0.0f));
    for (const cCase& c : cases)
    {
        const int flees = Queries("PlanRouteAwayFrom");
        ApplyWorld(unit, c.world);
        // The world bits know only one foe, so the swap to the second is picked by the case's
        // text. It must match the table entry word for word, or the target stays the same and the
        // case shows nothing. The swap comes after ApplyWorld and before the update.
        if (std::strcmp(c.what, "another target without a gap: nothing runs") == 0)
            unit->SetTarget(second);
        if (c.finishRoute)
            FinishRoute();
        Update(unit);
        EXPECT_EQ(machine->GetState(), c.state) << c.what;
        EXPECT_EQ(unit->GetWeapons().IsPrimaryFireEnabled(), c.primary == 1) << c.what;
        // A new target in the open gives exactly one flee order, and a mere swap of targets gives
        // none. Cases with a dead cover are left out of this count.
        if (c.state == cFleeAttackToCover::STATE_OPEN_ATTACK && c.world != W_COVER_DEAD)
        {
            EXPECT_EQ(Queries("PlanRouteAwayFrom") - flees, c.world & W_TARGET ? 1 : 0) << c.what;
        }
        EXPECT_EQ(unit->GetCoverStateMachine(), machine) << "the same machine throughout";
    }
    EXPECT_EQ(unit->GetFsmStep(), 0) << "the unit's steps stay unused";
}

TEST_F(FightingBehaviours, AnAttachedCoverMachineIsResumedByItsKindAndReplacedByTheOther)
{
    cAiUnit* unit = Fighter(ab_FleeAttack);
    ASSERT_NE(unit, nullptr);
    Update(unit);
    unit->SetTarget(mFoe);
    Update(unit);
    cStateMachine* first = unit->GetCoverStateMachine();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(static_cast<cFleeAttackToCover*>(first)->GetState(), cFleeAttackToCover::STATE_OPEN_ATTACK);

    // 3 -> 1 -> 3: the machine waited attached and goes on where it was.
    ASSERT_TRUE(unit->SetStateMachine(ab_Rambo));
    Update(unit);
    EXPECT_EQ(unit->GetCoverStateMachine(), first) << "a behaviour change leaves it attached";
    ASSERT_TRUE(unit->SetStateMachine(ab_FleeAttack));
    Update(unit);
    EXPECT_EQ(unit->GetCoverStateMachine(), first);
    EXPECT_EQ(static_cast<cFleeAttackToCover*>(first)->GetState(), cFleeAttackToCover::STATE_OPEN_ATTACK);

    // 3 -> 14 -> 3: each replaces the other's machine; the new one starts idle.
    ASSERT_TRUE(unit->SetStateMachine(ab_RamboCoverToDestination));
    Update(unit);
    // The type is tested rather than the address, since a new object may be placed where a
    // released one was. The kinds, 3 and 14, match the numbers of the behaviours.
    auto* toDestination = dynamic_cast<cRamboCoverToDestionation*>(unit->GetCoverStateMachine());
    ASSERT_NE(toDestination, nullptr);
    EXPECT_EQ(toDestination->GetKind(), 14);
    EXPECT_EQ(toDestination->GetState(), cRamboCoverToDestionation::STATE_IDLE) << "started, never updated";
    EXPECT_TRUE(toDestination->IsDebugTraceOn());
    ASSERT_TRUE(unit->SetStateMachine(ab_FleeAttack));
    unit->SetTarget(nullptr);
    Update(unit);
    auto* fresh = dynamic_cast<cFleeAttackToCover*>(unit->GetCoverStateMachine());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetState(), cFleeAttackToCover::STATE_IDLE);
}

TEST_F(FightingBehaviours, CoverToDestinationMachineWaitsTwoToThreeSecondsInEachCover)
{
    cAiUnit* unit = Fighter(ab_Rambo);
    ASSERT_NE(unit, nullptr);
    unit->SetTarget(mFoe);
    // This machine is built by the test and not attached to the unit, which runs another
    // behaviour. The test therefore calls Start, Update and OnRouteFinished itself; a report from
    // the driver would not reach it.
    cRamboCoverToDestionation machine(*unit);
    machine.Start();
    EXPECT_FLOAT_EQ(machine.GetDestination().x, 600.0f) << "no destination entity: its target's place";
    machine.Update();
    EXPECT_EQ(machine.GetState(), cRamboCoverToDestionation::STATE_IN_COVER) << "a target acquired";
    EXPECT_EQ(Queries("PlanRouteToPoint"), 1) << "no cover toward the destination: at the target";
    EXPECT_TRUE(unit->GetWeapons().IsPrimaryFireEnabled() && unit->GetWeapons().IsSecondaryFireEnabled());
    mDriver->GetRoute().Clear();
    machine.OnRouteFinished();
    machine.Update();
    ASSERT_EQ(machine.GetState(), cRamboCoverToDestionation::STATE_WAIT_IN_COVER);
    const float wait = machine.GetTimer(0).mDuration;
    EXPECT_GE(wait, 2.0f);
    EXPECT_LT(wait, 3.0f);
    int updates = 0;
    while (machine.GetState() == cRamboCoverToDestionation::STATE_WAIT_IN_COVER && updates < 20)
    {
        machine.Update();
        ++updates;
    }
    // With a wait of 2.3 s, 2.3 / 0.5 is 4.6, cut to 4, plus 1 gives 5: after four updates 0.3 s
    // is left, and the fifth uses it up. The update that started the timer is not counted.
    EXPECT_EQ(updates, static_cast<int>(wait / 0.5f) + 1) << "the timer fires once it reaches 0";
    EXPECT_EQ(machine.GetState(), cRamboCoverToDestionation::STATE_IN_COVER);
    EXPECT_EQ(Queries("PlanRouteToPoint"), 2) << "seeks the next cover";
    unit->SetTarget(nullptr);
    const int leaves = mFollower->mLeaves;
    machine.Update();
    EXPECT_EQ(mFollower->mLeaves, leaves + 1) << "the target gone: leaves the cover";
    EXPECT_EQ(machine.GetState(), cRamboCoverToDestionation::STATE_IN_COVER) << "state unchanged";
}

TEST_F(FightingBehaviours, CoverToDestinationWithoutDestinationLogsOnceAndHeadsForItsTarget)
{
    std::vector<std::string> log;
    SetDebugLogSink([](const char* text, void* context)
                    { static_cast<std::vector<std::string>*>(context)->push_back(text); },
                    &log);
    cAiUnit* unit = Fighter(ab_RamboCoverToDestination);
    ASSERT_NE(unit, nullptr);
    // The format marks in both names must come out unchanged in the log line, which shows that the
    // names are printed as data and not read as a format.
    unit->SetObjectKey("Sarge %s");
    unit->SetBehaviourParameter("DestinationPosition", "Nowhere %n");
    unit->SetTarget(mFoe);

    RunScenario(unit, {
        {"no destination: toward its target", W_END_ROUTE, 2, "approach", 1, ATTACK_SPEED},
        {"on its way", W_NONE, 2, ""},
        {"arrived: waits 2 to 4 s, then in cover", W_END_ROUTE, 3, nullptr, -1, 0.0f, 10, true},
        {"waits in cover 2 to 4 s, then moves on", W_END_ROUTE, 2, "approach", 1, 0.0f, 12, true},
        {"its cover's owner died: moves on at once", W_END_ROUTE, 3, nullptr, -1, 0.0f, 10, true},
        {"", W_COVER_DEAD, 0, nullptr},
    });
    ASSERT_FALSE(mArea->mCalls.empty());
    EXPECT_FLOAT_EQ(mArea->mCalls.front().mGoal.x, 600.0f) << "the target's place, never the origin";
    int missing = 0;
    for (const std::string& line : log)
        if (line.find("DestionationPosition") != std::string::npos)
        {
            ++missing;
            EXPECT_NE(line.find("'Sarge %s'"), std::string::npos) << line;
            EXPECT_NE(line.find("'Nowhere %n'"), std::string::npos) << line;
        }
    EXPECT_EQ(missing, 1) << "once per unit";

    // Without a target either it holds its place: no move order at all.
    cAiUnit* lone = Fighter(ab_RamboCoverToDestination);
    // This fighter gets neither target nor destination, and its new area and follower start from
    // empty counts. The log was already counted, so its messages do not affect the check for one
    // line per unit.
    ASSERT_NE(lone, nullptr);
    RunScenario(lone, {
        {"holds its place", W_END_ROUTE, 2, ""},
        {"and cycles through its waits there", W_END_ROUTE, 0, "", -1, 0.0f, 30, true},
    });
    // The sink holds a pointer to the local log list, so it is taken off before that list goes out
    // of scope.
    SetDebugLogSink(nullptr, nullptr);
}
