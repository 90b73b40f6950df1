// Infantry motion records (unarmed and armed state machines, their publication and what
// peers may send), vehicle use, the birth-vehicle drop timer and the helicopter transport.
#include "ai/units/UnitLifeFixture.h"

#include "ai/units/cBirthVehicleDropTimer.h"
#include "ai/nav/cDriver.h"
#include "ai/units/cEnterVehicleComponent.h"
#include "ai/behaviours/cFSMControlledCivilComponent.h"
#include "ai/behaviours/cFSMControlledSoldierComponent.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliTransportComponent.h"
#include "ai/ground/cSoldierTransportComponent.h"
#include "ai/ground/cTankAI.h"
#include "ai/units/cThinkAliveComponent.h"
#include "weapons/cWeapon.h"
#include "msggen/msGenFSMControlledCivil.h"
#include "msggen/msGenFSMControlledSoldier.h"
#include "msggen/msGenSetHeliTransportState.h"
#include "msggen/msGenSetSoldierTransportState.h"

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace
{
// Walker names no weapon, so its soldiers start as civilians. Shooter carries a rifle, which the
// strafing test needs to hold a target.
constexpr const char* SETTINGS = R"(
Walker.mRange = 100
Walker.mSpeedMax = 20
Walker.mWalkSpeedRatio = 0.5
Walker.mSpeedRunNormal = 40
Walker.mSpeedWalkNormal = 10
Rifle.WeaponCategory = Ballistic
Rifle.BulletClass = RifleRound
Shooter.mRange = 1000
Shooter.mWeaponNamePrimary = Rifle
)";

class InfantryComponents : public UnitLifeFixture
{
protected:
    InfantryComponents() : UnitLifeFixture(SETTINGS) {}

    // A fatal assertion in the base SetUp returns from that function alone, so it has to be asked
    // for here before going on.
    void SetUp() override
    {
        UnitLifeFixture::SetUp();
        if (HasFatalFailure())
            return;
        ResetManagers();
    }

    // The records are dropped while the units they belong to still exist; the base then takes the
    // units down.
    void TearDown() override
    {
        ResetManagers();
        UnitLifeFixture::TearDown();
    }

    // These managers are singletons that outlive a test. Records left in them would be stepped
    // along with the next test's units and spoil counts such as the drop timers'.
    static void ResetManagers()
    {
        cFSMControlledCivilComponentManager::Instance().Reset();
        cFSMControlledSoldierComponentManager::Instance().Reset();
        cSoldierTransportComponentManager::Instance().Reset();
        cHeliTransportComponentManager::Instance().Reset();
        cEnterVehicleComponentManager::Instance().Reset();
        cBirthVehicleDropTimerManager::Instance().Reset();
    }

    // Returns null when the unit is not a cMachineGunAI. The settings give an unarmed soldier with
    // a civilian record. To arm it, that record is removed first and the weapon kind is set before
    // SetupFsmComponents, which picks the kind of record by it; in another order the soldier could
    // keep or regain the civilian one.
    cMachineGunAI* Infantry(bool armed, float x = 0.0f)
    {
        cUnitDesc desc;
        desc.className = "cMachineGunAI";
        desc.settingsKey = "Walker";
        desc.position = VisVector_cl(x, 0.0f, 0.0f);
        auto* unit = dynamic_cast<cMachineGunAI*>(Live(desc));
        if (!unit)
            return nullptr;
        if (armed)
        {
            unit->RemoveCivilRecord(true);
            unit->SetWeaponKind(1);
            unit->SetupFsmComponents();
        }
        return unit;
    }

    // Gives null when the class name makes something other than a T, so callers assert on the
    // result.
    template <class T>
    T* Vehicle(const char* className, float x)
    {
        cUnitDesc desc;
        desc.className = className;
        desc.position = VisVector_cl(x, 0.0f, 0.0f);
        return dynamic_cast<T*>(Live(desc));
    }

    // A route point ahead of the unit: it moves.
    static void Walk(cMachineGunAI& unit, float dx, float dz = 0.0f, uint16_t marks = 0)
    {
        cRoutePoint point;
        // The point is relative to where the unit stands now. The marks go in the first flag word,
        // where the climb tests put MARK_CLIMB. The unit must have a driver, which is used
        // unchecked.
        point.mPosition = unit.GetPosition() + VisVector_cl(dx, 0.0f, dz, 0.0f);
        point.mFlags[0] = marks;
        unit.GetDriver()->GetRoute().Clear();
        ASSERT_TRUE(unit.GetDriver()->GetRoute().AddPoint(point));
    }

