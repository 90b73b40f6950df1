/*
 * Checks how a helicopter class record is filled from settings text: defaults, values derived from
 * other keys, platform overrides and a second group applied on top. The fixture starts the game
 * manager, loads the text into its settings database and shuts the manager down after each test.
 * Load then builds a fresh record from one group, so a test sees that group's keys over the
 * defaults. The last test applies another group to an already filled record, where derived values
 * behave differently from a first load.
 */
#include "ai/heli/cHeliClass.h"

#include "MyGameManager.h"
#include "core/cSettingsDatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// Each group holds few keys, so a changed field can be traced to its key. Other is not loaded as a
// class of its own; the last test lays it over HeliSound.
constexpr const char* SETTINGS = R"(
HeliEmpty.EntityClass = Unit_Helicopter
HeliSlow.mLinearVelocityMax = 300/200/100
HeliBrake.mLinearVelocityMax = 400/280/140
HeliBrake.mLinearBreakMax = 200/140/70
HeliBrake.mLinearBreakMultiplier = 3/3/3
HeliAccel.MaxAccelChangePercentPerSec = 2
HeliAccel.mTurnAccelMax = 90
HeliCurve.mGfxFwdRotationCurve = 5/6/7
HeliBurn.mBurnChance = 0.75
HeliBurn.mBounceIgnoreTime = 1
HeliPlat.mHeliID = 3
HeliPlat.Win32.mHeliID = 7
HeliZero.mLinearVelocityMax = 0/-5/140
HeliZero.mLinearBreakMax = 50/50/70
HeliSound.Engine1P = "heli/engine_1p"
HeliSound.Engine3P = ""
HeliSound.EngineSoundEnabled = 0
HeliSound.mRefuelTubeModelFileName = data\tube.Model
HeliSound.mChaffCount = 4
HeliSound.mChaffStartVelocity = 1/2/3
HeliSound.mPilot1 = pilot.Model
HeliSound.mPilotScale = 0.5
HeliTurn.mTurnBreakMax = 40
Other.mTurnAccelMax = 500
Other.mBounceMyDamage = 9
)";

class HeliClass : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager has to be initialized before its settings database is asked for, and the
        // text has to be loaded before a record reads its group.
        MyGameManager::GlobalManager().OneTimeInit();
        mSettings = MyGameManager::GlobalManager().GetSettings();
        ASSERT_NE(mSettings, nullptr);
        mSettings->LoadText(SETTINGS, std::strlen(SETTINGS), "heli class fixture");
    }
    void TearDown() override
    {
        // Quit comes before the final shutdown, which undoes OneTimeInit so that the next test can
        // start the manager anew.
        MyGameManager::GlobalManager().OnQuit();
        MyGameManager::GlobalManager().OneTimeDeInit();
    }

    // Returns a new record filled from the named group. The caller owns it, so tests cannot affect
    // each other through it.
    std::unique_ptr<cHeliClass> Load(const char* key)
    {
        auto heliClass = std::make_unique<cHeliClass>(key);
        heliClass->Load(*mSettings);
        return heliClass;
    }

    // Borrowed from the game manager and not freed here; not to be used after TearDown.
    cSettingsDatabase* mSettings = nullptr;
};

// Also checks w, which stays 1 for vectors read from three values as well as for defaults.
void ExpectVector(const VisVector_cl& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, 1.0f);
}

// The group exists but has no field keys, so what is read here are the defaults, including those
// derived from other defaults.
TEST_F(HeliClass, AnEmptyGroupKeepsEveryDefault)
{
    const auto heli = Load("HeliEmpty");
    EXPECT_EQ(heli->mHeliID, -1);
    ExpectVector(heli->mLinearVelocityMax, 400.0f, 280.0f, 140.0f);
    ExpectVector(heli->mLinearBreakMultiplier, 1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(heli->MaxAccelChangePercentPerSec, 0.125f);
    EXPECT_FLOAT_EQ(heli->mTurnBreakMax, 150.0f);   // takes the turn acceleration
    EXPECT_FLOAT_EQ(heli->mSpeedMax, 400.0f);
    ExpectVector(heli->mGfxRotationSmooth, 0.5f, 0.15f, 0.15f);
    EXPECT_FLOAT_EQ(heli->mBounceIgnoreTime, 0.25f);
    EXPECT_FLOAT_EQ(heli->mTurretTurnSpeed, 1.2f);
    EXPECT_TRUE(heli->EngineSoundEnabled);
    EXPECT_STREQ(heli->mEngineSound1P.GetEventName(), "");
    EXPECT_TRUE(heli->mRefuelTubeModelFileName.IsEmpty());
    EXPECT_FLOAT_EQ(heli->mBurnChance, -1.0f);
    EXPECT_EQ(heli->mFixModelWithPhysics, 2);
    EXPECT_TRUE(heli->HasKind(ENTITY_CLASS_KIND_AI_ACTOR | ENTITY_CLASS_KIND_HELI));
    for (const cControlCurve* curve : {&heli->mGfxFwdRotationCurve, &heli->mGfxSlideRotationCurve,
                                       &heli->mGfxTurnRotationCurve, &heli->mGfxTurnRotationSpeedCurve})
    {
        EXPECT_EQ(curve->GetCount(), 11u);
        // The default curve is a straight line: point i holds 10 * i percent, from 0 to 100 over
        // 11 points.
        for (int i = 0; i < cControlCurve::POINT_COUNT; ++i)
            EXPECT_FLOAT_EQ(curve->GetPointPercent(i), 10.0f * i);
    }
}

// Covers the fields that are computed after reading, where changing one key moves another field.
TEST_F(HeliClass, FlightKeysDeriveTheirStoredValues)
{
    struct tCase
    {
        const char* key;
        VisVector_cl velocityMax;
        // Brake maximum over velocity maximum, per axis: 200 / 400 = 0.5, which replaces the 3
        // from the multiplier key. For 0 and -5 in HeliZero the ratio is skipped and 1 stays,
        // although the velocity itself is raised to 1.
        VisVector_cl breakMultiplier;
        // Taken from the first velocity component, not the largest: HeliZero has 1/1/140 and
        // expects 1.
        float speedMax;
        // The file's 2 per second times a step of 0.05 s gives 0.1.
        float accelChange;
        // Without its own key the brake copies the turn acceleration: 150 by default, 90 in
        // HeliAccel. HeliTurn gives 40, and that stays.
        float turnBreak;
    };
    const tCase cases[] = {
        {"HeliSlow", {300, 200, 100}, {1, 1, 1}, 300.0f, 0.125f, 150.0f},
        // The brake maximum wins over the multiplier key.
        {"HeliBrake", {400, 280, 140}, {0.5f, 0.5f, 0.5f}, 400.0f, 0.125f, 150.0f},
        // Per second in the file, per fixed step in the record; the turn brake follows the
        // group's turn acceleration.
        {"HeliAccel", {400, 280, 140}, {1, 1, 1}, 400.0f, 0.1f, 90.0f},
        // Velocity maxima below 1 become 1; no brake ratio over them.
        {"HeliZero", {1, 1, 140}, {1, 1, 0.5f}, 1.0f, 0.125f, 150.0f},
        {"HeliTurn", {400, 280, 140}, {1, 1, 1}, 400.0f, 0.125f, 40.0f},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.key);
        const auto heli = Load(c.key);
        ExpectVector(heli->mLinearVelocityMax, c.velocityMax.x, c.velocityMax.y, c.velocityMax.z);
        ExpectVector(heli->mLinearBreakMultiplier, c.breakMultiplier.x, c.breakMultiplier.y, c.breakMultiplier.z);
        EXPECT_FLOAT_EQ(heli->mSpeedMax, c.speedMax);
        EXPECT_FLOAT_EQ(heli->MaxAccelChangePercentPerSec, c.accelChange);
        EXPECT_FLOAT_EQ(heli->mTurnBreakMax, c.turnBreak);
    }
}

