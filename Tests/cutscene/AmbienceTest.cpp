// The level ambience on its own: the camera-following effect's fade and flicker, the nature
// sound's three zones, the vision-mode effects and the effects spread over an area.
#include "mission/cLevelAmbience.h"

#include "cutscene/EffectsTestSupport.h"

#include "ai/nav/cAiCircleArea.h"
#include "ai/units/cUnitRegistry.h"
#include "physics/cEffectSystem.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisParticleEffectFile_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

namespace
{
constexpr const char* DUST = "data\\effect\\test_camera_dust.xml";
constexpr const char* SPARK = "data\\effect\\test_area_spark.xml";

// Runs a level ambience directly, without a mission: each test calls the update methods itself, so
// one call is one step and the expected values can be counted by hand.
class Ambience : public testing::Test
{
protected:
    void SetUp() override
    {
        Vision::SetApplication(&mApp);
        CacheTestEffect(DUST, true);
        CacheTestEffect(SPARK, false);
        mAmbience.StartLevel(nullptr);
        mView.mHasCamera = true;
        mView.mPosition = VisVector_cl(100.0f, 200.0f, 300.0f);
    }
    void TearDown() override
    {
        // The ambience lets go of its effects before the effect system is cleared. The application
        // goes last, and it must be unset because mApp is a member and dies with the fixture.
        mAmbience.Reset();
        cEffectSystem::Get().Clear();
        Vision::Game().FreeRemovedEntities();
        Vision::SetApplication(nullptr);
    }

    VisionApp_cl mApp;
    cLevelAmbience mAmbience;
    // Passed to every camera update; tests change its fields between steps instead of moving an
    // engine camera.
    cLevelAmbience::cCameraView mView;
};
}

// The target alpha follows the speed in percent, 255 * speed / 100, and the current alpha moves
// towards it by at most 2 up or 4 down a step.
TEST_F(Ambience, TheCameraEffectFadesInTwoAStepAndOutFourAStep)
{
    mAmbience.SetCameraEffect(DUST, false, false, false);
    mView.mSpeedPercent = 100.0f;   // target alpha 255
    const float rising[] = {2.0f, 4.0f, 6.0f, 8.0f, 10.0f};
    for (float expected : rising)
    {
        mAmbience.UpdateCameraEffect(mView);
        EXPECT_FLOAT_EQ(mAmbience.GetCameraEffectAlpha(), expected);
    }
    ASSERT_NE(mAmbience.GetCameraEffect(), nullptr);
    EXPECT_EQ(mAmbience.GetCameraEffect()->GetColor().GetAlpha(), 10);
    EXPECT_FLOAT_EQ(mAmbience.GetCameraEffect()->GetPosition().z, 300.0f);

    mView.mSpeedPercent = 0.0f;     // target 0
    // From 10 the alpha goes to 6 and 2; another full 4 would overshoot to -2, so it stops at 0
    // and stays there.
    const float falling[] = {6.0f, 2.0f, 0.0f, 0.0f};
    for (float expected : falling)
    {
        mAmbience.UpdateCameraEffect(mView);
        EXPECT_FLOAT_EQ(mAmbience.GetCameraEffectAlpha(), expected);
    }

    // Half speed stops at 127.5; a cutscene (or the fixed flag) shows the effect in full.
    mView.mSpeedPercent = 50.0f;
    // From 0 at 2 a step, 63 steps reach 126 and the next stops at 127.5 instead of 128, so 100
    // steps are enough to settle.
    for (int i = 0; i < 100; ++i)
        mAmbience.UpdateCameraEffect(mView);
    EXPECT_FLOAT_EQ(mAmbience.GetCameraEffectAlpha(), 127.5f);
    // The speed is still 50, so the rise from 127.5 to 129.5 can only come from the hidden overlay
    // lifting the target.
    mView.mOverlayHidden = true;
    mAmbience.UpdateCameraEffect(mView);
    EXPECT_FLOAT_EQ(mAmbience.GetCameraEffectAlpha(), 129.5f);
}