    // One step of the infantry records alone: the driver does not move the unit.
    static void MotionStep()
    {
        // A soldier holds a civilian or a soldier record, so both managers are stepped and the
        // same helper serves both kinds. As the unit stays in place, a route point ahead of it
        // remains ahead, and "moving" holds for as many steps as a row asks for.
        cFSMControlledCivilComponentManager::Instance().Update(0.05f);
        cFSMControlledSoldierComponentManager::Instance().Update(0.05f);
    }
};

// One row: a starting state, whether a route is given, the number of steps, and what must hold
// afterwards. Where a set of draws is filled, it replaces the single value before it: in {0,
// false, 1, 0, 1, 2, {8, 6}, {1, 2, 3}} the state must be 8 or 6, and the plain 0 and 1 are not
// compared.
struct cStateCase
{
    int32_t start;
    bool moving;
    int steps;
    int32_t main;
    int32_t anim;     // -1: not checked
    int32_t flag;     // -1: not checked
    // Where the behaviour's tables draw at random: every state and animation the draw may give.
    std::set<int32_t> mainDraws = {};
    // The empty default lets a row end at its flag, which then means that the single values count.
    std::set<int32_t> animDraws = {};
};

// The main state is compared in either form. Animation and flag may be left out with -1, but a
// filled set of animations is checked whatever the single value says.
void ExpectState(const cMachineGunAI& unit, const cStateCase& c)
{
    if (c.mainDraws.empty())
        EXPECT_EQ(unit.GetAiMainState(), c.main) << testing::PrintToString(c);
    else
        EXPECT_EQ(c.mainDraws.count(unit.GetAiMainState()), 1u) << unit.GetAiMainState() << testing::PrintToString(c);
    if (!c.animDraws.empty())
        EXPECT_EQ(c.animDraws.count(unit.GetAnimState()), 1u) << unit.GetAnimState() << testing::PrintToString(c);
    else if (c.anim >= 0)
    {
        EXPECT_EQ(unit.GetAnimState(), c.anim) << testing::PrintToString(c);
    }
    if (c.flag >= 0)
    {
        EXPECT_EQ(unit.GetAnimFlag(), c.flag) << testing::PrintToString(c);
    }
}

// Every helicopter transport state that executes, in order.
std::vector<int32_t> gExecutedHeliStates;
// Holds the handler that RecordHeliState replaces. It has to be filled before the recorder is
// installed, as the recorder calls through it without a check.
decltype(cMsgSetHeliTransportState::sHandler) gHeliStateHandler = nullptr;

// Notes the state and passes the message on, so the transport goes on as it would without the
// recorder.
void RecordHeliState(cMsgSetHeliTransportState& msg, VisBaseEntity_cl* entity)
{
    gExecutedHeliStates.push_back(msg.mTransportState);
    gHeliStateHandler(msg, entity);
}

// googletest finds this through the type's own namespace and uses it in failure texts. Without it
// a row would be printed as raw bytes.
void PrintTo(const cStateCase& c, std::ostream* os) { *os << "state " << c.start << (c.moving ? " moving" : ""); }
}

TEST_F(InfantryComponents, UnarmedStatesFollowTheirTable)
{
    // Rows that differ just in their steps show a state before and after its animation ends:
    // kneeling down from 6 is still 6 after one step and 3 after two. Rows for 17 and 26 run three
    // steps to show that the civilian record leaves them alone.
    const cStateCase cases[] = {
        // Stands: the stand animation, then the behaviour's next state for standing.
        {0, false, 1, 0, 1, 2, {8, 6}, {1, 2, 3}},
        {0, true, 1, 1, -1, -1},    // a route: it moves
        {1, false, 1, 0, -1, 2},    // no route: it stands
        {3, true, 1, 7, 19, 4},     // kneeling, then up
        {6, false, 1, 6, 14, 4},    // kneels down ...
        {6, false, 2, 3, 14, 4},    // ... and kneels once the animation is done
        {7, false, 2, 0, 22, 4, {4, 6}},   // up from kneeling
        {8, false, 1, 4, -1, -1},
        {9, false, 2, 5, 23, 4},
        {10, false, 2, 0, 24, 4, {8, 6}},
        {22, false, 1, 24, 34, 2},  // lying idle, not moving: gets up
        {22, true, 1, 22, 34, 2},
        {23, false, 1, 0, -1, -1},
        {27, false, 2, 28, 59, 4},
        {30, false, 2, 31, 47, 4},
        {31, true, 1, 32, 68, 2},
        {32, false, 2, 1, 48, 4},
        {17, false, 3, 17, -1, -1}, // not the civilian's: nothing changes
        {26, false, 3, 26, -1, -1},
    };
    for (const cStateCase& c : cases)
    {
        // A fresh soldier for each row, so no animation time or route from the row before carries
        // over.
        cMachineGunAI* unit = Infantry(false);
        ASSERT_NE(unit, nullptr);
        ASSERT_TRUE(unit->HasCivilRecord());
        unit->SetAiMainState(c.start);
        if (c.moving)
            Walk(*unit, 200.0f);
        for (int i = 0; i < c.steps; ++i)
            MotionStep();
        ExpectState(*unit, c);
        // Freed before the next row, since MotionStep advances all records in the managers and not
        // just the one under test.
        unit->Free();
    }
}

