/*
 * Gives tests land vehicles with known settings on ground of a known slope, and steps their
 * drivers by hand. SetUp swaps the registry's maps for one flat map and TearDown puts the old ones
 * back. A test may lay another slope, then makes a vehicle with MakeTank, gives it a route with
 * RouteTo and advances it with Drive.
 */
#pragma once
#include "ai/units/UnitLifeFixture.h"

#include "ai/ground/cTankAI.h"
#include "ai/ground/cTankClass.h"
#include "ai/ground/cTankDriver.h"
#include "render/cHeightMap.h"
#include "render/cHeightMapRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

// Land vehicles of test classes on a height map of their own (flat at 0 unless a test lays
// a slope), their drivers stepped by hand one fixed step at a time.
class TankDriverFixture : public UnitLifeFixture
{
protected:
    // The prefix of each line is the settings key that MakeTank takes. Keys a class leaves out
    // keep their defaults, so CarTest still turns at up to 90 degrees a second. ZeroTest sets
    // speeds, times, distances and curves to zero, values that would give infinity or NaN if
    // divided by.
    static constexpr const char* SETTINGS = R"(
TankTest.mSpeedMax = 10
TankTest.mAccelMax = 10
TankTest.mBreakMax = 20
TankTest.mAccelTime = 1
TankTest.mTurnMax = 90
TankTest.mTurnTime = 1
CarTest.mSpeedMax = 20
CarTest.mAccelMax = 10
CarTest.mCarLike = 1
CarTest.mSlideExtraRotMul = 0.002
CarTest.mSlideWeight = 0.5
CarTest.mSlideBreak = 1
BoatTest.mSpeedMax = 10
BoatTest.mWaterUnit = 1
BoatTest.mBodySwing = 2/1/3
TrackTest.mSpeedMax = 10
TrackTest.mCaterpillarSpeed = 2
TrackTest.mCaterpillarRadius = 150
ZeroTest.mSpeedMax = 0
ZeroTest.mAccelMax = 0
ZeroTest.mBreakMax = 0
ZeroTest.mAccelTime = 0
ZeroTest.mTurnMax = 0
ZeroTest.mTurnTime = 0
ZeroTest.mAxleDistFront = 0
ZeroTest.mAxleDistRear = 0
ZeroTest.mWaveLength = 0
ZeroTest.mSpeedTurnCurve = 0/0/0/0/0/0/0/0/0/0/0
ZeroTest.mTurnDefinedMaxSpeed = 0/0/0/0/0/0/0/0/0/0/0
)";
    static constexpr float DT = cDriver::STEP_SECONDS;

    TankDriverFixture() : UnitLifeFixture(SETTINGS) {}

    void SetUp() override
    {
        UnitLifeFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (!cHeightMapRegistry::Instance())
            mOwnList = std::make_unique<cHeightMapRegistry>();
        mList = cHeightMapRegistry::Instance();
        // The registry may be shared with other tests, so its list is kept here for TearDown to
        // restore.
        mSavedMaps = mList->mSearched;
        mList->mSearched.clear();
        LaySlope(0.0f);
    }

    void TearDown() override
    {
        // The list is restored before the map is freed, so the registry does not hold a pointer to
        // a dead map; a registry of the fixture's own goes last.
        mList->mSearched = mSavedMaps;
        mMap.reset();
        mOwnList.reset();
        UnitLifeFixture::TearDown();
    }

    // The ground z = slope * x from -2000 to 2000, as the level's landscape map.
    void LaySlope(float slope)
    {
        constexpr int CELLS_X = 40;
        constexpr int CELLS_Y = 4;
        // Heights are stored relative to this base. Slopes from -0.25 to 0.25 keep every sample at
        // or above it: 0.25 * -2000 = -500.
        constexpr float BASE = -500.0f;
        std::vector<uint16_t> samples;
        for (int ix = 0; ix <= CELLS_X; ++ix)
            for (int iy = 0; iy <= CELLS_Y; ++iy)
                samples.push_back(cHeightMap::QuantiseHeight(slope * (-2000.0f + 100.0f * static_cast<float>(ix)), BASE));
        mMap = std::make_unique<cHeightMap>();
        ASSERT_TRUE(mMap->SetGrid(CELLS_X, CELLS_Y, 100.0f, 1000.0f, -2000.0f, -2000.0f, BASE, std::move(samples)));
        mMap->mType = cHeightMap::TYPE_LANDSCAPE;
        // Replaces the whole list, so a second call leaves only the new slope and drops the
        // pointer to the map it replaced.
        mList->mSearched.assign(1, mMap.get());
    }

    // Returns null when the unit was not made, is not a cTankAI or has no tank driver, so callers
    // check before use.
    cTankAI* MakeTank(const char* settingsKey, const VisVector_cl& at = VisVector_cl(0.0f, 0.0f, 0.0f))
    {
        cUnitDesc desc;
        desc.className = "cTankAI";
        desc.settingsKey = settingsKey;
        desc.position = at;
        auto* tank = dynamic_cast<cTankAI*>(Live(desc));
        if (!tank)
            return nullptr;
        cTankDriver* driver = tank->GetTankDriver();
        if (!driver)
            return nullptr;
        driver->Stop(true);
        driver->SetRunning(true);
        return tank;
    }

    // A step is 0.05 s, so 20 steps make one second.
    static void Drive(cTankDriver& driver, int steps)
    {
        for (int i = 0; i < steps; ++i)
            driver.Update(DT);
    }

    static void RouteTo(cTankDriver& driver, std::initializer_list<VisVector_cl> points)
    {
        driver.GetRoute().Clear();
        for (const VisVector_cl& p : points)
        {
            cRoutePoint point;
            point.mPosition = p;
            // A failed ASSERT leaves only this function, with the route not started; the caller
            // runs on.
            ASSERT_TRUE(driver.GetRoute().AddPoint(point));
        }
        driver.StartRoute(false);
    }

    static bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    std::unique_ptr<cHeightMapRegistry> mOwnList;
    cHeightMapRegistry* mList = nullptr;
    std::vector<cHeightMap*> mSavedMaps;
    std::unique_ptr<cHeightMap> mMap;
};
