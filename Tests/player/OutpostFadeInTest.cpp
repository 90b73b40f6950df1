#include "core/cOutpostHostFixture.h"

#include "MyGameManager.h"
#include "ai/units/AiUnitsRegistration.h"
#include "entities/cBaseEntity.h"
#include "entities/cComponentManagerBase2.h"
#include "mission/cMission.h"
#include "msggen/msGenDamageOverTime.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenRespawnUnit.h"
#include "msggen/msGenSetHP.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "player/cScreenFade.h"

#include "Vision/VisScreenMask_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

namespace
{
// The outpost started with its mission script, as the menu starts it.
class OutpostFadeIn : public OutpostHostFixture
{
};

TEST_F(OutpostFadeIn, TheLevelOpensBlackAndFadesInBehindThePlayersCamera)
{
    ASSERT_FALSE(HasFatalFailure());
    EnterPlay();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(ScreenFadeMask(), nullptr) << "loading ends behind the mask";

    cPlayer& player = *MyGameManager::GlobalManager().GetPlayer(0);
    cMission& mission = *MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(player.GetTPSCamera(), nullptr);
    // The level opens with its cutscene, whose camera fades in from black itself.
    ASSERT_NE(mission.mActiveCamera, nullptr);
    EXPECT_TRUE(mission.mActiveCamera->IsScripted());

    // Covered through the hold, then clearing; the mask goes with the cutscene.
    RunFrame();
    EXPECT_EQ(GetScreenFadeColor().GetAlpha(), 255);
    const float seconds = LEVEL_FADE_IN_SECONDS + LEVEL_FADE_IN_HOLD_SECONDS;
    ASSERT_TRUE(RunFramesUntil([] { return GetScreenFadeColor().GetAlpha() == 0; }, static_cast<int>(seconds * 20.0f) * 10));
    ASSERT_TRUE(RunFramesUntil([] { return ScreenFadeMask() == nullptr; }, 600));
    EXPECT_TRUE(ScreenFadeList().empty());
    EXPECT_EQ(mission.mActiveCamera, player.GetTPSCamera());

    // The view is the player's: the main camera sits by the gunship.
    RunFrame();
    const auto* gunship = dynamic_cast<const cBaseEntity*>(player.GetControlledUnit());
    ASSERT_NE(gunship, nullptr);
    EXPECT_LT((Vision::GetMainCameraPosition() - gunship->GetPosition()).GetLength(), 2000.0f);
    EXPECT_STREQ(cMission::GetLastFrameCameraName(), "PlayerTPSCamera");
}
}