TEST_F(InfantryComponents, ArmedStatesFollowTheirTable)
{
    // The same start can end differently from the civilian table. From 22, a soldier with a route
    // gets up to 24 and one without stays lying; for a civilian it is the other way round. State 6
    // reaches 3 after one step here, where the civilian needs two.
    const cStateCase cases[] = {
        {0, false, 1, 0, 1, 2, {8, 6}, {1, 2, 3}},
        {0, true, 1, 1, -1, -1},
        {6, false, 1, 3, 14, 4},    // one step without a firing weapon
        {7, false, 1, 7, -1, 4},    // sets no animation of its own
        {9, false, 2, 5, 23, 4},
        {20, false, 2, 19, 23, 4},
        {22, false, 1, 22, 34, 2},  // lying idle: only a target or a move gets it up
        {22, true, 1, 24, 34, 2},
        {25, false, 2, 0, 40, 4},
        {26, false, 2, 0, 39, 4},
        {33, false, 2, 1, 28, 4},
        {18, false, 1, 4, -1, -1},  // a fire loop without a target ends
        {28, false, 3, 28, -1, -1}, // not the soldier's: nothing changes
    };
    for (const cStateCase& c : cases)
    {
        cMachineGunAI* unit = Infantry(true);
        ASSERT_NE(unit, nullptr);
        ASSERT_TRUE(unit->HasSoldierRecord());
        // Both records at once would have two state machines writing the same state, so arming
        // must have removed the civilian one.
        ASSERT_FALSE(unit->HasCivilRecord());
        unit->SetAiMainState(c.start);
        if (c.moving)
            Walk(*unit, 200.0f);
        for (int i = 0; i < c.steps; ++i)
            MotionStep();
        ExpectState(*unit, c);
        unit->Free();
    }
}

TEST_F(InfantryComponents, AClimbRunsUpTheWallAndEndsStanding)
{
    for (const bool armed : {false, true})
    {
        cMachineGunAI* unit = Infantry(armed);
        ASSERT_NE(unit, nullptr);
        unit->SetAiMainState(1);
        // The point lies 50 ahead and 200 up and carries the climb mark. The soldier starts in
        // state 1, so the first step must turn the run into the climb.
        Walk(*unit, 50.0f, 200.0f, cMachineGunAI::MARK_CLIMB);
        MotionStep();
        EXPECT_EQ(unit->GetAiMainState(), 11) << armed;
        // Collects changes of state, not steps: several steps in 12 leave one entry. The loop
        // stops at state 0 or after ten steps.
        std::vector<int32_t> seen{11};
        for (int i = 0; i < 10 && unit->GetAiMainState() != 0; ++i)
        {
            // The top: the last point of the wall ends the climb.
            if (unit->GetAiMainState() == 12)
                unit->GetDriver()->GetRoute().GetPoint(0)->mFlags[0] |= cMachineGunAI::MARK_CLIMB_END;
            MotionStep();
            if (seen.back() != unit->GetAiMainState())
                seen.push_back(unit->GetAiMainState());
        }
        if (!armed)
        {
            // The unarmed climb is checked as a whole, from 11 over 12 and 13 to standing at 0.
            EXPECT_EQ(seen, (std::vector<int32_t>{11, 12, 13, 0}));
        }
        else
        {
            // The size is asserted first because the next line reads the second entry. For the
            // armed soldier the comparison covers the move from 11 to 12.
            ASSERT_GE(seen.size(), 2u);
            EXPECT_EQ(seen[1], 12);
        }
        unit->Free();
    }
}