TEST_F(HeliClass, ACurveKeyWritesOnlyTheValuesItGives)
{
    const auto heli = Load("HeliCurve");
    // The key's three values replace points 0 to 2, and the rest keep the default line.
    const float expected[] = {5, 6, 7, 30, 40, 50, 60, 70, 80, 90, 100};
    for (int i = 0; i < cControlCurve::POINT_COUNT; ++i)
        EXPECT_FLOAT_EQ(heli->mGfxFwdRotationCurve.GetPointPercent(i), expected[i]) << i;
    EXPECT_EQ(heli->mGfxFwdRotationCurve.GetCount(), 11u);
    // The other curves must not share the changed points.
    EXPECT_FLOAT_EQ(heli->mGfxSlideRotationCurve.GetPointPercent(1), 10.0f);
}

// The file's 0.75 is ignored and the burn chance stays -1. The bounce time shows that the same
// group was otherwise read.
TEST_F(HeliClass, BurnChanceIsAlwaysOffAndOneBounceKeyChangesOneField)
{
    const auto heli = Load("HeliBurn");
    EXPECT_FLOAT_EQ(heli->mBurnChance, -1.0f);
    EXPECT_FLOAT_EQ(heli->mBounceIgnoreTime, 1.0f);
    EXPECT_FLOAT_EQ(heli->mBounceOtherDamageSpeedMax, 0.6f);
}

TEST_F(HeliClass, ThePlatformGroupWins)
{
    // The group gives 3 in general and 7 for Win32; the platform's value must win.
    EXPECT_EQ(Load("HeliPlat")->mHeliID, 7);
}

// Reads text, number and vector keys, then applies a second group to show which fields survive.
TEST_F(HeliClass, MiscAndChaffKeysAndAReloadTurnTheEngineSoundBackOn)
{
    const auto heli = Load("HeliSound");
    // The quotes in the settings text are not part of the value.
    EXPECT_STREQ(heli->mEngineSound1P.GetEventName(), "heli/engine_1p");
    EXPECT_STREQ(heli->mEngineSound3P.GetEventName(), "");   // an empty key names nothing
    EXPECT_FALSE(heli->EngineSoundEnabled);
    EXPECT_STREQ(heli->mRefuelTubeModelFileName.AsChar(), "data\\tube.Model");
    EXPECT_EQ(heli->mChaffCount, 4);
    ExpectVector(heli->mChaffStartVelocity, 1.0f, 2.0f, 3.0f);
    EXPECT_STREQ(heli->mPilot1.AsChar(), "pilot.Model");
    EXPECT_FLOAT_EQ(heli->mPilotScale, 0.5f);

    // Another group applied to the same record: its keys win, the rest stays.
    heli->LoadAllGroups(mSettings->GetGroup("Other"));
    // Other has no key for this, yet the 0 from the first group is gone: applying a group sets the
    // switch back to on before reading. A group that wants silence must say so itself.
    EXPECT_TRUE(heli->EngineSoundEnabled);
    EXPECT_FLOAT_EQ(heli->mTurnAccelMax, 500.0f);
    EXPECT_FLOAT_EQ(heli->mTurnBreakMax, 150.0f);   // already set: not taken again
    EXPECT_FLOAT_EQ(heli->mBounceMyDamage, 9.0f);
    EXPECT_STREQ(heli->mEngineSound1P.GetEventName(), "heli/engine_1p");
    EXPECT_EQ(heli->mChaffCount, 4);
}
}  // namespace