TEST_F(Ambience, AnEmptyNameEndsBothCameraEffects)
{
    mAmbience.SetCameraEffect(DUST, true, true, true);
    mAmbience.UpdateCameraEffect(mView);
    // These references keep both effects alive after the ambience drops them; with plain pointers
    // the IsDead checks below could read freed objects.
    VSmartPtr<VisParticleEffect_cl> effect = mAmbience.GetCameraEffect();
    VSmartPtr<VisParticleEffect_cl> mesh = mAmbience.GetCameraEffectMesh();
    ASSERT_TRUE(effect && mesh);
    EXPECT_EQ(LiveEffectsOf(DUST), 2);
    // The fixed direction looks along x whatever the camera does.
    EXPECT_FLOAT_EQ(effect->GetOrientationAngles().x, 0.0f);

    mAmbience.SetCameraEffect("", false, false, false);
    mAmbience.UpdateCameraEffect(mView);
    EXPECT_EQ(mAmbience.GetCameraEffect(), nullptr);
    EXPECT_EQ(mAmbience.GetCameraEffectMesh(), nullptr);
    EXPECT_TRUE(effect->IsDead());
    EXPECT_TRUE(mesh->IsDead());
    EXPECT_EQ(mesh->GetMeshEmitter(), nullptr);
}

// The table pairs a value with a period. A remainder by 1 is always 0, so value 0 matches on every
// step; a remainder by 3 is 0 to 2, so 7 never matches. A period of 0 must be caught beforehand,
// since an integer remainder by 0 is undefined.
TEST_F(Ambience, AFlickerPeriodOfZeroOrLessSwitchesFlickerOff)
{
    const VColorRef red(255, 0, 0, 255);
    struct Case
    {
        const char* name;
        int value;
        int period;
        bool flickers;
    };
    const Case cases[] = {
        {"period 1, value 0: every step", 0, 1, true},
        {"period 0", 0, 0, false},
        {"negative period", 0, -5, false},
        {"value never reached", 7, 3, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without the reset the alpha would carry over from the previous case, and the count of 20
        // steps * 2 = 40 would hold for the first case only.
        mAmbience.Reset();
        mAmbience.SetCameraEffect(DUST, true, false, false);
        mAmbience.SetCameraEffectParameter(c.value, c.period, red);
        for (int i = 0; i < 20; ++i)
            mAmbience.UpdateCameraEffect(mView);
        ASSERT_NE(mAmbience.GetCameraEffect(), nullptr);
        const VColorRef colour = mAmbience.GetCameraEffect()->GetColor();
        // Green tells the two outcomes apart: the flicker colour has 0 there and the untinted
        // effect 255, while red is 255 in both.
        EXPECT_EQ(colour.GetGreen(), c.flickers ? 0 : 255);
        EXPECT_EQ(colour.GetAlpha(), 40);   // the fade owns the alpha either way
    }
}

// With the water at 0, the ground height picks the zone: above 0 is land, down to -100 the river
// band, from there to -300 the transition, and below that deep water.
TEST_F(Ambience, NatureZonesFollowTheHeightOverLandRiverAndSea)
{
    cLevelAmbience::cNatureHeights heights;
    heights.mDustMin = 0.0f;
    heights.mDustMax = 1000.0f;
    heights.mRiverMin = 0.0f;
    heights.mRiverMax = 500.0f;
    heights.mOceanMin = 0.0f;
    heights.mOceanMax = 2000.0f;
    heights.mRiverDepth = -100.0f;
    heights.mOceanDepth = -300.0f;
    // Land: dust (550 - 50) / 1000 = 0.5, capped at 1 higher up. River band: the ground at -50 is
    // halfway to -100, so river is 200 / 500 * 0.5 = 0.2, and dust goes halfway from 250 / 1000 =
    // 0.25 to 1, giving 0.625. Transition: -200 is halfway from -100 to -300, so ocean is 1000 /
    // 2000 * 0.5 = 0.25. Deep water: ocean is 400 / 2000 = 0.2, and 0 below the band.
    struct Case
    {
        const char* name;
        float height, ground, water;
        float dust, river, ocean;
    };
    // Worked by hand from the zone table.
    const Case cases[] = {
        {"land", 550.0f, 50.0f, 0.0f, 0.5f, 0.0f, 0.0f},
        {"land, high above the dust band", 5000.0f, 50.0f, 0.0f, 1.0f, 0.0f, 0.0f},
        {"river band", 200.0f, -50.0f, 0.0f, 0.625f, 0.2f, 0.0f},
        {"transition", 1000.0f, -200.0f, 0.0f, 0.5f, 1.0f, 0.25f},
        {"deep water", 400.0f, -500.0f, 0.0f, 1.0f, 0.0f, 0.2f},
        {"deep water below the ocean band", -10.0f, -500.0f, 0.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every expected value lies in 0 to 1, so an output the function failed to write would
        // still be -1 and fail.
        float out[cLevelAmbience::NATURE_COUNT] = {-1.0f, -1.0f, -1.0f};
        cLevelAmbience::ComputeNatureParameters(heights, c.height, c.ground, c.water, out);
        EXPECT_NEAR(out[cLevelAmbience::NATURE_DUST], c.dust, 1e-5f);
        EXPECT_NEAR(out[cLevelAmbience::NATURE_RIVER], c.river, 1e-5f);
        EXPECT_NEAR(out[cLevelAmbience::NATURE_OCEAN], c.ocean, 1e-5f);
    }
}

TEST_F(Ambience, NatureSpansWithEqualBoundsActAsAStep)
{
    cLevelAmbience::cNatureHeights heights;
    heights.mDustMin = heights.mDustMax = 100.0f;
    heights.mRiverDepth = -100.0f;
    heights.mOceanDepth = -300.0f;
    // A plain (height - min) / (max - min) would give 0 / 0 at height 100 and an infinity
    // elsewhere. The bound itself counts as reached: 100 gives 1 and 99 gives 0.
    const std::pair<float, float> heightAndDust[] = {{149.0f, 1.0f}, {100.0f, 1.0f}, {99.0f, 0.0f}, {-50.0f, 0.0f}};
    for (const auto& [height, dust] : heightAndDust)
    {
        SCOPED_TRACE(height);
        float out[cLevelAmbience::NATURE_COUNT] = {};
        // Water at -1000, far below the ground at 0, keeps all heights in the land zone, even the
        // one below ground.
        cLevelAmbience::ComputeNatureParameters(heights, height, 0.0f, -1000.0f, out);
        EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]));
        EXPECT_FLOAT_EQ(out[cLevelAmbience::NATURE_DUST], dust);
    }
}