TEST_F(InfantryComponents, WithOnePlayerTheStepAppliesAtOnceWithTwoWhenTheMessageExecutes)
{
    cMachineGunAI* unit = Infantry(false);
    ASSERT_NE(unit, nullptr);
    // With a single player the step from 23 to 0 must show directly after MotionStep, without any
    // delivery.
    unit->SetAiMainState(23);
    MotionStep();
    EXPECT_EQ(unit->GetAiMainState(), 0);

    cMachineGunAI* other = Infantry(true, 100.0f);
    ASSERT_NE(other, nullptr);
    // The second player changes the path: a step now sends a message and the state waits until
    // that message executes. Both units stay in 23 until Deliver, which shows it for the civilian
    // and the armed record.
    ASSERT_NE(Net().GetPlayerManager()->AddPlayer(1), nullptr);
    ASSERT_EQ(Net().GetPlayerCount(), 2u);
    unit->SetAiMainState(23);
    other->SetAiMainState(23);
    MotionStep();
    EXPECT_EQ(unit->GetAiMainState(), 23);
    EXPECT_EQ(other->GetAiMainState(), 23);
    // The same step again publishes once more; both copies say the same.
    Deliver();
    EXPECT_EQ(unit->GetAiMainState(), 0);
    EXPECT_EQ(other->GetAiMainState(), 0);
}

TEST_F(InfantryComponents, PeerMotionOutsideTheStatesIsDropped)
{
    cMachineGunAI* unit = Infantry(false);
    ASSERT_NE(unit, nullptr);
    struct cCase
    {
        int32_t main;
        int32_t anim;
        float speed;
        bool applied;
    };
    // NaN fails all ordinary comparisons, so a check that just asks whether the speed is too small
    // or too large would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each refused row breaks one value and keeps the others usable: the main state with 99 and
    // -1, the animation with 200 and -3, the speed with NaN. State 33 with animation 77 is the
    // highest pair that is accepted here.
    const cCase cases[] = {
        {5, 25, 1.0f, true}, {99, 25, 1.0f, false}, {-1, 25, 1.0f, false}, {33, 77, 1.0f, true},
        {5, 200, 1.0f, false}, {5, -3, 1.0f, false}, {5, 25, nan, false},
    };
    for (const cCase& c : cases)
    {
        // Clears what an accepted row left behind. The later rows use state 5 again, and a
        // leftover 5 would look like a refused message that was applied.
        unit->SetFsmControlledState(cInfantryMotion{});
        for (const bool armed : {false, true})
        {
            if (armed)
            {
                cMsgFSMControlledSoldier msg;
                // Marked as local so that the sender is accepted and the values alone decide.
                msg.mIsLocal = true;
                msg.mAiMainState = c.main;
                msg.mAnimState = c.anim;
                msg.mAnimSpeed = c.speed;
                msg.mSpeedRatio = 1.0f;
                cMsgFSMControlledSoldier::sHandler(msg, unit);
            }
            else
            {
                cMsgFSMControlledCivil msg;
                msg.mIsLocal = true;
                msg.mAiMainState = c.main;
                msg.mAnimState = c.anim;
                msg.mAnimSpeed = c.speed;
                msg.mSpeedRatio = 1.0f;
                cMsgFSMControlledCivil::sHandler(msg, unit);
            }
            EXPECT_EQ(unit->GetAiMainState() == c.main, c.applied) << c.main << " " << c.anim << " " << armed;
        }
    }
    // A peer that does not run the unit speaks for nobody.
    unit->SetAiMainState(0);
    cMsgFSMControlledCivil msg;
    msg.mIsLocal = false;
    // The state and animation are ordinary ones, and the net id names the right unit. What stops
    // the message is that peer 3 does not run it.
    msg.mSenderPeer = 3;
    msg.mNetId = Net().GetEntityTable()->GetId(unit);
    msg.mAiMainState = 5;
    msg.mAnimState = 1;
    cMsgFSMControlledCivil::sHandler(msg, unit);
    EXPECT_EQ(unit->GetAiMainState(), 0);
}

TEST_F(InfantryComponents, ADropTimerOfOneSecondIsGoneAfterTwentySteps)
{
    cTankAI* truck = Vehicle<cTankAI>("cTankAI", 0.0f);
    ASSERT_NE(truck, nullptr);
    cBirthVehicleDropTimerManager& timers = cBirthVehicleDropTimerManager::Instance();
    // One second at 0.05 s a step is 20 steps. The loop's limit of 100 ends the test if the timer
    // does not run down.
    truck->SetDropTimer(1.0f);
    int steps = 0;
    while (truck->GetDropTimerLeft() > 0.0f && steps < 100)
    {
        timers.Update(0.05f);
        ++steps;
    }
    EXPECT_EQ(steps, 20);
    // The record must go with the last step, and the truck without one reports 0 seconds left.
    EXPECT_EQ(timers.GetCount(), 0u);
    EXPECT_EQ(truck->GetDropTimerLeft(), 0.0f);
}

