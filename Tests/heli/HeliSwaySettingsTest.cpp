/*
 * Builds a helicopter from an in-memory settings text and checks what its driver's sway block and
 * its rotor wash multipliers end up holding. MakeHeli supplies the unit and makes sure it has a
 * driver. The sway test puts defaults back, then lets set-up, a change of settings group and a
 * speed reset fill the block in turn.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A helicopter whose class group carries sway keys, and a second group a script may switch to.
class HeliSwaySettings : public AiUnitFixture
{
protected:
    static constexpr const char* SETTINGS = R"(
SwayHeli.mHeliID = 1
SwayHeli.mSwaySpeed = 3.5
SwayHeli.mSwayTargetPosMul = 20
SwayHeli.mSwayEffectMaxSpeed = 250
SwayOther.mHeliID = 1
SwayOther.mSwaySpeed = 7
Player.RotorPorfelho.SpeedMul = 0.8
Player.RotorPorfelho.ScaleMul = 0.004
Player.RotorPorfelho.Dist0 = abc
)";
    HeliSwaySettings() : AiUnitFixture(SETTINGS) {}

    cHeliAI* MakeHeli()
    {
        cUnitDesc desc;
        desc.className = "cHeliAI";
        desc.position = VisVector_cl(0.0f, 0.0f, 1000.0f);
        desc.settingsKey = "SwayHeli";
        auto* heli = dynamic_cast<cHeliAI*>(MakeUnit(desc));
        if (heli && !heli->GetHeliDriver())
            heli->SetDriver(std::make_unique<cHeliDriver>(*heli));
        return heli;
    }
};
}  // namespace

TEST_F(HeliSwaySettings, TheClassGroupsSwayKeysAreLoadedAtSetUpAndAfterAConfigurationChange)
{
    cHeliAI* heli = MakeHeli();
    ASSERT_NE(heli, nullptr);
    cHeliDriver* driver = heli->GetHeliDriver();
    ASSERT_NE(driver, nullptr);
    const cHeliDriver::cSway defaults{};
    // Starting from defaults shows that the values below were read by FinishSetup, and gives the
    // absent mSwayRotationArea key a known value to keep.
    driver->GetSway() = defaults;

    heli->FinishSetup();
    EXPECT_FLOAT_EQ(driver->GetSway().mSwaySpeed, 3.5f);
    EXPECT_FLOAT_EQ(driver->GetSway().mSwayTargetPosMul, 2.0f) << "a tenth of the key";
    EXPECT_FLOAT_EQ(driver->GetSway().mSwayEffectMaxSpeed, 250.0f);
    EXPECT_FLOAT_EQ(driver->GetSway().mSwayRotationArea, defaults.mSwayRotationArea) << "a missing key keeps its value";

    ASSERT_TRUE(heli->ChangeConfig("SwayOther"));
    EXPECT_FLOAT_EQ(driver->GetSway().mSwaySpeed, 7.0f);
    // SwayOther has no such key, so the 250 read from SwayHeli survives the change of group.
    EXPECT_FLOAT_EQ(driver->GetSway().mSwayEffectMaxSpeed, 250.0f);

    driver->GetSway() = defaults;
    driver->ResetSpeed();
    // SwayOther was the last group chosen and says 7; 3.5 comes from SwayHeli, the settingsKey the
    // unit was made with.
    EXPECT_FLOAT_EQ(driver->GetSway().mSwaySpeed, 3.5f) << "a speed reset reads the unit's own group";
}

// Every helicopter takes its rotor wash's tuning from the settings; a value that is no number
// keeps its default.
TEST_F(HeliSwaySettings, TheRotorWashTuningComesFromTheSettings)
{
    cHeliAI* heli = MakeHeli();
    ASSERT_NE(heli, nullptr);
    EXPECT_FLOAT_EQ(heli->mDustSpeedMul, 0.8f);
    EXPECT_FLOAT_EQ(heli->mDustScaleMul, 0.004f);
    EXPECT_FLOAT_EQ(heli->mDustDist0, 100.0f);
}