TEST_F(Ambience, TheNatureSoundStartsOnceAndFallsSilentWithNothingToHearFrom)
{
    const VisVector_cl unit(0.0f, 0.0f, 5000.0f);
    mAmbience.UpdateNatureSound("ambience/nature", &unit, 0.0f, -20000.0f, VisVector_cl(1.0f, 2.0f, 3.0f));
    // The same call again must only update the running sound; a start count of 2 would mean it
    // restarts every step.
    mAmbience.UpdateNatureSound("ambience/nature", &unit, 0.0f, -20000.0f, VisVector_cl(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(mAmbience.GetNatureSound().IsStarted());
    EXPECT_EQ(mAmbience.GetNatureSound().GetStartCount(), 1);
    EXPECT_STREQ(mAmbience.GetNatureSound().GetEventName(), "ambience/nature");
    // The sound sits at the position passed last, not at the unit, whose height of 5000 only feeds
    // the parameters.
    EXPECT_FLOAT_EQ(mAmbience.GetNatureSound().GetPosition().z, 3.0f);
    // Dust band 0..0 from the defaults: a step, so high over land the dust is full.
    EXPECT_FLOAT_EQ(mAmbience.GetNatureParameter(cLevelAmbience::NATURE_DUST), 1.0f);
    // With no unit there is no height to measure, so the dust must drop from 1 to 0 rather than
    // keep its last value.
    mAmbience.UpdateNatureSound("ambience/nature", nullptr, 0.0f, 0.0f, VisVector_cl(0.0f, 0.0f, 0.0f));
    for (int parameter = 0; parameter < cLevelAmbience::NATURE_COUNT; ++parameter)
        EXPECT_FLOAT_EQ(mAmbience.GetNatureParameter(parameter), 0.0f);
}

TEST_F(Ambience, VisionModeEffectsShowExactlyInTheModesOfTheirMask)
{
    VisParticleEffect_cl* flir = cEffectSystem::Get().SpawnParticleEffect(DUST, VisVector_cl(0, 0, 0),
                                                                         VisVector_cl(0, 0, 0), 1.0f);
    ASSERT_NE(flir, nullptr);
    VSmartPtr<VisParticleEffect_cl> keep(flir);
    // Mask 4 has only bit 2 set, so the effect belongs to mode 2 alone and is hidden as soon as it
    // is added.
    mAmbience.AddFlirEffect(flir, 4, 0);
    EXPECT_FALSE(flir->IsVisible());
    // Mode 40 lies beyond the bits of a 32-bit mask, where a plain shift would be undefined; it
    // must simply show nothing.
    const std::pair<int, bool> modeAndShown[] = {{2, true}, {1, false}, {0, false}, {2, true}, {40, false}};
    for (const auto& [mode, shown] : modeAndShown)
    {
        SCOPED_TRACE(mode);
        mAmbience.ApplyFlirEffectVisibility(mode);
        EXPECT_EQ(flir->IsVisible(), shown);
    }
}

TEST_F(Ambience, ThreeAreaEffectsSpawnAtThreeDistinctPointsInsideTheAreaAndThenEnd)
{
    auto* area = static_cast<cAiCircleArea*>(Vision::Game().CreateEntity("cAiCircleArea", VisVector_cl(1000, 0, 0)));
    ASSERT_NE(area, nullptr);
    area->mRadius = 500.0f;
    ASSERT_TRUE(mAmbience.AddAreaEffect(SPARK, area, 3, 0.1f, 0.2f, VisVector_cl(0, 0, 90), false));
    EXPECT_EQ(mAmbience.GetAreaEffectPointsLeft(0), 3);

    std::set<std::pair<float, float>> places;
    int steps = 0;
    // The step limit ends the loop even if the effect never finishes, so a failure shows in the
    // checks below instead of as a hang.
    while (mAmbience.GetAreaEffectCount() > 0 && steps < 100)
    {
        const int before = VisParticleEffect_cl::GetLiveCount();
        mAmbience.UpdateAreaEffects(0.05f);
        ++steps;
        // Reading from the old count onwards relies on new effects being appended to the live list
        // and on none dying during the update.
        for (int i = before; i < VisParticleEffect_cl::GetLiveCount(); ++i)
        {
            const VisParticleEffect_cl* spawned = VisParticleEffect_cl::GetLive(i);
            ASSERT_STREQ(spawned->GetFileName(), SPARK);
            EXPECT_TRUE(area->IsInside(spawned->GetPosition()));
            EXPECT_FLOAT_EQ(spawned->GetOrientationAngles().z, 90.0f);
            places.insert({spawned->GetPosition().x, spawned->GetPosition().y});
        }
    }
    // The set merges equal places, so a size of 3 proves that no point was used twice.
    EXPECT_EQ(places.size(), 3u);
    EXPECT_EQ(mAmbience.GetAreaEffectCount(), 0);
    // The first at once, then one every 0.1 to 0.2 s: well within a second.
    EXPECT_LE(steps, 20);
    area->Free();
}

TEST_F(Ambience, AnAreaEffectEndsWithItsAreaOrWithoutOne)
{
    auto* area = static_cast<cAiCircleArea*>(Vision::Game().CreateEntity("cAiCircleArea", VisVector_cl(0, 0, 0)));
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(mAmbience.AddAreaEffect(SPARK, area, 5, 1.0f, 1.0f, VisVector_cl(0, 0, 0), false));
    // A missing area is accepted here and only ends the effect at the next update, whereas an
    // empty effect name is refused at once.
    ASSERT_TRUE(mAmbience.AddAreaEffect(SPARK, nullptr, 5, 1.0f, 1.0f, VisVector_cl(0, 0, 0), false));
    EXPECT_FALSE(mAmbience.AddAreaEffect("", area, 5, 1.0f, 1.0f, VisVector_cl(0, 0, 0), false));
    mAmbience.UpdateAreaEffects(0.05f);
    // With five points and a wait of 1 s between them, the remaining effect is far from used up,
    // so its later end can only come from losing its area.
    EXPECT_EQ(mAmbience.GetAreaEffectCount(), 1);   // the one without an area is gone
    area->Free();
    // Really removes the freed area, so the next update must notice that it is gone rather than
    // use it.
    Vision::Game().FreeRemovedEntities();
    mAmbience.UpdateAreaEffects(0.05f);
    EXPECT_EQ(mAmbience.GetAreaEffectCount(), 0);
}