TEST_F(InfantryComponents, HelicopterTransportStatesRunPerModeAndCompleteOnce)
{
    struct cCase
    {
        int mode;
        std::vector<int32_t> states;
        bool completes;
    };
    // Modes that stop the rotor have 2 before and 3 after the pickup or drop: {0, 1, 4} becomes
    // {0, 2, 1, 3, 4}. State 4 ends the transport. The landing mode stays in 5 and keeps its
    // record for all 200 steps.
    const cCase cases[] = {
        {etm_PickupLandedDontStopRotor, {0, 1, 4}, true},
        {etm_PickupLandedStopRotor, {0, 2, 1, 3, 4}, true},
        {etm_DropInAir, {0, 5, 7, 4}, true},
        {etm_DropLandedDontStopRotor, {0, 5, 4}, true},
        {etm_DropLandedStopRotor, {0, 2, 5, 3, 4}, true},
        {etm_LandDontStopRotor, {0, 5}, false},
    };
    // The handler is a static shared by all users of the message, so it is saved here, replaced
    // for the loop and put back at the end.
    gHeliStateHandler = cMsgSetHeliTransportState::sHandler;
    cMsgSetHeliTransportState::sHandler = &RecordHeliState;
    for (const cCase& c : cases)
    {
        cHeliAI* heli = Vehicle<cHeliAI>("cHeliAI", 0.0f);
        ASSERT_NE(heli, nullptr);
        const int groupBefore = heli->GetCollisionGroup();
        ASSERT_TRUE(heli->StartTransport(nullptr, c.mode, 100.0f));
        EXPECT_TRUE(heli->IsStateMachinePaused());
        // Recording proper begins after StartTransport, so the starting state 0 is entered by hand
        // and older entries are dropped.
        gExecutedHeliStates.assign(1, 0);
        // Ends as soon as the transport gives up its record, or after 200 steps for the mode that
        // does not complete.
        for (int i = 0; i < 200 && heli->GetTransportRecord(); ++i)
            Step();
        // Each change is asked for once, not every step until it executes.
        EXPECT_EQ(gExecutedHeliStates, c.states) << "mode " << c.mode;
        EXPECT_EQ(heli->GetTransportRecord() == nullptr, c.completes) << "mode " << c.mode;
        if (c.completes)
        {
            // A finished transport must undo what it changed: the state machine runs again, the
            // collision group is the one from before, and the rotor is back at full speed even in
            // the modes that stopped it.
            EXPECT_FALSE(heli->IsStateMachinePaused());
            EXPECT_EQ(heli->GetCollisionGroup(), groupBefore);
            EXPECT_EQ(heli->GetRotorSpeed(), 1.0f);
        }
        // The landing mode still holds its record at this point, so it is removed before the
        // helicopter is freed.
        heli->RemoveTransportRecord(true);
        heli->Free();
    }
    cMsgSetHeliTransportState::sHandler = gHeliStateHandler;
}

