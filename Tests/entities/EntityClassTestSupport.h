/*
 * Helpers for tests of configuration classes. Field values are turned into text, so that one table
 * of rows can state what a field holds after construction, after loading the fixture settings and
 * after loading an empty section; ExpectFieldTable then compares three ready-made objects with
 * those rows. The settings text comes in through LoadSettingsText, and cEntityClassTrace gathers
 * what the code under test logs meanwhile. A field added to a configuration needs both a row and a
 * line in the fixture text, with a value that differs from its default.
 */
#pragma once
#include "core/DebugLog.h"
#include "core/cSettingsDatabase.h"

#include "Vision/VisVector_cl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Field values as text, so one table row can hold a float, a vector or a name alike.
inline std::string AsText(float value)
{
    // %g gives up to six significant digits and drops trailing zeros: 900.0f reads "900" and 0.25f
    // reads "0.25". The longest result for a float is far below 32 characters.
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}
inline std::string AsText(int value) { return std::to_string(value); }
inline std::string AsText(unsigned int value) { return std::to_string(value); }
// Without this overload a bool would be promoted to int and read "1" or "0".
inline std::string AsText(bool value) { return value ? "true" : "false"; }
// Needed because a pointer would otherwise convert to bool and read "true". The text must not be
// null, since a std::string cannot be built from a null pointer.
inline std::string AsText(const char* value) { return value; }
// The fourth component is written as well, so an expected value needs four parts: 2, 3, 4 with a w
// of 0 reads "2/3/4/0".
inline std::string AsText(const VisVector_cl& v)
{
    return AsText(v.x) + "/" + AsText(v.y) + "/" + AsText(v.z) + "/" + AsText(v.w);
}

// One configuration field: its settings line in the fixture, its value after construction,
// after loading the fixture and after loading an empty section (null: the default again).
template <class tConfig>
struct cFieldRow
{
    const char* field;
    // A plain function pointer, so a lambda without captures will do; it picks the field and
    // passes it through AsText.
    std::string (*read)(const tConfig& configuration);
    const char* byDefault;
    const char* fromFixture;
    // Set only where an empty load leaves something other than the constructor's value; rows that
    // leave it out expect byDefault again.
    const char* afterEmptyLoad = nullptr;
};

// The three objects must have been built and loaded by the caller. A std::string is compared with
// a C string by content, and as EXPECT does not stop the loop, one run reports every wrong field
// along with its name.
template <class tConfig>
void ExpectFieldTable(const std::vector<cFieldRow<tConfig>>& rows, const tConfig& constructed, const tConfig& fixture,
                      const tConfig& empty)
{
    for (const cFieldRow<tConfig>& row : rows)
    {
        SCOPED_TRACE(row.field);
        EXPECT_EQ(row.read(constructed), row.byDefault) << "default";
        EXPECT_EQ(row.read(fixture), row.fromFixture) << "fixture";
        EXPECT_EQ(row.read(empty), row.afterEmptyLoad ? row.afterEmptyLoad : row.byDefault) << "empty section";
    }
}

inline void LoadSettingsText(cSettingsDatabase& settings, const char* text)
{
    // The length comes from strlen, so the text must end in a zero and stops at the first one.
    settings.LoadText(text, std::strlen(text), "fixture.txt");
}

// Collects the debug trace while it lives.
class cEntityClassTrace
{
public:
    // The sink keeps a pointer to this object, so the trace must stay where it was built. The
    // destructor sets the sink to null and does not put back an earlier one: once an inner trace
    // ends, an outer one collects nothing more.
    cEntityClassTrace() { SetDebugLogSink(&OnTrace, this); }
    ~cEntityClassTrace() { SetDebugLogSink(nullptr, nullptr); }

