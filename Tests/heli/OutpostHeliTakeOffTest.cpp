#include "core/cOutpostHostFixture.h"

#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "ui/cPlayerHud.h"
#include "weapons/cWeaponLaser.h"

#include "Vision/VPostProcessToneMapping.h"

#include "Vision/VInputDeviceManagerPC.h"

#include <gtest/gtest.h>

namespace
{
// The outpost's gunship, landed by the mission, with the player's keys on the keyboard.
class OutpostHeliTakeOff : public OutpostHostFixture
{
protected:
    OutpostHeliTakeOff() : OutpostHostFixture(eStart::AFTER_CUTSCENE) {}

    static void Key(int key, bool down) { ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(key, down)); }

    static bool IsLanded(const cHeliAI& heli)
    {
        return heli.GetFlyState() == cHeliAI::FLY_STEADY && heli.GetRotorSpeed() == 0.0f;
    }
};
}

TEST_F(OutpostHeliTakeOff, TheLandedGunshipLiftsOffOnlyOnThePilotsHeldKeys)
{
    auto* heli = dynamic_cast<cHeliAI*>(Player().GetControlledUnit());
    ASSERT_NE(heli, nullptr);
    Mission().StartLanding(heli->GetScriptId().AsChar());
    ASSERT_TRUE(RunFramesUntil([heli] { return IsLanded(*heli); }, 600)) << "the gunship lands";
    const float ground = heli->GetPosition().z;

    // Untouched, it stays down: a turn key is no climb or forward stick.
    Key(CT_KB_LEFT, true);
    for (int frame = 0; frame < 40; ++frame)
        RunFrame();
    Key(CT_KB_LEFT, false);
    EXPECT_TRUE(IsLanded(*heli));
    EXPECT_NEAR(heli->GetPosition().z, ground, 1.0f);

    // Forward and climb held (W and E through the input map): off the ground within 5 s.
    Key(CT_KB_W, true);
    Key(CT_KB_E, true);
    EXPECT_TRUE(RunFramesUntil([heli, ground] { return heli->GetPosition().z > ground + 20.0f; }, 20))
        << "z " << heli->GetPosition().z << ", fly state " << heli->GetFlyState() << ", rotor "
        << heli->GetRotorSpeed();
    EXPECT_NE(heli->GetFlyState(), cHeliAI::FLY_LANDING);
    // It finishes the take-off with its rotor at full speed.
    EXPECT_TRUE(RunFramesUntil([heli] { return heli->GetFlyState() == cHeliAI::FLY_STEADY && heli->GetRotorSpeed() == 1.0f; }, 80));
    Key(CT_KB_W, false);
    Key(CT_KB_E, false);
}

TEST_F(OutpostHeliTakeOff, AScriptedPathFlightClearsThePilotsBorderWarningAndBlur)
{
    auto* heli = dynamic_cast<cHeliAI*>(Player().GetControlledUnit());
    ASSERT_NE(heli, nullptr);
    cPlayerHud* hud = Player().GetHud();
    ASSERT_NE(hud, nullptr);
    // As the level's border leaves them while the gunship touches it.
    Player().SetDepthOfField(heli, 500.0f, 10.0f);
    RunFrame();
    VPostProcessDepthOfField* blur = VPostProcessDepthOfField::FindOnRendererNode();
    ASSERT_NE(blur, nullptr);
    ASSERT_TRUE(blur->IsActive());
    hud->SetMissionAreaWarning(true);

    cMission::cHeliPathCommand flight;
    flight.mNames = heli->GetScriptId().AsChar();
    flight.mPathMove = "HeliShowPath";
    flight.mMoveSpeed = 300.0f;
    Mission().StartHeliMoveOnPath(flight);
    ASSERT_TRUE(heli->IsPathMoveActive()) << "the host starts the flight at once";
    EXPECT_FALSE(hud->IsMissionAreaWarningOn());
    EXPECT_FALSE(blur->IsActive());
    EXPECT_FALSE(Player().IsBulletViewActive());
}

TEST_F(OutpostHeliTakeOff, AStoppedManeuverTakesBackTheLeadItGaveTheChainGun)
{
    auto* heli = dynamic_cast<cHeliAI*>(Player().GetControlledUnit());
    ASSERT_NE(heli, nullptr);
    auto* chainGun = dynamic_cast<cWeaponLaser*>(heli->GetWeapons().GetCurrentPrimaryWeapon());
    ASSERT_NE(chainGun, nullptr) << "the gunship's chain gun is a hit-scan weapon";
    cHeliDriver* driver = heli->GetHeliDriver();
    ASSERT_NE(driver, nullptr);
    chainGun->SetLeadTimeBias(0.4f);
    driver->StartManeuver(7, 0, true);   // stay and look: the running maneuver stops first
    EXPECT_EQ(chainGun->GetLeadTimeBias(), 0.0f);
}
