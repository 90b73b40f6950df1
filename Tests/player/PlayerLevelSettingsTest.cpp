// What a level start reads from the settings for the player and its weapons: "HitBlinkEnabled"
// decides whether the player's hits in the thermal view blink their target, and the two weapon
// values of "Global" are read with the second as a fraction of its percentage.
#include "core/GameWalkFixture.h"

#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cDamageInfo.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "weapons/WeaponLevelSettings.h"

#include "Vision/VInputDeviceManagerPC.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct SettingsCase
{
    const char* name;
    const char* hitBlinkEnabled;   // null: the key is left out
    bool blinks;
};

class PlayerLevelSettings : public GameWalkFixture, public ::testing::WithParamInterface<SettingsCase>
{
protected:
    void SetUp() override
    {
        GameWalkFixture::SetUp();
        if (HasFatalFailure())
            return;
        cMission::sLevelScriptsEnabled = true;
        mScratch.Write("data\\level\\outpost\\outpost_mission.lua", "function Init(mission)\nend\n");
        cSettingsDatabase& settings = *MyGameManager::GlobalManager().GetSettings();
        if (GetParam().hitBlinkEnabled)
            settings.GetGroup("Player").SetString("HitBlinkEnabled", GetParam().hitBlinkEnabled);
        settings.GetGroup("Global").SetString("WeaponDropActTargetTime", "4.5");
        settings.GetGroup("Global").SetString("WeaponPlayerTargetChanceAddon", "30");
        StartFirstLevelAsHost();
        if (HasFatalFailure())
            return;
        EnterPlay();
    }

    static cPlayer& Player() { return *MyGameManager::GlobalManager().GetPlayer(0); }
};
}  // namespace

TEST_P(PlayerLevelSettings, HitsBlinkInTheThermalViewAsTheSettingSays)
{
    EXPECT_EQ(Player().IsHitBlinkEnabled(), GetParam().blinks);
    EXPECT_FLOAT_EQ(GetWeaponDropActTargetTime(), 4.5f);
    EXPECT_FLOAT_EQ(GetWeaponPlayerTargetChanceAddon(), 0.3f);

    // The vision key cycles normal, night, thermal.
    for (int mode = 1; mode <= 2; ++mode)
    {
        TapKey(CT_KB_C);
        ASSERT_TRUE(RunFramesUntil([mode] { return Player().GetVisionMode() == mode; }, 40)) << mode;
    }
    cAiUnit* guard = cUnitRegistry::Instance()->FindEntityByScriptId("guard_1");
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(guard->GetHitBlink(), 0);
    ASSERT_EQ(guard->GetFlirBlinkCounter(), 0.0f);
    cDamageInfo hit;
    hit.mAttacker = cEntityHandle(Player().GetControlledUnit());
    hit.mDamage = 1.0f;
    guard->OnHit(hit, 0.0f);
    EXPECT_EQ(guard->GetFlirBlinkCounter() > 0.0f, GetParam().blinks);
}

INSTANTIATE_TEST_SUITE_P(HitBlink, PlayerLevelSettings,
                         ::testing::Values(SettingsCase{"default", nullptr, true}, SettingsCase{"on", "1", true},
                                           SettingsCase{"off", "0", false}),
                         [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });
