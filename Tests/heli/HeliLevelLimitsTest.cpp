/*
 * Checks the limits a level puts on a helicopter. The mission must keep its last good border and
 * height limit when a broken one is refused, and a piloted climb must end at the ceiling those
 * settings give. Mission and helicopter come from the shared fixture. The last test follows the
 * list of turbulence sources as it fills and as a helicopter leaves play.
 */
#include "heli/HeliDriverFixture.h"

#include "player/cPlayer.h"

#include "Support/PlayerPad.h"

#include <cmath>
#include <limits>

namespace
{
using HeliLimits = HeliDriverFixture;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();
}  // namespace

TEST_F(HeliLimits, TheMissionStartsWithItsDefaultLimitsAndRefusesBrokenOnes)
{
    cMission& mission = *Mission();
    // The lower corner comes first and the upper one starts at index 3, so 0 and 1 are the least x
    // and y, 3 and 4 the greatest.
    const float* border = mission.GetWorldBorder();
    EXPECT_EQ(border[0], -22250.0f);
    EXPECT_EQ(border[1], -22250.0f);
    EXPECT_EQ(border[3], 22250.0f);
    EXPECT_EQ(border[4], 22250.0f);
    EXPECT_EQ(mDefaultHeightLimit, 1000.0f);

    // A good border goes in first, so that each refusal below has known values to leave alone. Its
    // z runs from 0 to 0, so a flat z is no ground for refusal.
    ASSERT_TRUE(mission.SetWorldBorder(VisVector_cl(-100.0f, -200.0f, 0.0f), VisVector_cl(300.0f, 400.0f, 0.0f)));
    struct cCase
    {
        VisVector_cl min;
        VisVector_cl max;
    };
    const cCase refused[] = {
        {VisVector_cl(10.0f, 0.0f, 0.0f), VisVector_cl(10.0f, 50.0f, 0.0f)},    // empty in x
        {VisVector_cl(0.0f, 60.0f, 0.0f), VisVector_cl(10.0f, 50.0f, 0.0f)},    // turned over in y
        {VisVector_cl(NaN, 0.0f, 0.0f), VisVector_cl(10.0f, 50.0f, 0.0f)},
        {VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(INF, 50.0f, 0.0f)},
    };
    for (const cCase& c : refused)
    {
        EXPECT_FALSE(mission.SetWorldBorder(c.min, c.max));
        EXPECT_EQ(mission.GetWorldBorder()[0], -100.0f);
        EXPECT_EQ(mission.GetWorldBorder()[4], 400.0f);
    }
    ASSERT_TRUE(mission.SetPlayerHeightLimit(700.0f));
    EXPECT_FALSE(mission.SetPlayerHeightLimit(NaN));
    EXPECT_FALSE(mission.SetPlayerHeightLimit(-INF));
    EXPECT_EQ(mission.GetPlayerHeightLimit(), 700.0f);
}

// The player's climb stops at the height limit over the water, or over 0 in a level without
// water; the helicopter starts at 1000 over ground at 0.
TEST_F(HeliLimits, TheCeilingIsTheHeightLimitOverTheWaterOrOverZero)
{
    struct cCase
    {
        float water;   // NO_WATER_HEIGHT: none
        float limit;   // NaN: the mission's default
        float ceiling;
    };
    const float none = cMission::NO_WATER_HEIGHT;
    // Ceiling = water height + limit, no water counting as 0: 200 + 1000 = 1200, and -100 + 1400 =
    // 1300.
    const cCase cases[] = {
        {none, NaN, 1000.0f}, {200.0f, NaN, 1200.0f}, {none, 1300.0f, 1300.0f}, {-100.0f, 1400.0f, 1300.0f}};
    cPlayer player;
    PlayerPad::Bind(player, 0);
    player.SetControlledUnit(mHeli);
    PlayerPad::Push(0, 0.0f, 0.0f, 1.0f, 0.0f);
    for (const cCase& c : cases)
    {
        ASSERT_TRUE(Mission()->SetWaterHeight(c.water));
        ASSERT_TRUE(Mission()->SetPlayerHeightLimit(std::isnan(c.limit) ? mDefaultHeightLimit : c.limit));
        Step(400);
        EXPECT_NEAR(mHeli->GetPosition().z, c.ceiling, 2.0f) << c.water << " " << c.limit;
        // Down again for the next case.
        PlayerPad::Push(0, 0.0f, 0.0f, -1.0f, 0.0f);
        // Lifts the limit out of the way of the descent; the next case sets its own.
        ASSERT_TRUE(Mission()->SetPlayerHeightLimit(1.0e6f));
        // Stops at the starting height of 1000 or below; the count ends the loop even if the
        // helicopter does not sink.
        for (int i = 0; i < 2000 && mHeli->GetPosition().z > 1000.0f; ++i)
            Step();
        PlayerPad::Push(0, 0.0f, 0.0f, 1.0f, 0.0f);
    }
    // The player is a local and the helicopter belongs to the fixture, so the link is cut before
    // the player goes.
    mHeli->DetachPlayer(&player);
}

// While its turbulence runs, the other living helicopters are the sources, nearest first; one
// that leaves play leaves the list.
TEST_F(HeliLimits, OtherLivingHelicoptersAreTheTurbulenceSources)
{
    cHeliAI* near = MakeHeli(VisVector_cl(500.0f, 0.0f, 1000.0f));
    cHeliAI* far = MakeHeli(VisVector_cl(3000.0f, 0.0f, 1000.0f));
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    // A reference, so the later checks see the list as each think leaves it.
    const auto& sources = mDriver->GetDisturbance().mTurbulenceSources;
    mHeli->UpdateTurbulenceSources();
    EXPECT_TRUE(sources.empty()) << "no turbulence, no sources";

    mDriver->StartTurbulence(10.0f, 0.5f, 1.0f);
    ASSERT_EQ(mDriver->mDisturbanceState, 3);
    mHeli->ThinkAlive();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].Get(), near);
    EXPECT_EQ(sources[1].Get(), far);
    Step();
    EXPECT_NE(mDriver->GetDisturbance().mSide, 0.0f) << "the sources drive the turbulence";

    near->SetActive(false);
    mHeli->ThinkAlive();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].Get(), far);
}
