#pragma once
#include "ai/units/AiUnitTestSupport.h"

#include "ai/heli/cHeliAI.h"
#include "MyGameManager.h"
#include "ai/heli/cHeliDriver.h"
#include "core/cMersenneTwister.h"
#include "mission/cMission.h"
#include "render/cHeightMap.h"

#include "Support/PlayerPad.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// One AI helicopter of the class defaults at 1000 over a flat map at height 0, its driver
// running; steps are whole driver updates of the fixed step, each after the control steps of
// the players seated in it.
class HeliDriverFixture : public AiUnitFixture
{
protected:
    static constexpr const char* SETTINGS = R"(
HeliTest.mHeliID = 1
PathTest.TargetReachedThreshold = 50
PathTest.ControlLimit = 0.5/0.5/0.5/1
AggrNoFar.AltDiff = 999
AggrFar.GoFarDist = 1500
AggrFar.AltDiff = 300
HeliAtk.EscapeRange = 900
)";
    static constexpr float DT = cDriver::STEP_SECONDS;

    HeliDriverFixture() : AiUnitFixture(SETTINGS) {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        if (HasFatalFailure())
            return;
        cMersenneTwister::Global().Seed(1234);
        VInputDeviceManagerPC::Get().Reset();
        // The flight is tested far from the level's limits; tests of the limits set their own.
        ASSERT_NE(Mission(), nullptr);
        mDefaultHeightLimit = Mission()->GetPlayerHeightLimit();
        Mission()->SetPlayerHeightLimit(1.0e6f);
        mHeli = MakeHeli(VisVector_cl(0.0f, 0.0f, 1000.0f));
        ASSERT_NE(mHeli, nullptr);
        mDriver = mHeli->GetHeliDriver();
        ASSERT_NE(mDriver, nullptr);
        mMap = std::make_unique<cHeightMap>();
        ASSERT_TRUE(mMap->SetGrid(4, 4, 10000.0f, 10000.0f, -20000.0f, -20000.0f, 0.0f,
                                  std::vector<uint16_t>(25, 0)));
        mDriver->SetHeightMaps(mMap.get(), mMap.get());
        // The sway is a random wobble with tests of its own; the flight is tested without it.
        mDriver->GetSway().mStrength = 0.0f;
    }

    void TearDown() override
    {
        mMap.reset();
        VInputDeviceManagerPC::Get().Reset();
        AiUnitFixture::TearDown();
    }

    cHeliAI* MakeHeli(const VisVector_cl& position)
    {
        cUnitDesc desc;
        desc.className = "cHeliAI";
        desc.position = position;
        desc.settingsKey = "HeliTest";
        auto* heli = dynamic_cast<cHeliAI*>(MakeUnit(desc));
        if (!heli)
            return nullptr;
        if (!heli->GetHeliDriver())
            heli->SetDriver(std::make_unique<cHeliDriver>(*heli));
        cHeliDriver* driver = heli->GetHeliDriver();
        driver->ResetSpeed();
        driver->SetRunning(true);
        return heli;
    }

    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            PlayerPad::StepSeated(*mHeli);
            mDriver->Update(DT);
        }
    }

    static cMission* Mission() { return MyGameManager::GlobalManager().GetMission(); }

    float Input(int axis) const { return mDriver->GetControlInputs().mValues[axis]; }

    cHeliAI* mHeli = nullptr;
    cHeliDriver* mDriver = nullptr;
    std::unique_ptr<cHeightMap> mMap;
    float mDefaultHeightLimit = 0.0f;   // the new mission's, before the fixture lifts it
};
