#include "ai/units/UnitLifeFixture.h"

#include "ai/ground/cTankAI.h"
#include "ai/ground/cTankClass.h"
#include "core/cSettingsDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
constexpr float PI = 3.14159265f;
float Rad(float degrees) { return degrees * PI / 180.0f; }

std::unique_ptr<cTankClass> Loaded(const char* settingsText, const char* key)
{
    cSettingsDatabase settings(cSettingsDatabase::eFileSet::MAIN);
    settings.LoadText(settingsText, std::strlen(settingsText), "test");
    auto tankClass = std::make_unique<cTankClass>(key);
    tankClass->Load(settings);
    return tankClass;
}
}

// Unset keys keep their defaults: the speed-turn curve is linear, the turn-speed curve 100
// everywhere, so neither slows a vehicle that names no curve.
TEST(TankClass, DefaultsDriveAtFullSpeed)
{
    const auto loaded = Loaded("", "Plain");
    const cTankClass& c = *loaded;
    EXPECT_EQ(c.mSpeedTurnCurve.Evaluate(1.0f), 1.0f);
    EXPECT_NEAR(c.mSpeedTurnCurve.Evaluate(0.35f), 0.35f, 1e-6f);
    for (float x : {0.0f, 0.5f, 1.0f})
        EXPECT_EQ(c.mTurnDefinedMaxSpeed.Evaluate(x), 1.0f) << x;
    EXPECT_NEAR(c.mTurnMax, Rad(90.0f), 1e-6f);
    EXPECT_EQ(c.mWaveLength, 180.0f);
    EXPECT_EQ(c.mEngineRPMMin, 1000.0f);
    EXPECT_EQ(c.mEngineRPMMax, 1750.0f);
    EXPECT_EQ(c.mTargetReachedFwdDistWeight, 0.75f);
    EXPECT_EQ(c.mFixModelWithPhysics, 2);
    EXPECT_TRUE(c.HasKind(ENTITY_CLASS_KIND_TANK));
    // Speed 15 over a quarter turn a second, divided by the full-input curve value 1.
    EXPECT_NEAR(c.GetMinTurnRadius(), 15.0f / Rad(90.0f), 1e-4f);
}

// Turret 1 reads its numbered key, else the plain key, else the default; later turrets stop
// at the first missing speed key and take the previous turret's angles when theirs are missing.
TEST(TankClass, TurretKeysFallBack)
{
    struct cCase
    {
        const char* what;
        const char* text;
        int count;
        float speeds[4];      // degrees per second
        float maxAngles[4];   // degrees
    };
    const cCase cases[] = {
        {"nothing: one turret of the defaults", "", 1, {60}, {-1}},
        {"the plain key only", "K.mTurretTurnSpd = 30\nK.mTurretMaxTurnAngle = 45\n", 1, {30}, {45}},
        {"the numbered key wins", "K.mTurretTurnSpd = 30\nK.mTurretTurnSpd1 = 20\n", 1, {20}, {-1}},
        {"turret 2 without turret 1's keys", "K.mTurretTurnSpd2 = 80\n", 2, {60, 80}, {-1, -1}},
        {"angles carry over, a gap ends the list",
         "K.mTurretMaxTurnAngle1 = 45\nK.mTurretTurnSpd2 = 10\nK.mTurretTurnSpd4 = 5\n", 2, {60, 10}, {45, 45}},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto loaded = Loaded(c.text, "K");
        const cTankClass& tankClass = *loaded;
        ASSERT_EQ(tankClass.GetTurretCount(), c.count);
        for (int i = 0; i < c.count; ++i)
        {
            EXPECT_NEAR(tankClass.GetTurret(i).mTurnSpeed, Rad(c.speeds[i]), 1e-5f) << i;
            EXPECT_NEAR(tankClass.GetTurret(i).mMaxTurnAngle, Rad(c.maxAngles[i]), 1e-5f) << i;
        }
    }
}

// Old level keys become a current key and a skill; keys not listed stay. Case matters.
TEST(TankClass, LegacyKeysBecomeAKeyAndASkill)
{
    struct cCase
    {
        const char* old;
        const char* key;      // null: not rewritten
        const char* skillName;
        const char* skill;
    };
    const cCase cases[] = {
        {"bmp3Normal", "", nullptr, nullptr},       {"baseCar", "CarBase", nullptr, nullptr},
        {"BM211", "BM21", nullptr, nullptr},        {"bmp3Rookie", "Bmp3Normal", "mCombatSkill", "Rookie"},
        {"Bmp3Armor", "Bmp3Normal", "mDefenseSkill", "Strong"},
        {"PickupQuick", "Pickup", "mMovementSkill", "Quick"},
        {"BM21WEAK", "BM21", "mDefenseSkill", "Weak"}, {"Bmp3Normal", nullptr, nullptr, nullptr},
        {"bm21weak", nullptr, nullptr, nullptr},
    };
    for (const cCase& c : cases)
    {
        const char* key = nullptr;
        const char* skillName = nullptr;
        const char* skill = nullptr;
        const bool mapped = cTankAI::MapLegacySettingsKey(c.old, key, skillName, skill);
        ASSERT_EQ(mapped, c.key != nullptr) << c.old;
        if (!mapped)
            continue;
        EXPECT_STREQ(key, c.key) << c.old;
        EXPECT_STREQ(skillName ? skillName : "", c.skillName ? c.skillName : "") << c.old;
        EXPECT_STREQ(skill ? skill : "", c.skill ? c.skill : "") << c.old;
    }
}
