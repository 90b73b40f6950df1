/*
 * Runs the infantry message handlers directly on one soldier and checks which records, states and
 * script calls result. SetUp registers the handlers and prepares a soldier that owns a soldier
 * record; each test then creates a message, fills in its fields and passes it to Execute, which
 * calls the handler and releases the message. Vehicles are made on demand, alive or dead. The
 * script test reads its result from the trace that the loaded functions write.
 */
#include "mission/cMissionScriptFixture.h"

#include "ai/ground/InfantryMessages.h"
#include "ai/nav/cDriver.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cTankAI.h"
#include "msggen/msGenEnterVehicleKilledSoldier.h"
#include "msggen/msGenEnterVehicleStartSoldier.h"
#include "msggen/msGenEnteredVehicle.h"
#include "msggen/msGenFSMControlledSoldier.h"
#include "msggen/msGenLeaveVehicleStartSoldier.h"
#include "msggen/msGenLeavedVehicle.h"
#include "msggen/msGenSetSoldierTransportState.h"

#include <gtest/gtest.h>

namespace
{
class InfantryMessages : public MissionScript
{
protected:
    void SetUp() override
    {
        MissionScript::SetUp();
        // Execute calls through Msg::sHandler, so registration has to come before any message is
        // run.
        InfantryMessages_Register();
        mSoldier = static_cast<cMachineGunAI*>(Vision::Game().CreateEntity("cMachineGunAI", VisVector_cl(0, 0, 0)));
        // The key, script id and weapon kind are set before the two load callbacks, in the order a
        // unit loaded from a scene would get them. The final check guards the starting point of
        // the tests, since several of them look at whether the soldier record is still there.
        mSoldier->SetObjectKey("Rifleman");
        ASSERT_TRUE(mSoldier->SetVariable("mUnitScriptID", "rifleman_1"));
        mSoldier->SetWeaponKind(1);
        mSoldier->OnSceneVariablesApplied();
        mSoldier->OnDeserializationCallback();
        ASSERT_TRUE(mSoldier->HasSoldierRecord());
    }

    // Marks the message as local and runs its handler at once, with no delivery step. Execute
    // gives up the message with Release, so callers must not touch it afterwards. A failed ASSERT
    // here leaves only this helper, not the test, which is why tests that fill in fields check the
    // pointer themselves first.
    template <class Msg>
    static void Execute(Msg* msg, cMachineGunAI* unit)
    {
        ASSERT_NE(msg, nullptr);
        msg->mIsLocal = true;
        Msg::sHandler(*msg, unit);
        msg->Release();
    }

    // The tank goes through its normal setup alive and is marked dead only afterwards.
    cTankAI* Vehicle(bool alive)
    {
        auto* tank = static_cast<cTankAI*>(Vision::Game().CreateEntity("cTankAI", VisVector_cl(50, 0, 0)));
        tank->OnSceneVariablesApplied();
        tank->OnDeserializationCallback();
        if (!alive)
            (void)tank->SetLifeState(cAiUnit::LIFE_DEAD);
        return tank;
    }

    cMachineGunAI* mSoldier = nullptr;
};
}

TEST_F(InfantryMessages, EnterAndLeaveWithADeadOrMissingVehicleChangeNothing)
{
    cTankAI* dead = Vehicle(false);
    // Covers four cases, enter and leave with a dead and with no vehicle, all on the same soldier,
    // so a change made by one would also show in the next. The cast on nullptr is needed because a
    // braced list in a range-for must have elements of one type.
    for (const bool enter : {true, false})
        for (cTankAI* vehicle : {dead, static_cast<cTankAI*>(nullptr)})
        {
            if (enter)
            {
                cMsgEnterVehicleStartSoldier* msg = CreateMsgEnterVehicleStartSoldier();
                ASSERT_NE(msg, nullptr);
                msg->mVehicle = cEntityHandle(vehicle);
                Execute(msg, mSoldier);
            }
            else
            {
                cMsgLeaveVehicleStartSoldier* msg = CreateMsgLeaveVehicleStartSoldier();
                ASSERT_NE(msg, nullptr);
                msg->mVehicle = cEntityHandle(vehicle);
                Execute(msg, mSoldier);
            }
            EXPECT_TRUE(mSoldier->HasSoldierRecord()) << (enter ? "enter" : "leave");
            EXPECT_FALSE(mSoldier->HasEnterVehicleRecord()) << (enter ? "enter" : "leave");
        }
    // A living vehicle: the soldier heads for it; the killed-soldier message takes the record off.
    cTankAI* live = Vehicle(true);
    cMsgEnterVehicleStartSoldier* enter = CreateMsgEnterVehicleStartSoldier();
    ASSERT_NE(enter, nullptr);
    enter->mVehicle = cEntityHandle(live);
    Execute(enter, mSoldier);
    // Entering swaps the records: the enter-vehicle record takes the place of the soldier record.
    EXPECT_TRUE(mSoldier->HasEnterVehicleRecord());
    EXPECT_FALSE(mSoldier->HasSoldierRecord());
    Execute(CreateMsgEnterVehicleKilledSoldier(), mSoldier);
    EXPECT_FALSE(mSoldier->HasEnterVehicleRecord());
}

