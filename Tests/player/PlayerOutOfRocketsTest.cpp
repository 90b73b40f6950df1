// The cockpit cue for fire on an empty launcher: held fire sounds it once; fire let go with the
// launcher still empty arms it again.
#include "ai/UnitLifeFixture.h"

#include "MyGameManager.h"
#include "ai/cHeliAI.h"
#include "core/cProfile.h"
#include "player/cPlayer.h"

#include "Vision/VInputDeviceManagerPC.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr const char* SETTINGS = R"(
Heli.EntityClass = Unit_Helicopter
Heli.mWeaponNameSecondary = "EmptyPod"
EmptyPod.WeaponCategory = RocketLauncher
EmptyPod.Secondary = 1
EmptyPod.PackCount = 0
Sound.OutOfRockets = "cockpit/out_of_rockets"
Player.Control.Sensitivity = 100
)";

class PlayerOutOfRockets : public UnitLifeFixture
{
protected:
    PlayerOutOfRockets() : UnitLifeFixture(SETTINGS) {}

    void SetUp() override
    {
        UnitLifeFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (!GetProfile())
            mProfile = std::make_unique<cProfile>(nullptr, nullptr);
        GetProfile()->SetDefaults();
        VInputDeviceManagerPC::Get().Reset();
        cUnitDesc desc;
        desc.className = "cHeliAI";
        desc.team = "Player";
        desc.settingsKey = "Heli";
        desc.position = VisVector_cl(0.0f, 0.0f, 500.0f);
        mHeli = dynamic_cast<cHeliAI*>(Live(desc));
        ASSERT_NE(mHeli, nullptr);
        Player().SetRole(cPlayer::ROLE_ALL);
        Player().SetControlledUnit(mHeli);
        Player().InitInputMap(cPlayer::DEVICE_KEYBOARD, 0, 0);
        Player().SetInputBlocked(false);
    }

    void TearDown() override
    {
        VInputDeviceManagerPC::Get().Reset();
        Player().SetControlledUnit(nullptr);
        mProfile.reset();
        UnitLifeFixture::TearDown();
    }

    static cPlayer& Player() { return *MyGameManager::GlobalManager().GetPlayer(0); }
    static void Fire(bool down) { ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(CT_KB_RCTRL, down)); }
    static int Cues() { return Player().GetOutOfRocketsSound().GetStartCount(); }

    std::unique_ptr<cProfile> mProfile;
    cHeliAI* mHeli = nullptr;
};
}

TEST_F(PlayerOutOfRockets, HeldFireOnAnEmptyLauncherSoundsOnceAndLettingGoArmsItAgain)
{
    Fire(true);
    Player().StepInput();
    EXPECT_EQ(Cues(), 0) << "fire held from the start: nothing armed it yet";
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
    Fire(false);
}