    // Matches a part of a line, so a test can look for a key without fixing the wording of the
    // message.
    bool Contains(const char* part) const
    {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> lines;

private:
    // Static because the sink is a plain function; the object comes back through the context
    // pointer. The text is copied into the list, so the logger may reuse its buffer afterwards.
    static void OnTrace(const char* text, void* context) { static_cast<cEntityClassTrace*>(context)->lines.emplace_back(text); }
};

// Every key of the configuration tables, each with a value other than its default. The
// section "Empty" exists but holds nothing.
inline constexpr const char FIXTURE_SETTINGS[] =
    "Global.DefaultMass = 7\n"
    "Empty.Unused = 1\n"
    "Fix.LODDistance_0 = 900\n"
    "Fix.LODDistance_1 = 1800\n"
    "Fix.mScale = 2.5\n"
    "Fix.mMass = 12\n"
    "Fix.mDamageRange = 40\n"
    "Fix.mBoundingRadius = 8\n"
    "Fix.mBlastDamage = 75\n"
    "Fix.mPhysXForcePowValue = 1.5\n"
    "Fix.mPhysXForceMul = 20\n"
    "Fix.mHitWarningRange = 60\n"
    "Fix.mBlastDelay = 0.25\n"
    "Fix.mHPRestorePercent = 4\n"
    "Fix.mRaycast = 1\n"
    "Fix.mCastShadows = 1\n"
    "Fix.mUseDefaultCollisionGeometry = 0\n"
    "Fix.mBBoxScale = 2/3/4\n"
    "Fix.mBBoxOffset = 0.5/-1/2\n"
    "Fix.mBBoxMulAsOffset = 0.25/0.25/1\n"
    "Fix.mImpulseRange = 30\n"
    "Fix.mImpulseRangePowValue = 2\n"
    "Fix.mImpulseForceSize = 800\n"
    "Fix.mImpulseForceTime = 0.75\n"
    "Fix.mImpulseCamShakeMul = 0.5\n"
    "Fix.mImpulseCamShakeMax = 25\n"
    "Fix.mCollisionSpeedChange = 0.5\n"
    "Fix.mCollisionDensity = 3\n"
    "Fix.mFixModelFileName = models\\barrel_fix.model\n"
    "Fix.PickupParamString = ammo\n"
    "Fix.PickupParamInt = 3\n"
    "Fix.mBuoyancyWaterDensity = 20\n"
    "Fix.mBuoyancyPositionZAdjust = 10\n"
    "Fix.mBuoyancyWaveSpeed = 0.5\n"
    "Fix.mBuoyancyMaxVelocity = 6\n"
    "Fix.mBuoyancyMaxAngularVelocity = 4\n"
    "Fix.mBuoyancyWaveOffset = 2.5\n"
    "Fix.mBuoyancySinkingSpeed = 1\n"
    "Fix.mBuoyancyWaveOffsetDecaySpeed = 5\n"
    "Fix.mMaterial = concrete\n"
    "Fix.mSkinIndex = 2\n"
    "Fix.mUseNetEntityID = 0\n"
    "Fix.mWinchControlDownAddon = 0.5\n"
    "Fix.mWinchControlAccelDown = 2\n"
    "Fix.mWinchControlInertia = 0.75\n"
    "Fix.mCollapseExplMul = 1/2/3\n"
    "Fix.mSmallExplMul = 4/5/6\n"
    "Fix.mBigExplMul = 7/8/9\n"
    "Fix.mDestroySound = building_collapse\n"
    "Fix.mHP = 250\n"
    "Fix.mHPNormal = 200\n"
    "Fix.mHPCasual = 150\n"
    "Fix.mArmor = 0.5\n"
    "Fix.mHeavy = 1\n"
    "Fix.mBurnChance = 0.25\n"
    "Fix.mScore = 500\n"
    "Fix.mScoreValue = 300\n"
    "Fix.mUnitMarkerHeight = 12\n"
    "Fix.mTargetLockOffsetZ = 3\n"
    "Fix.mDamagedEffect0 = 50,Smoke,0/0/5\n"
    "Fix.mDamagedEffect1 = 25,BuildingDamage,1/2/3\n"
    "Fix.mDustEffectGround = dust_ground.xml\n"
    "Fix.mDustEffectWater = splash.xml\n"
    "Fix.mTurnOffDistantDustEffect = 0\n"
    "Fix.mExplodeVelocityAddonMin = 1/1/1\n"
    "Fix.mExplodeVelocityAddon = 2/2/2\n"
    "Fix.mExplodeVelocityRocketAddon = 6/7/8\n"
    "Fix.mExplodeAngularAddonMin = 3/3/3\n"
    "Fix.mExplodeAngularAddon = 4/4/4\n"
    "Fix.mExplodeAngularAddonMax = 9/9/9\n"
    "Fix.mExplodeAngularRocketAddon = 10/20/30\n"
    "Fix.mExplodeBullet = 0\n"
    "Fix.mExplosive = 1\n"
    "Fix.Destruction = FixDestr\n"
    "Fix.mFixModelWithPhysics = 1\n"
    "Fix.mDyingEffect = dying.xml\n"
    "Fix.mRemoveEffect = remove.xml\n"
    "Fix.mDestroyAnimationName = collapse_anim\n"
    "Fix.mDestroyAnimationLooped = 1\n"
    "Fix.mCameraShakePercent = 50\n"
    "FixDestr_MG.mExplosionForceStrength = 111\n"
    "FixDestr_MG.mCollapseMode = TowerFall\n"
    "FixDestr_Rocket.mExplosionForceStrength = 222\n";
