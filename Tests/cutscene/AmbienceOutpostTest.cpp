// The outpost's own ambience through the running game: its mission script sets the dust
// around the camera, the focus and the meadow's smoke; the mission's step keeps them alive.
#include "core/cOutpostHostFixture.h"

#include "cutscene/EffectsTestSupport.h"

#include "MyGameManager.h"
#include "ai/units/AiUnitsRegistration.h"
#include "entities/cBaseEntity.h"
#include "entities/cComponentManagerBase2.h"
#include "mission/cLevelAmbience.h"
#include "mission/cMission.h"
#include "msggen/msGenDamageOverTime.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenRespawnUnit.h"
#include "msggen/msGenSetHP.h"

#include "Vision/VPostProcessToneMapping.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class OutpostAmbience : public OutpostHostFixture
{
};
}

TEST_F(OutpostAmbience, TheScriptsDustFollowsTheCameraAndTheMeadowSmokesInTurn)
{
    ASSERT_FALSE(HasFatalFailure());
    EnterPlay();
    ASSERT_FALSE(HasFatalFailure());
    cMission& mission = *MyGameManager::GlobalManager().GetMission();
    cLevelAmbience& ambience = mission.GetAmbience();
    EXPECT_STREQ(ambience.GetCameraEffectName().AsChar(), "data\\effect\\ambient_dust.xml");
    EXPECT_EQ(mission.GetLevelDaytime(), 1);
    EXPECT_EQ(mission.GetLevelClimate(), 1);

    for (int frame = 0; frame < 20; ++frame)
        RunFrame();
    VisParticleEffect_cl* dust = ambience.GetCameraEffect();
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(LiveEffectsOf("data\\effect\\ambient_dust.xml"), 1);
    const VisVector_cl camera = Vision::GetMainCameraPosition();
    // Placed at the step's camera; the frame may have moved the camera on a little since.
    EXPECT_NEAR(dust->GetPosition().x, camera.x, 100.0f);
    EXPECT_NEAR(dust->GetPosition().y, camera.y, 100.0f);
    // The script's warm tint, flickered in every step.
    EXPECT_EQ(dust->GetColor().GetRed(), 230);
    EXPECT_EQ(dust->GetColor().GetBlue(), 170);

    // The nature sound of the settings plays from the first step; the focus is on the warehouse.
    EXPECT_STREQ(ambience.GetNatureSound().GetEventName(), "ambience/nature");
    EXPECT_TRUE(ambience.GetNatureSound().IsStarted());
    EXPECT_FLOAT_EQ(ambience.GetNatureHeights().mOceanDepth, -600.0f);
    for (int parameter = 0; parameter < cLevelAmbience::NATURE_COUNT; ++parameter)
    {
        EXPECT_GE(ambience.GetNatureParameter(parameter), 0.0f);
        EXPECT_LE(ambience.GetNatureParameter(parameter), 1.0f);
    }
    const VPostProcessDepthOfField* focus = VPostProcessDepthOfField::FindOnRendererNode();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->IsActive());
    EXPECT_GT(focus->GetParam(0), 0.0f);   // the distance from the camera to the warehouse
    EXPECT_FLOAT_EQ(focus->GetParam(1), 1500.0f);
    EXPECT_FLOAT_EQ(focus->GetParam(2), 6000.0f);

    // Three smoke columns over the meadow, one every 4 to 8 s, then the record ends.
    const auto smoke = [] { return LiveEffectsOf("data\\effect\\building_smoke_static.xml"); };
    ASSERT_TRUE(RunFramesUntil([&] { return smoke() == 3; }, 30 * 20));
    ASSERT_TRUE(RunFramesUntil([&] { return ambience.GetAreaEffectCount() == 0; }, 10 * 4));
    EXPECT_EQ(smoke(), 3);
}
