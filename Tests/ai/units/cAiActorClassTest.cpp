/*
 * Checks how a unit class is read from the settings database: defaults, converted values, texts
 * taken from a linked group, camera blocks and hit sounds. SetUp starts the global game manager
 * and loads the text below into the database the manager hands out; Load then builds a class under
 * a key and reads it from there. TearDown shuts the manager down, so the settings pointer holds
 * only within one test.
 */
#include "ai/units/cAiActorClass.h"

#include "MyGameManager.h"
#include "core/cSettingsDatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
// Camera block 2 is absent and block 4 has no Translation; the packing test depends on both gaps.
// Empty names only an entity class, which leaves the unit values to their defaults.
constexpr const char* SETTINGS = R"(
Empty.EntityClass = Unit_Infantry
Fuel.mFuelUsage = 60
Fuel.mRange = 500
Fuel.mDefaultStateMachine = 3
Fuel.mWeaponSetting = FuelWeapons
FuelWeapons.mWeaponNamePrimary = "Rifle:Rifle,Rocket"
FuelWeapons.mWeaponShootPosPrimary_0_1 = 1/2/3
Cams.Camera_1_Translation = 1/2/3
Cams.Camera_1_RotationSpring = 0.2
Cams.Camera_1_LookAngles = 100/40/0
Cams.Camera_1_CameraShake = turret
Cams.Camera_3_Translation = 7/8/9
Cams.Camera_3_FlirView = 2
Cams.Camera_3_NightvisionView = 2
Cams.Camera_3_CameraShake = Turret
Cams.Camera_3_CameraGUI = Sniper
Cams.Camera_4_Target = 1/1/1
Cams.mHitSound_MG = averyveryverylongsoundname
Cams.mHitSound_FLAK = flak_hit
)";

class AiActorClass : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings database is asked for only after this call, and the assertion below keeps a
        // test from running without it.
        MyGameManager::GlobalManager().OneTimeInit();
        mSettings = MyGameManager::GlobalManager().GetSettings();
        ASSERT_NE(mSettings, nullptr);
        mSettings->LoadText(SETTINGS, std::strlen(SETTINGS), "class fixture");
    }
    void TearDown() override
    {
        MyGameManager::GlobalManager().OnQuit();
        MyGameManager::GlobalManager().OneTimeDeInit();
    }

    std::unique_ptr<cAiActorClass> Load(const char* key)
    {
        auto actorClass = std::make_unique<cAiActorClass>(key);
        actorClass->Load(*mSettings);
        return actorClass;
    }

    cSettingsDatabase* mSettings = nullptr;
};
}

TEST_F(AiActorClass, AClassWithoutKeysKeepsTheDefaults)
{
    const auto empty = Load("Empty");
    EXPECT_TRUE(empty->HasKind(ENTITY_CLASS_KIND_AI_ACTOR));
    EXPECT_EQ(empty->mDefaultStateMachine, -1);
    EXPECT_EQ(empty->mRange, 350.0f);
    EXPECT_EQ(empty->mSpeedMax, 15.0f);
    EXPECT_FLOAT_EQ(empty->mWalkSpeedRatio, 0.65f);
    EXPECT_EQ(empty->mRange_HearingMultiplier, 1.0f);
    EXPECT_EQ(empty->mBodyFadeOutDepth, 10.0f);
    EXPECT_TRUE(empty->mWeaponNamePrimary.IsEmpty());
    EXPECT_EQ(empty->mCameraModeCount, 0);
    for (const auto& sound : empty->mHitSounds)
        EXPECT_STREQ(sound, "");
}