TEST_F(InfantryComponents, AThirteenthSoldierIsRefusedAndPeerStatesOutOfRangeAreDropped)
{
    cHeliAI* heli = Vehicle<cHeliAI>("cHeliAI", 0.0f);
    ASSERT_NE(heli, nullptr);
    cMachineGunAI* soldier = Infantry(true, 50.0f);
    ASSERT_NE(soldier, nullptr);
    EXPECT_FALSE(heli->AddTransportSoldier(soldier));   // no transport yet
    ASSERT_TRUE(heli->StartTransport(nullptr, etm_LandDontStopRotor, 0.0f));
    // One soldier is enough to fill all places, because repeated adds are counted separately. The
    // refusal that follows is therefore due to the number alone, and the count must stay at the
    // limit.
    for (int i = 0; i < cHeliTransportComponent::MAX_SOLDIERS; ++i)
        EXPECT_TRUE(heli->AddTransportSoldier(soldier)) << i;
    EXPECT_FALSE(heli->AddTransportSoldier(soldier));
    EXPECT_EQ(heli->GetTransportRecord()->mSoldierCount, cHeliTransportComponent::MAX_SOLDIERS);

    // 8 lies just above 7, the highest state in the mode table, and -1 just below the lowest. The
    // record has to remain in its starting state 0.
    for (const int32_t state : {99, -1, 8})
    {
        cMsgSetHeliTransportState msg;
        msg.mIsLocal = true;
        msg.mTransportState = state;
        cMsgSetHeliTransportState::sHandler(msg, heli);
        EXPECT_EQ(heli->GetTransportRecord()->mState, 0) << state;
    }
    // The same kind of message with a known state goes through, which shows that the ones above
    // were dropped for their value and not for their sender.
    cMsgSetHeliTransportState known;
    known.mIsLocal = true;
    known.mTransportState = 5;
    cMsgSetHeliTransportState::sHandler(known, heli);
    EXPECT_EQ(heli->GetTransportRecord()->mState, 5);

    // A soldier without a transport takes no state; one with a transport no unknown one.
    cMsgSetSoldierTransportState soldierState;
    soldierState.mIsLocal = true;
    soldierState.mTransportState = 3;
    cMsgSetSoldierTransportState::sHandler(soldierState, soldier);
    EXPECT_EQ(soldier->GetSoldierTransportState(), -1);
    // From here the soldier has a record and its state reads 0; before, -1 meant that there was
    // none. The unknown states below must leave that 0 as it is.
    soldier->StartSoldierTransport(heli, nullptr, etm_LandDontStopRotor, 0.0f, 0);
    ASSERT_EQ(soldier->GetSoldierTransportState(), 0);
    for (const int32_t state : {99, 13, -2})
    {
        soldierState.mTransportState = state;
        cMsgSetSoldierTransportState::sHandler(soldierState, soldier);
        EXPECT_EQ(soldier->GetSoldierTransportState(), 0) << state;
    }
}

TEST_F(InfantryComponents, ATransportWithoutModelPointsEndsAtOnceAndGivesTheSoldierBack)
{
    cHeliAI* heli = Vehicle<cHeliAI>("cHeliAI", 0.0f);
    ASSERT_NE(heli, nullptr);
    cMachineGunAI* soldier = Infantry(true, 50.0f);
    ASSERT_NE(soldier, nullptr);
    ASSERT_TRUE(heli->StartTransport(nullptr, etm_DropLandedDontStopRotor, 0.0f));
    ASSERT_TRUE(heli->AddTransportSoldier(soldier));
    soldier->StartSoldierTransport(heli, nullptr, etm_DropLandedDontStopRotor, 0.0f, 0);
    // During a transport the soldier gives up its own record and its state machine is paused, so
    // that two controllers do not move it at once. Both must come back when the transport ends.
    EXPECT_TRUE(soldier->IsStateMachinePaused());
    EXPECT_FALSE(soldier->HasSoldierRecord());
    // The helicopter has no model, so there are no points to walk to and one step is enough to
    // finish.
    Step();
    EXPECT_EQ(soldier->GetSoldierTransportState(), -1);
    EXPECT_TRUE(soldier->HasSoldierRecord());
    EXPECT_FALSE(soldier->IsStateMachinePaused());
    // A transporter that dies leaves soldiers outside where they are.
    cMachineGunAI* second = Infantry(true, 80.0f);
    ASSERT_NE(second, nullptr);
    second->StartSoldierTransport(heli, nullptr, etm_PickupLandedDontStopRotor, 0.0f, 0);
    ASSERT_EQ(second->GetSoldierTransportState(), 0);
    // The second soldier is still in state 0, outside the helicopter. The transport ends with the
    // death of the carrier, and the soldier survives it.
    heli->SetLifeState(cBaseEntity::LIFE_DEAD);
    Step();
    EXPECT_EQ(second->GetSoldierTransportState(), -1);
    EXPECT_TRUE(second->IsAlive());
}

