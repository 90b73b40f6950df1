/*
 * Steps the pad vibration by hand and reads the motor values that arrive at the pads. Start puts
 * timed events into a fixed table, and each Update sends a pad the strongest value per motor among
 * its running events. Twenty updates make one second. The fixture puts the game into the play
 * state, since nothing starts outside it, and gives each of the two players a pad.
 */
#include "MyGameManager.h"
#include "states/cGameState.h"
#include "player/cPadVibration.h"
#include "player/cPlayer.h"

#include "Vision/VInputDeviceManagerPC.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Player 1 on pad 0, player 2 on pad 1, in a bare play state.
class PadVibration : public testing::Test
{
protected:
    void SetUp() override
    {
        cGameState::SetStateFactory([](eGameState wanted) -> cGameState* { return new cGameState(wanted); });
        cGameState::RequestGameState(cGameState::PLAY);
        cGameState::UpdateGameStateChanges();
        ASSERT_TRUE(cGameState::IsPlayState());
        VInputDeviceManagerPC::Get().Reset();
        Game().GetPlayer(0)->SetPadIndex(0);
        Game().GetPlayer(1)->SetPadIndex(1);
        mPreviousMode = Game().GetPlayerMode();
        // The vibration object may already exist. Only one created here is destroyed in TearDown;
        // otherwise it is just silenced.
        if (!GetPadVibration())
        {
            cPadVibration::Create();
            mCreated = true;
        }
        GetPadVibration()->SetEnabled(true);
        GetPadVibration()->StopAll();
        // Clears whatever enabling and stopping sent to the pads, so that tests counting motor
        // updates start from zero.
        VInputDeviceManagerPC::Get().Reset();
    }
    void TearDown() override
    {
        // The player mode belongs to the global game manager, so the one found in SetUp is put
        // back.
        Game().SetCoopMode(mPreviousMode);
        if (mCreated)
            cPadVibration::Destroy();
        else
            GetPadVibration()->StopAll();
        cGameState::DestroyCurrent();
        cGameState::SetStateFactory(nullptr);
        VInputDeviceManagerPC::Get().Reset();
    }

    static MyGameManager& Game() { return MyGameManager::GlobalManager(); }
    static cPadVibration& Vibration() { return *GetPadVibration(); }
    static VPadPC& Pad(int index) { return *VInputDeviceManagerPC::Get().GetPad(index); }
    static void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Vibration().Update();
    }

    int mPreviousMode = 0;
    bool mCreated = false;
};
}

// The motors are judged separately: the low one follows the second event (20000 over 1000), the
// high one the first (30000 over 500). After two steps the first event is gone and high falls to
// 500; in the fifth step no event is left and both go to zero.
TEST_F(PadVibration, ThePadTakesTheStrongestRunningEventAndStopsWhenTheLastEnds)
{
    Vibration().Start(1000, 30000, 0.1f);    // two steps
    Vibration().Start(20000, 500, 0.2f);     // four steps
    Steps(1);
    EXPECT_EQ(Pad(0).GetLowMotor(), 20000) << "the maximum of the two, not their sum";
    EXPECT_EQ(Pad(0).GetHighMotor(), 30000);
    Steps(1);
    EXPECT_EQ(Pad(0).GetHighMotor(), 30000) << "an event counts in the step its time runs out";
    Steps(1);
    EXPECT_EQ(Pad(0).GetLowMotor(), 20000);
    EXPECT_EQ(Pad(0).GetHighMotor(), 500);
    const int sets = Pad(0).GetVibrationSetCount();
    Steps(1);
    EXPECT_EQ(Pad(0).GetVibrationSetCount(), sets) << "unchanged values are not sent again";
    Steps(1);
    EXPECT_EQ(Pad(0).GetLowMotor(), 0);
    EXPECT_EQ(Pad(0).GetHighMotor(), 0);
    EXPECT_EQ(Vibration().GetEventCount(), 0);
    EXPECT_EQ(Pad(1).GetVibrationSetCount(), 0) << "outside co-op only the driving player's pad";
}