TEST_F(AiActorClass, FuelIsPerSecondAndWeaponTextsComeFromTheWeaponGroup)
{
    const auto fuel = Load("Fuel");
    // The text gives 60 per minute, and 60 / 60 = 1 per second.
    EXPECT_FLOAT_EQ(fuel->mFuelUsage, 1.0f);
    EXPECT_EQ(fuel->mRange, 500.0f);
    EXPECT_EQ(fuel->mDefaultStateMachine, 3);
    // Fuel holds no weapon keys itself; its mWeaponSetting names the group from which they are
    // read.
    EXPECT_STREQ(fuel->mWeaponNamePrimary.AsChar(), "Rifle:Rifle,Rocket");
    EXPECT_STREQ(fuel->GetWeaponGroupName(), "FuelWeapons");
    const VisVector_cl shoot = fuel->GetWeaponShootPos(true, 0, 1);
    EXPECT_EQ(shoot.x, 1.0f);
    EXPECT_EQ(shoot.z, 3.0f);
    // Positions without a key are zero, but keep w = 1 as points do.
    EXPECT_EQ(fuel->GetWeaponShootPos(false, 0, 1).x, 0.0f);
    EXPECT_EQ(fuel->GetWeaponShootPos(true, 0, 0).w, 1.0f);
}

TEST_F(AiActorClass, CameraBlocksArePackedAndReadWithTheirFixUps)
{
    const auto cams = Load("Cams");
    // Blocks 1 and 3 fill records 0 and 1, so the record index is not the block number.
    ASSERT_EQ(cams->mCameraModeCount, 2) << "block 4 has no Translation";
    const cCameraSettings& first = cams->mCameraSettings[0];
    EXPECT_EQ(first.mTranslation.y, 2.0f);
    // The single number 0.2 fills more than the first axis.
    EXPECT_FLOAT_EQ(first.mRotationSpring.x, 0.2f);
    EXPECT_FLOAT_EQ(first.mRotationSpring.z, 0.2f);
    // The text is 100/40/0, yet z reads 40: loading adjusts the look angles and does not copy them
    // part by part.
    EXPECT_EQ(first.mLookAngles.z, 40.0f);
    EXPECT_EQ(first.mShakeKind, 0) << "the kinds compare with case";
    EXPECT_EQ(first.mDefaultVision, cCameraSettings::VIEW_NORMAL);
    constexpr int32_t VIEWS = cCameraSettings::OFFER_NORMAL | cCameraSettings::OFFER_THERMAL | cCameraSettings::OFFER_NIGHT;
    EXPECT_EQ(first.mVisionMask & VIEWS, cCameraSettings::OFFER_NORMAL);
    EXPECT_EQ(first.mVisionMask & ~VIEWS, ~VIEWS) << "the special views are never taken away";
    EXPECT_EQ(first.mActionMode, 0);

    const cCameraSettings& third = cams->mCameraSettings[1];
    EXPECT_EQ(third.mTranslation.x, 7.0f);
    // Block 3 sets both special views to 2: each is offered, the normal view is not, and the
    // thermal one becomes the default.
    EXPECT_EQ(third.mDefaultVision, cCameraSettings::VIEW_THERMAL);
    EXPECT_EQ(third.mVisionMask & VIEWS, cCameraSettings::OFFER_THERMAL | cCameraSettings::OFFER_NIGHT);
    EXPECT_EQ(third.mShakeKind, 2);
    EXPECT_EQ(third.mViewKind, 2);
    EXPECT_EQ(cams->mCameraSettings[2].mActionMode, -1) << "an unread record keeps its fresh values";
}

TEST_F(AiActorClass, HitSoundsAreCutToTheirSlotAndTheModeMasksStayPut)
{
    const auto cams = Load("Cams");
    // The name is cut to 15 characters and still ends properly.
    EXPECT_STREQ(cams->mHitSounds[0], "averyveryverylo");
    EXPECT_STREQ(cams->mHitSounds[3], "flak_hit");
    // Taken before another class loads, to show that loading leaves the masks alone.
    const uint32_t before = ActionModeMask(9);
    (void)Load("Fuel");
    EXPECT_EQ(ActionModeMask(9), before);
    // Mode n has the bit 1 << n, so mode 3 gives 8; numbers outside 0 to 9 have no bit.
    EXPECT_EQ(ActionModeMask(3), 8u);
    EXPECT_EQ(ActionModeMask(10), 0u);
    EXPECT_EQ(ActionModeMask(-1), 0u);
}
