// The outpost's depth fog through the running game: the scene file gives it, the level start
// captures it, a script's own fog replaces it and the level's comes back on request.
#include "core/GameWalkFixture.h"

#include "MyGameManager.h"
#include "ai/units/AiUnitsRegistration.h"
#include "entities/cBaseEntity.h"
#include "entities/cComponentManagerBase2.h"
#include "mission/cMission.h"
#include "mission/cMissionScript.h"

#include "Vision/VisRendererNode_cl.h"

#include <gtest/gtest.h>

namespace
{
class OutpostFog : public GameWalkFixture
{
protected:
    void SetUp() override
    {
        GameWalkFixture::SetUp();
        if (HasFatalFailure())
            return;
        cMission::sLevelScriptsEnabled = true;
        BaseEntity_RegisterMessageHandlers();
        AiUnits_Register();
        ComponentManagers2_ResetAll();
        StartFirstLevelAsHost();
    }
};

const VDeferredShadingDepthFog& MainFog() { return *VisRendererNode_cl::GetRendererNode(0)->GetDepthFog(); }
}

TEST_F(OutpostFog, TheLevelsFogIsCapturedAndComesBackAfterTheScriptsOwn)
{
    ASSERT_FALSE(HasFatalFailure());
    EnterPlay();
    ASSERT_FALSE(HasFatalFailure());
    cMission& mission = *MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission.GetScript(), nullptr);

    // The file's fog, as the level start captured it: distance first, points of six floats.
    const VDeferredShadingDepthFog& fog = MainFog();
    EXPECT_TRUE(fog.IsVisible());
    ASSERT_EQ(mission.GetFogCurve(0).size(), 13u);
    EXPECT_FLOAT_EQ(mission.GetFogCurve(0)[0], 2500.0f);
    EXPECT_FLOAT_EQ(mission.GetFogCurve(1)[0], 9000.0f);
    ASSERT_EQ(mission.GetFogCurve(5).size(), 12u);
    EXPECT_FLOAT_EQ(mission.GetFogCurve(5)[7], 0.6f) << "the alpha curve's far value";
    const unsigned int levelColour = fog.SampleColor(1.0f);

    ASSERT_TRUE(mission.GetScript()->Run("self:SetFog(100, 200, 255, 0, 0)", "test"));
    EXPECT_FLOAT_EQ(fog.GetStart(), 100.0f);
    EXPECT_NE(fog.SampleColor(1.0f), levelColour);

    mission.mFarClipScale = 0.5f;
    ASSERT_TRUE(mission.GetScript()->Run("self:SetFogDefault()", "test"));
    EXPECT_FLOAT_EQ(fog.GetStart(), 1250.0f);
    EXPECT_FLOAT_EQ(fog.GetEnd(), 4500.0f);
    EXPECT_EQ(fog.SampleColor(1.0f), levelColour);
    EXPECT_EQ(fog.GetCurve(1).size(), 2u);
    mission.mFarClipScale = 1.0f;
}
