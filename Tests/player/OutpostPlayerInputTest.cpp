/*
 * Drives the outpost level through simulated keys and checks what reaches the gunship, the mission
 * and the cameras. The tests press or tap a key, then run frames until the expected state shows or
 * a frame limit is hit, because input takes effect in the game's steps and not at the key call.
 */
#include "core/cOutpostHostFixture.h"

#include "MyGameManager.h"
#include "ai/units/AiUnitsRegistration.h"
#include "ai/units/cAiUnit.h"
#include "entities/cBaseEntity.h"
#include "entities/cComponentManagerBase2.h"
#include "mission/cMission.h"
#include "mission/cObjective.h"
#include "msggen/msGenDamageOverTime.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenRespawnUnit.h"
#include "msggen/msGenSetHP.h"
#include "player/cGameCamera.h"
#include "player/cPathWalkerCamera.h"
#include "player/cPlayer.h"

#include "Vision/VPostProcessToneMapping.h"

#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

namespace
{
// The outpost in play with its mission script, as the menu starts it.
class OutpostPlayerInput : public OutpostHostFixture
{
protected:
    OutpostPlayerInput() : OutpostHostFixture(eStart::AFTER_CUTSCENE) {}

    // The key stays down until the call with false. A failed ASSERT here leaves only this helper,
    // and the calling test goes on.
    static void Key(int key, bool down) { ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(key, down)); }
};

TEST_F(OutpostPlayerInput, TheGunshipTakesTheKeyboardsStickAndTheVisionKeySignals)
{
    ASSERT_NE(Player().GetControlledUnit(), nullptr);
    ASSERT_NE(Player().GetInputMap(), nullptr);
    EXPECT_EQ(Mission().GetObjectiveState("Signal"), os_Active);

    // Forward held: the steering block rises by the change limit each step.
    Key(CT_KB_W, true);
    ASSERT_TRUE(RunFramesUntil([] { return Player().GetSteering(0) >= 1.0f; }, 40));
    Key(CT_KB_W, false);
    // After the release the value has to settle at exactly 0, not merely near it.
    ASSERT_TRUE(RunFramesUntil([] { return Player().GetSteering(0) == 0.0f; }, 40));

    // The vision key fires the mission's player-key watch.
    TapKey(CT_KB_C);
    ASSERT_TRUE(RunFramesUntil([] { return Mission().GetObjectiveState("Signal") == os_Completed; }, 40));
    EXPECT_EQ(Mission().GetEndState(), cMission::END_RUNNING);
}

TEST_F(OutpostPlayerInput, KeyFiveFliesTheCameraOverTheOutpostAndGivesTheViewBack)
{
    // Kept for the comparison at the end: the fly-by has to give back this very camera.
    cGameCamera* before = Mission().mActiveCamera;
    TapKey(CT_KB_5);
    ASSERT_TRUE(RunFramesUntil([] { return Mission().mActiveCamera == Mission().GetPathWalkerCamera(); }, 40));
    cPathWalkerCamera* walker = Mission().GetPathWalkerCamera();
    EXPECT_TRUE(walker->HasPaths()) << "the level has both fly-by paths";
    // Along the way the view looks at the warehouse.
    ASSERT_TRUE(RunFramesUntil([walker] { return walker->GetProgress() > 0.5f; }, 600));
    VisVector_cl toWarehouse = VisVector_cl(800.0f, 600.0f, 60.0f) - Vision::GetMainCameraPosition();
    // Only x, y and z make up the direction, so w is cleared before the vector is normalized.
    toWarehouse.w = 0.0f;
    toWarehouse.Normalize();
    const VisVector_cl view = Vision::GetMainCameraRotation().GetColumn(0);
    // Both vectors have length one, so this sum is the cosine of the angle between them; above
    // 0.99 means the view is less than about 8 degrees off the warehouse.
    EXPECT_GT(view.x * toWarehouse.x + view.y * toWarehouse.y + view.z * toWarehouse.z, 0.99f);
    // Four seconds in all, then the view is the one before.
    ASSERT_TRUE(RunFramesUntil([] { return Mission().mActiveCamera != Mission().GetPathWalkerCamera(); }, 600));
    EXPECT_EQ(Mission().mActiveCamera, before);
    EXPECT_FLOAT_EQ(walker->GetProgress(), 1.0f);
    EXPECT_EQ(Mission().GetEndState(), cMission::END_RUNNING);
}

// Each tap is waited out before the next, so the modes are seen one by one: 0, 1, 2 and back to 0.
TEST_F(OutpostPlayerInput, TheVisionKeyCyclesTheViewAndThePlayersClockRuns)
{
    ASSERT_EQ(Player().GetVisionMode(), 0);
    const int stepsBefore = Player().GetStatistics().mMissionSteps;
    TapKey(CT_KB_C);
    ASSERT_TRUE(RunFramesUntil([] { return Player().GetVisionMode() == 1; }, 40));
    const VPostProcessToneMapping* tone = VPostProcessToneMapping::FindOnRendererNode();
    ASSERT_NE(tone, nullptr);
    EXPECT_TRUE(tone->IsActive());
    EXPECT_FLOAT_EQ(tone->GetValue(1), 1.1f) << "night vision's tone";
    EXPECT_TRUE(Player().IsThermalViewOn());
    TapKey(CT_KB_C);
    ASSERT_TRUE(RunFramesUntil([] { return Player().GetVisionMode() == 2; }, 40));
    // The tone mapping found in mode 1 is used again here, so the same object has to carry the
    // colour of mode 2.
    EXPECT_EQ(tone->GetColour(), VColorRef(127, 255, 127, 255));
    TapKey(CT_KB_C);
    ASSERT_TRUE(RunFramesUntil([] { return Player().GetVisionMode() == 0; }, 40));
    EXPECT_FALSE(Player().IsThermalViewOn());
    EXPECT_GT(Player().GetStatistics().mMissionSteps, stepsBefore) << "the level's steps count";
}
}