TEST_F(InfantryComponents, ASoldierLeavesATankAndTheCrewFigureGoes)
{
    cTankAI* tank = Vehicle<cTankAI>("cTankAI", 300.0f);
    ASSERT_NE(tank, nullptr);
    cMachineGunAI* soldier = Infantry(true, 0.0f);
    ASSERT_NE(soldier, nullptr);
    tank->SetCrewVisible(true);
    // Hidden like a passenger; StartLeaveVehicle has to make the soldier visible again at once,
    // before any step.
    soldier->SetActive(false);

    soldier->StartLeaveVehicle(tank);
    EXPECT_TRUE(soldier->IsActive());
    EXPECT_EQ(soldier->GetEnterVehicleState(), cEnterVehicleComponent::STATE_LEAVE);
    EXPECT_FALSE(soldier->HasSoldierRecord());
    EXPECT_TRUE(soldier->IsStateMachinePaused());
    // The first step does the exit itself: the soldier moves from x = 0 to the tank at 300, the
    // jump animation starts, the crew figure disappears and the tank is held still.
    Step();
    EXPECT_EQ(soldier->GetEnterVehicleState(), 8);
    EXPECT_FALSE(tank->IsCrewVisible());
    EXPECT_TRUE(tank->IsStateMachinePaused());
    EXPECT_EQ(soldier->GetAnimState(), cMachineGunAI::ANM_JUMP_OUT_TRUCK);
    EXPECT_FLOAT_EQ(soldier->GetPosition().x, tank->GetPosition().x);
    // The second step ends the exit and releases both sides. The tank's pause has to be lifted
    // together with the soldier's, or the tank would stay put.
    Step();
    EXPECT_EQ(soldier->GetEnterVehicleState(), -1);
    EXPECT_TRUE(soldier->HasSoldierRecord());
    EXPECT_FALSE(soldier->IsStateMachinePaused());
    EXPECT_FALSE(tank->IsStateMachinePaused());

    // A dead vehicle is entered by nobody.
    tank->SetLifeState(cBaseEntity::LIFE_DEAD);
    // The request must be turned down before the soldier gives up its record, otherwise it would
    // be left without a behaviour.
    soldier->StartEnterVehicle(tank);
    EXPECT_EQ(soldier->GetEnterVehicleState(), -1);
    EXPECT_TRUE(soldier->HasSoldierRecord());
}

TEST_F(InfantryComponents, EnteringAVehicleWithoutModelPointsEndsOnceOutOfCover)
{
    cTankAI* tank = Vehicle<cTankAI>("cTankAI", 300.0f);
    ASSERT_NE(tank, nullptr);
    cMachineGunAI* soldier = Infantry(false, 0.0f);
    ASSERT_NE(soldier, nullptr);
    // A civilian is used here, so the civilian record is the one that has to go and come back.
    soldier->StartEnterVehicle(tank);
    EXPECT_EQ(soldier->GetEnterVehicleState(), 0);
    EXPECT_FALSE(soldier->HasCivilRecord());
    // The tank is 300 units away, but without model points there is nowhere to walk to, so the
    // entry ends in one step instead of waiting for the soldier to arrive.
    Step();
    EXPECT_EQ(soldier->GetEnterVehicleState(), -1);
    EXPECT_TRUE(soldier->HasCivilRecord());
    EXPECT_FALSE(soldier->IsStateMachinePaused());
}

TEST_F(InfantryComponents, BoardingSendsTheNearestKneelingSoldierAndKneelsTheOthersNearTheDoor)
{
    cHeliAI* heli = Vehicle<cHeliAI>("cHeliAI", 0.0f);
    ASSERT_NE(heli, nullptr);
    ASSERT_TRUE(heli->StartTransport(nullptr, etm_PickupLandedDontStopRotor, 0.0f));
    struct cPlace
    {
        float x;
        int32_t anim;
        int32_t expected;
    };
    // The helicopter stands at 0, so x is also the distance. The nearest soldier comes second in
    // the list, which tells a choice by distance from a choice by order. The running pair lies on
    // both sides of the kneeling distance: 80 is near enough and 200 is not.
    const cPlace places[] = {
        {60.0f, cMachineGunAI::ANM_KNEE_DOWN, cMachineGunAI::ANM_KNEE_DOWN},   // waits its turn
        {40.0f, cMachineGunAI::ANM_KNEE_DOWN, cMachineGunAI::ANM_RUN1},        // the nearest goes
        {80.0f, cMachineGunAI::ANM_RUN1, cMachineGunAI::ANM_KNEE_DOWN},        // close and running: kneels
        {200.0f, cMachineGunAI::ANM_RUN1, cMachineGunAI::ANM_RUN1},            // still far off
    };
    std::vector<cMachineGunAI*> soldiers;
    for (const cPlace& place : places)
    {
        cMachineGunAI* soldier = Infantry(true, place.x);
        ASSERT_NE(soldier, nullptr);
        ASSERT_TRUE(heli->AddTransportSoldier(soldier));
        soldier->StartSoldierTransport(heli, nullptr, etm_PickupLandedDontStopRotor, 0.0f, 0);
        soldiers.push_back(soldier);
    }
    // The pickup state is set directly, and one step carries it over to the soldiers. Their
    // animations are set after that step, so that the next one decides from exactly these values.
    heli->GetTransportRecord()->SetState(1);
    Step();
    for (size_t i = 0; i < soldiers.size(); ++i)
    {
        ASSERT_EQ(soldiers[i]->GetSoldierTransportState(), 1) << i;
        // The flag goes with the animation: 2 for the run and 4 for the kneeling down, the same
        // pairing as in the state tables above.
        soldiers[i]->SetAnimState(places[i].anim, places[i].anim == cMachineGunAI::ANM_RUN1 ? 2 : 4);
    }
    Step();
    for (size_t i = 0; i < soldiers.size(); ++i)
        EXPECT_EQ(soldiers[i]->GetAnimState(), places[i].expected) << "soldier at " << places[i].x;
    EXPECT_EQ(heli->GetTransportRecord()->mState, 1);    // nobody is in yet
}