TEST_F(InfantryMessages, ATransportStateNeedsATransportRecord)
{
    // Tries small values as well as a negative and a very large one. The getter answers -1 when
    // there is no record, which equals one of the values sent, so the record itself is checked
    // too.
    for (const int32_t state : {0, 5, 6, -1, 1000})
    {
        cMsgSetSoldierTransportState* msg = CreateMsgSetSoldierTransportState();
        ASSERT_NE(msg, nullptr);
        msg->mTransportState = state;
        Execute(msg, mSoldier);
        EXPECT_EQ(mSoldier->GetSoldierTransportState(), -1) << state;
        EXPECT_FALSE(mSoldier->HasSoldierTransportRecord()) << state;
    }
}

TEST_F(InfantryMessages, VehicleEventsReachTheScriptWithFourTexts)
{
    // The separators make an empty or misplaced argument visible in the trace. The order is
    // vehicle key, vehicle script id, soldier key, soldier script id.
    ASSERT_TRUE(Load("function Event_EnteredVehicle(self, a, b, c, d) log('in|' .. a .. '|' .. b .. '|' .. c .. '|' .. d) end\n"
                     "function Event_LeavedVehicle(self, a, b, c, d) log('out|' .. a .. '|' .. b .. '|' .. c .. '|' .. d) end\n"));
    cMsgEnteredVehicle* in = CreateMsgEnteredVehicle();
    ASSERT_NE(in, nullptr);
    in->mVehicleObjectKey = "Truck";
    in->mVehicleUnitScriptId = "truck_1";
    in->mObjectKey = "Rifleman";
    in->mUnitScriptId = "rifleman_1";
    Execute(in, mSoldier);
    // The vehicle's script id is left unset on purpose of the expected "Truck||Rifleman". It must
    // reach Lua as an empty text, because joining nil with .. raises an error and NewErrors would
    // no longer be 0.
    cMsgLeavedVehicle* out = CreateMsgLeavedVehicle();
    ASSERT_NE(out, nullptr);
    out->mVehicleObjectKey = "Truck";
    out->mObjectKey = "Rifleman";
    out->mUnitScriptId = "rifleman_1";
    Execute(out, mSoldier);
    EXPECT_EQ(Trace(), "in|Truck|truck_1|Rifleman|rifleman_1;out|Truck||Rifleman|rifleman_1;");
    EXPECT_EQ(NewErrors(), 0);
}

TEST_F(InfantryMessages, AMotionStepAppliesOnExecutionAndSetsTheWalkingSpeed)
{
    cDriver* driver = mSoldier->GetDriver();
    ASSERT_NE(driver, nullptr);
    // Read before the message runs, so the expected speed is a multiple of the driver's own base:
    // a ratio of 2 gives twice that value.
    const float base = driver->GetBaseMaxSpeed();
    cMsgFSMControlledSoldier* msg = CreateMsgFSMControlledSoldier();
    ASSERT_NE(msg, nullptr);
    msg->mAiMainState = 2;
    msg->mAnimState = 8;
    msg->mAnimFlag = 4;
    msg->mAnimSpeed = 1.5f;
    msg->mSpeedRatio = 2.0f;
    Execute(msg, mSoldier);
    EXPECT_EQ(mSoldier->GetAiMainState(), 2);
    EXPECT_EQ(mSoldier->GetAnimState(), 8);
    EXPECT_FLOAT_EQ(mSoldier->GetAnimSpeed(), 1.5f);
    EXPECT_FLOAT_EQ(driver->GetActMaxSpeed(), 2.0f * base) << "the record's ratio is the walking speed";
    // A step out of range changes nothing.
    cMsgFSMControlledSoldier* bad = CreateMsgFSMControlledSoldier();
    ASSERT_NE(bad, nullptr);
    bad->mAiMainState = 99;
    Execute(bad, mSoldier);
    // The 2 comes from the first message, so the rejected step has to run after it on the same
    // soldier.
    EXPECT_EQ(mSoldier->GetAiMainState(), 2);
}
