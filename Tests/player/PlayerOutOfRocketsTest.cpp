// The cockpit cue for fire on an empty launcher: held fire sounds it once; fire let go with the
// launcher still empty arms it again.
#include "player/PlayerHeliFixture.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliAI.h"
#include "core/cProfile.h"
#include "player/cPlayer.h"

#include "Vision/VInputDeviceManagerPC.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// PackCount 0 leaves the launcher without a rocket from the first step, so every press of fire in
// the test meets an empty one.
constexpr const char* SETTINGS = R"(
Heli.EntityClass = Unit_Helicopter
Heli.mWeaponNameSecondary = "EmptyPod"
EmptyPod.WeaponCategory = RocketLauncher
EmptyPod.Secondary = 1
EmptyPod.PackCount = 0
Sound.OutOfRockets = "cockpit/out_of_rockets"
Player.Control.Sensitivity = 100
)";

class PlayerOutOfRockets : public PlayerHeliFixture
{
protected:
    PlayerOutOfRockets() : PlayerHeliFixture(SETTINGS) {}

    void SetUp() override
    {
        PlayerHeliFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so this check keeps the
        // input calls below from running on a half-built fixture.
        if (HasFatalFailure())
            return;
        Player().InitInputMap(cPlayer::DEVICE_KEYBOARD, 0, 0);
        Player().SetInputBlocked(false);
    }

    static void Fire(bool down) { ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(CT_KB_RCTRL, down)); }
    static int Cues() { return Player().GetOutOfRocketsSound().GetStartCount(); }
};
}

TEST_F(PlayerOutOfRockets, HeldFireOnAnEmptyLauncherSoundsOnceAndLettingGoArmsItAgain)
{
    Fire(true);
    Player().StepInput();
    EXPECT_EQ(Cues(), 0) << "fire held from the start: nothing armed it yet";
    // The step after letting go is what arms the cue: StepInput has to see the key up once, or the
    // next press would look like the first one still held.
    Fire(false);
    Player().StepInput();
    Fire(true);
    for (int step = 0; step < 5; ++step)
        Player().StepInput();
    EXPECT_EQ(Cues(), 1) << "once for the whole press";
    EXPECT_STREQ(Player().GetOutOfRocketsSound().GetEventName(), "cockpit/out_of_rockets");
    Fire(false);
    Player().StepInput();
    Fire(true);
    Player().StepInput();
    EXPECT_EQ(Cues(), 2);
    // The keyboard belongs to a device manager reached through a global Get, so a key left down
    // could carry over into a later test.
    Fire(false);
}