TEST_F(InfantryComponents, AStrafingSoldierPicksItsRunAndFacingByTheTargetsSide)
{
    struct cCase
    {
        float angle;        // degrees, positive to the left of the route
        int32_t main;
        int32_t run;        // -1: not checked
        float faceX;        // +1 along the route, -1 backwards
    };
    // Behind the soldier the runs swap sides, because it faces backwards. A target at 120 degrees
    // lies 60 to the right of the backward direction (120 - 180 = -60), so it takes run 62 like
    // the target at -60 in front. At 10 and 170 degrees the strafe ends in state 1.
    const cCase cases[] = {
        {60.0f, 2, 64, 1.0f},  {120.0f, 2, 62, -1.0f}, {-60.0f, 2, 62, 1.0f},
        {-120.0f, 2, 64, -1.0f}, {10.0f, 1, -1, 1.0f}, {170.0f, 1, -1, 1.0f},
    };
    for (const cCase& c : cases)
    {
        cUnitDesc desc;
        desc.className = "cMachineGunAI";
        desc.settingsKey = "Shooter";
        auto* soldier = dynamic_cast<cMachineGunAI*>(Live(desc));
        ASSERT_NE(soldier, nullptr);
        cWeapon* rifle = soldier->GetWeapons().GetCurrentPrimaryWeapon();
        ASSERT_NE(rifle, nullptr);
        // The foe stands 300 units from the origin, where the soldier is: 60 degrees puts it at
        // about (150, 260).
        const float radians = c.angle * 3.14159265f / 180.0f;
        cUnitDesc foeDesc;
        foeDesc.team = "Player";
        foeDesc.position = VisVector_cl(300.0f * std::cos(radians), 300.0f * std::sin(radians), 0.0f);
        cAiUnit* foe = MakeUnit(foeDesc);
        ASSERT_NE(foe, nullptr);
        rifle->SetTarget(foe);
        soldier->SetWeaponKind(1);
        soldier->RemoveCivilRecord(true);
        soldier->SetupFsmComponents();
        // Starts as a strafe, so the rows near the line of the route show that the step itself
        // falls back to 1.
        soldier->SetAiMainState(2);
        // The route runs along +x, which makes the angle in the row the angle between route and
        // target.
        Walk(*soldier, 200.0f);
        MotionStep();
        EXPECT_EQ(soldier->GetAiMainState(), c.main) << c.angle;
        if (c.run >= 0)
        {
            EXPECT_EQ(soldier->mRunAnim, c.run) << c.angle;
        }
        EXPECT_FLOAT_EQ(soldier->GetFaceDirection().x, c.faceX) << c.angle;
        // Both are freed, so neither an old foe nor an old soldier takes part in the next row.
        soldier->Free();
        foe->Free();
    }
}

TEST_F(InfantryComponents, GettingOffAVehicleGivesTheSoldierItsBehaviourRecordBack)
{
    cTankAI* tank = Vehicle<cTankAI>("cTankAI", 300.0f);
    ASSERT_NE(tank, nullptr);
    cMachineGunAI* soldier = Infantry(true, 0.0f);
    ASSERT_NE(soldier, nullptr);
    soldier->SetActive(false);
    soldier->StartLeaveVehicle(tank);
    Step();
    // In the middle of the exit: one step is done and the next one ends it. The behaviour record
    // is taken away exactly in between.
    ASSERT_EQ(soldier->GetEnterVehicleState(), 8);
    // The record went while the soldier rode (its manager was emptied).
    tComponentManager2<cFSMComponent>::Instance().Reset();
    ASSERT_FALSE(soldier->HasBehaviourComponent());
    // The end of the exit must create the missing record anew; resuming the state machine alone
    // would leave the soldier with nothing to run.
    Step();
    EXPECT_EQ(soldier->GetEnterVehicleState(), -1);
    EXPECT_TRUE(soldier->HasBehaviourComponent());
}