// Motor values are clamped to 0..65535, and a negative one still takes up an event. A duration
// that is too short or not a number, or a start outside play, adds no event at all.
TEST_F(PadVibration, StartsOutsideTheirLimitsAreCutOrIgnored)
{
    struct cCase
    {
        const char* name;
        int low;
        float seconds;
        bool play;
        int events;
        int motor;
    };
    const cCase cases[] = {
        {"plain", 100, 1.0f, true, 1, 100},
        {"too short", 100, 0.009f, true, 0, 0},
        {"no number", 100, NAN, true, 0, 0},
        {"outside play", 100, 1.0f, false, 0, 0},
        {"above the motor range", 70000, 1.0f, true, 1, 65535},
        {"sign bit set", -5, 1.0f, true, 1, 0},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vibration().StopAll();
        if (!c.play)
        {
            cGameState::RequestGameState(cGameState::TITLE);
            cGameState::UpdateGameStateChanges();
        }
        Vibration().Start(c.low, 0, c.seconds);
        EXPECT_EQ(Vibration().GetEventCount(), c.events);
        Steps(1);
        EXPECT_EQ(Pad(0).GetLowMotor(), c.motor);
        // Back to play for the next case, whether or not this one left it.
        cGameState::RequestGameState(cGameState::PLAY);
        cGameState::UpdateGameStateChanges();
    }
}

// At 20 steps a second, 1000 s are 20000 steps. The last of these frees the event but still drives
// the motor, which goes quiet one step later.
TEST_F(PadVibration, AVeryLongRumbleEndsAfterAThousandSecondsAndAFullTableDropsNewEvents)
{
    Vibration().Start(100, 100, 5000.0f);
    Steps(19999);
    EXPECT_EQ(Pad(0).GetLowMotor(), 100);
    Steps(1);
    EXPECT_EQ(Vibration().GetEventCount(), 0) << "cut to 1000 s: 20000 steps";
    Steps(1);
    EXPECT_EQ(Pad(0).GetLowMotor(), 0);

    for (int i = 0; i < cPadVibration::EVENT_COUNT; ++i)
        Vibration().Start(1, 1, 1.0f);
    Vibration().Start(60000, 60000, 1.0f);
    EXPECT_EQ(Vibration().GetEventCount(), cPadVibration::EVENT_COUNT);
    Steps(1);
    EXPECT_EQ(Pad(0).GetLowMotor(), 1) << "the 33rd event was dropped";
}

// In co-op a start adds one event per pad, not per player, so two players sharing a pad do not use
// up two entries.
TEST_F(PadVibration, CoopRumblesBothPadsButOneSharedPadOnce)
{
    // Two pads, as chosen on the sign-in page: the second player holds pad 1.
    Game().SetCoopInputArrangement(2);
    Game().SetCoopMode(1);
    Game().GetPlayer(0)->SetControllerAssignmentFlags(1);
    Vibration().Start(5000, 5000, 1.0f);
    EXPECT_EQ(Vibration().GetEventCount(), 2);
    Steps(1);
    EXPECT_EQ(Pad(0).GetLowMotor(), 5000);
    EXPECT_EQ(Pad(1).GetLowMotor(), 5000);

    Vibration().StopAll();
    Game().GetPlayer(1)->SetPadIndex(0);
    Vibration().Start(5000, 5000, 1.0f);
    EXPECT_EQ(Vibration().GetEventCount(), 1) << "both players on one pad";
    // TearDown restores the mode but not the arrangement.
    Game().SetCoopInputArrangement(0);
}

// Above 50000 the strength rises in a straight line from 100 to 65000 at 2000000 and stays there.
// Half way, at 1025000, it is 100 + 64900 / 2 = 32550. Both motors get the same value.
TEST_F(PadVibration, DamageRumblesOnlyAboveFiftyThousand)
{
    const struct
    {
        float damage;
        int strength;
    } cases[] = {{50000.0f, 0}, {50001.0f, 100}, {1025000.0f, 32550}, {2000000.0f, 65000}, {9e9f, 65000}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.damage);
        Vibration().StopAll();
        Vibration().StartDamageRumble(c.damage);
        Steps(1);
        EXPECT_NEAR(Pad(0).GetLowMotor(), c.strength, 1);
        EXPECT_EQ(Pad(0).GetHighMotor(), Pad(0).GetLowMotor());
    }
}

// Switching off silences the pad without waiting for an Update. The first event had most of its
// second left, so silence after switching on again shows that it was removed, not paused.
TEST_F(PadVibration, SwitchingOffStopsTheMotorsAtOnceAndOldEventsStayGone)
{
    Vibration().Start(40000, 40000, 1.0f);
    Steps(1);
    ASSERT_EQ(Pad(0).GetLowMotor(), 40000);
    Vibration().SetEnabled(false);
    EXPECT_EQ(Pad(0).GetLowMotor(), 0);
    Vibration().Start(40000, 40000, 1.0f);
    EXPECT_EQ(Vibration().GetEventCount(), 0) << "nothing starts while off";
    Vibration().SetEnabled(true);
    Steps(1);
    EXPECT_EQ(Pad(0).GetLowMotor(), 0) << "the old event was freed";
}
