/*
 * Drives the vision modes, tone mapping and depth of field of a running game and reads the results
 * back from the post-processing components on the renderer node. The fixture takes those
 * components off and resets both players before each test, so a component found later was made
 * during that test. Commands enter through a player or, for script calls, through the mission, and
 * both routes end in the driving player's state. A mode change reaches the tone mapping component
 * at once, while depth of field needs a further update call before it switches on.
 */
#include "Support/cGameInPlayFixture.h"

#include "MyGameManager.h"
#include "entities/cBaseEntity.h"
#include "mission/cMission.h"
#include "msggen/msGenSetMissionFailed.h"
#include "player/cPlayer.h"

#include "Vision/VPostProcessToneMapping.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

namespace
{
// The driving player's vision on a fresh renderer node.
class PlayerVision : public cGameInPlayFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because Reset reaches both players through the game manager.
        cGameInPlayFixture::SetUp();
        Reset();
    }
    // Releasing the components, and not merely switching them off, makes the next use build new
    // ones with a set count of zero. Both players are reset because calls on either can change the
    // shared vision.
    void Reset()
    {
        VPostProcessToneMapping::ReleaseFromRendererNode();
        VPostProcessDepthOfField::ReleaseFromRendererNode();
        Driving().ResetVision();
        Other().ResetVision();
    }
    void TearDown() override
    {
        // The player is reset while the game still exists; after the base tear-down there may be
        // no player to reach.
        Driving().ResetVision();
        VPostProcessToneMapping::ReleaseFromRendererNode();
        VPostProcessDepthOfField::ReleaseFromRendererNode();
        cGameInPlayFixture::TearDown();
    }
    static cPlayer& Driving() { return *MyGameManager::GlobalManager().GetPlayer(0); }
    static cPlayer& Other() { return *MyGameManager::GlobalManager().GetPlayer(1); }
    static VPostProcessToneMapping* Tone() { return VPostProcessToneMapping::FindOnRendererNode(); }
};
}

TEST_F(PlayerVision, EachModeSetsItsToneMappingAsRecorded)
{
    struct cCase
    {
        int mode;
        float values[3];
        VColorRef colour;
        float last;
    };
    // Each row gives the mode, its three tone values, its colour and its last value. Modes 1 and 9
    // expect the same look, and so do modes 2 and 7, so the mode number is checked separately
    // below.
    const cCase cases[] = {
        {1, {0.0f, 1.1f, 0.0f}, VColorRef(255, 255, 255, 255), 0.0f},
        {2, {0.6f, 3.0f, 0.6f}, VColorRef(127, 255, 127, 255), 0.0f},
        {3, {0.3f, 2.0f, 0.2f}, VColorRef(255, 255, 255, 255), 0.025f},
        {7, {0.6f, 3.0f, 0.6f}, VColorRef(127, 255, 127, 255), 0.0f},
        {9, {0.0f, 1.1f, 0.0f}, VColorRef(255, 255, 255, 255), 0.0f},
        {11, {0.7f, 0.8f, -0.2f}, VColorRef(42, 195, 255, 255), 0.0f},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Without a reset the previous case's mode would still be requested, and its saved look
        // could stand in for the recorded values.
        Reset();
        Driving().ApplyVisionMode(c.mode);
        ASSERT_NE(Tone(), nullptr);
        EXPECT_TRUE(Tone()->IsActive());
        EXPECT_EQ(Tone()->GetType(), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(Tone()->GetValue(i), c.values[i]);
        EXPECT_EQ(Tone()->GetColour(), c.colour);
        EXPECT_FLOAT_EQ(Tone()->GetLastValue(), c.last);
        EXPECT_EQ(Driving().GetVisionMode(), c.mode);
        // Mode 3 alone in this table also turns on the HUD's screen distortion.
        EXPECT_EQ(Driving().GetHud()->IsScreenDistortionOn(), c.mode == 3);
    }

    // Normal view without a script's tone leaves the component as it was made: off.
    Reset();
    Driving().ApplyVisionMode(0);
    ASSERT_NE(Tone(), nullptr);
    EXPECT_FALSE(Tone()->IsActive());
    // A count of zero proves that no values were written at all, which reading the defaults back
    // could not show.
    EXPECT_EQ(Tone()->GetSetCount(), 0);
}

TEST_F(PlayerVision, TheFlirControlCyclesAndSkipsWhatTheMaskForbids)
{
    // Each turn reads the mode before cycling, so the four reads give 0, 1, 2, 0 and the fourth
    // cycle leaves mode 1 on screen for the checks that follow.
    int seen[4] = {};
    for (int& mode : seen)
    {
        mode = Driving().GetVisionMode();
        Driving().CycleFlirMode();
    }
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(seen[2], 2);
    EXPECT_EQ(seen[3], 0);

    ASSERT_EQ(Driving().GetVisionMode(), 1);
    // Mode 1 is on screen when it is forbidden, so the view must move on to 2 without another
    // cycle. From there the cycle wraps to 0, and the next step passes over 1 to reach 2 again.
    Driving().SetVisionModeAllowed(1, false);
    EXPECT_EQ(Driving().GetVisionMode(), 2) << "a forbidden view gives way at once";
    Driving().CycleFlirMode();
    EXPECT_EQ(Driving().GetVisionMode(), 0);
    // The second player's call acts on the driving player.
    Other().CycleFlirMode();
    EXPECT_EQ(Driving().GetVisionMode(), 2) << "night vision skipped";
    EXPECT_EQ(Other().GetVisionMode(), 2);
}

TEST_F(PlayerVision, HigherViewsKeepTheScreenUntilTheyAreCleared)
{
    Driving().ApplyVisionMode(cPlayer::VISION_PAUSE);
    // The request is recorded although the pause view hides it, which is why clearing the pause
    // can show mode 2 with no second call.
    Driving().ApplyVisionMode(2);
    EXPECT_EQ(Driving().GetVisionMode(), cPlayer::VISION_PAUSE) << "the pause colouring stays";
    EXPECT_TRUE(Driving().IsVisionModeRequested(2));
    Driving().ClearVisionMode(cPlayer::VISION_PAUSE);
    EXPECT_EQ(Driving().GetVisionMode(), 2) << "the Flir mode chosen meanwhile";

    Driving().ApplyVisionMode(6);
    EXPECT_EQ(Driving().GetVisionMode(), 6);
    // Modes 5 and 7 were not requested here; clearing them along with 6 must leave the Flir
    // request standing.
    for (int mode : {5, 6, 7})
        Driving().ClearVisionMode(mode);
    EXPECT_EQ(Driving().GetVisionMode(), 2) << "the bullet view ended";
    EXPECT_EQ(Driving().GetTopFlirMode(), 2);
}

TEST_F(PlayerVision, LeavingAModeSavesItsLookAndComingBackRestoresIt)
{
    // The arguments are the first tone value, three colour parts and then the other two tone
    // values. The colour part 300 is above a byte's range and must come out as 255, not wrapped to
    // 44.
    Driving().SetCustomToneMapping(0.5f, 10.0f, 20.0f, 300.0f, 1.5f, 0.25f);
    ASSERT_NE(Tone(), nullptr);
    EXPECT_TRUE(Tone()->IsActive());
    EXPECT_FLOAT_EQ(Tone()->GetValue(0), 0.5f);
    EXPECT_FLOAT_EQ(Tone()->GetValue(1), 1.5f);
    EXPECT_FLOAT_EQ(Tone()->GetValue(2), 0.25f);
    EXPECT_EQ(Tone()->GetColour(), VColorRef(255, 20, 10, 255)) << "colours in the order c3, c2, c1";

    Driving().ApplyVisionMode(2);
    // Switched off by hand while mode 2 is on screen, so that leaving the mode has a look to save
    // that differs from mode 0's. The active state then goes on, off as the modes alternate, which
    // shows that each mode keeps its own copy.
    Tone()->SetActive(false);
    Driving().ApplyVisionMode(0);
    EXPECT_TRUE(Tone()->IsActive()) << "mode 0's saved look";
    Driving().ApplyVisionMode(2);
    EXPECT_FALSE(Tone()->IsActive()) << "mode 2's saved look";
}

TEST_F(PlayerVision, WhileTheUnitIsDeadTheToneFollowsTheEndCountdown)
{
    cMission& mission = *MyGameManager::GlobalManager().GetMission();
    Driving().ApplyVisionMode(1);
    cMsgSetMissionFailed failed;
    // A zero timer is the edge case for a value taken from the share of time left: it must give 0
    // and not the result of a division by zero.
    failed.mTimer = 0.0f;
    mission.OnMsgSetMissionFailed(failed);
    Driving().UpdateToneMapping();   // no unit counts as dead
    EXPECT_FLOAT_EQ(Tone()->GetLastValue(), 0.0f) << "a countdown of no length";
    failed.mTimer = 4.0f;
    mission.OnMsgSetMissionFailed(failed);
    // No time passes between the message and this update, so the full 4 seconds remain and the
    // value is the one for the start.
    Driving().UpdateToneMapping();
    EXPECT_FLOAT_EQ(Tone()->GetLastValue(), 0.5f) << "at the countdown's start";
}

TEST_F(PlayerVision, FlirModesAndPlayerIndicesOutsideTheirRangesAreIgnored)
{
    cMission& mission = *MyGameManager::GlobalManager().GetMission();
    // Flir type 12, player indices 2 and -1, and mode -1 must each change nothing. The mask still
    // being all ones shows that the bad mode did not forbid some other view.
    mission.SetFlirType(0, 12);
    mission.SetFlirType(2, 1);
    mission.SetFlirType(-1, 1);
    mission.SetEnableFlir(0, -1, false);
    EXPECT_EQ(Driving().GetVisionMode(), 0);
    EXPECT_EQ(Driving().GetVisionMask(), 0xFFFFFFFFu);
    mission.SetFlirType(1, 2);
    EXPECT_EQ(Driving().GetVisionMode(), 2) << "player 2 reaches the driving player's vision";
    // The distortion is mode 3 laid over the Flir mode, so turning it off uncovers mode 2 again.
    mission.SetGuiDistortion(true);
    EXPECT_EQ(Driving().GetVisionMode(), 3);
    mission.SetGuiDistortion(false);
    EXPECT_EQ(Driving().GetVisionMode(), 2);
}

TEST_F(PlayerVision, TheDepthOfFieldFocusesOnItsEntityUntilItIsCleared)
{
    // With the camera at the origin, the offsets 300 and 400 give a distance of 500, the value
    // expected in parameter 0.
    cBaseEntity* target = static_cast<cBaseEntity*>(Vision::Game().CreateEntity("cBaseEntity", VisVector_cl(300, 400, 0)));
    ASSERT_NE(target, nullptr);
    Vision::SetMainCameraPosition(VisVector_cl(0, 0, 0));
    Driving().UpdateDepthOfField();
    EXPECT_EQ(VPostProcessDepthOfField::FindOnRendererNode(), nullptr) << "made on first use";

    Other().SetDepthOfField(target, 2.0f, 3.0f);
    VPostProcessDepthOfField* dof = VPostProcessDepthOfField::FindOnRendererNode();
    ASSERT_NE(dof, nullptr);
    EXPECT_FALSE(dof->IsActive()) << "made switched off";
    Driving().UpdateDepthOfField();
    EXPECT_TRUE(dof->IsActive());
    EXPECT_NEAR(dof->GetParam(0), 500.0f, 1e-2f);
    EXPECT_FLOAT_EQ(dof->GetParam(1), 2.0f);
    EXPECT_FLOAT_EQ(dof->GetParam(2), 3.0f);

    Driving().SetDepthOfField(nullptr, 0.0f, 0.0f);
    EXPECT_FALSE(dof->IsActive());
    // The count is taken after the focus is cleared, so an equal count later shows that an update
    // without a target writes no parameters.
    const int sets = dof->GetSetCount();
    Driving().UpdateDepthOfField();
    EXPECT_EQ(dof->GetSetCount(), sets);
    // Freed after the focus is cleared, so no update in this test measures the distance to a freed
    // entity.
    target->Free();
}


TEST_F(PlayerVision, TheScriptsToneColoursNormalViewAndTheDefaultBringsTheLevelsToneBack)
{
    cMission& mission = *MyGameManager::GlobalManager().GetMission();
    // The default must be stored before the script's tone is set; it is what SetToneMappingDefault
    // brings back at the end, here the values of a newly made component.
    mission.StoreDefaultToneMapping();
    ASSERT_NE(Tone(), nullptr);
    EXPECT_FALSE(Tone()->IsActive()) << "made switched off";
    mission.SetToneMapping(0.2f, 10.0f, 20.0f, 30.0f, 2.0f, 0.1f);
    EXPECT_TRUE(Tone()->IsActive());
    EXPECT_FLOAT_EQ(Tone()->GetValue(0), 0.2f);
    EXPECT_FLOAT_EQ(Tone()->GetValue(1), 2.0f);
    EXPECT_FLOAT_EQ(Tone()->GetValue(2), 0.1f);
    // The colour parts 10, 20, 30 land in the colour as 30, 20, 10, yet GetToneMapping must return
    // them in the order they were given.
    EXPECT_EQ(Tone()->GetColour(), VColorRef(30, 20, 10, 255));
    float read[6];
    cPlayer::GetToneMapping(read);
    const float expected[6] = {0.2f, 10.0f, 20.0f, 30.0f, 2.0f, 0.1f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(read[i], expected[i]) << "value " << i << " reads back in the command's order";
    mission.SetToneMappingDefault();
    EXPECT_FLOAT_EQ(Tone()->GetValue(0), 1.0f);
    EXPECT_FLOAT_EQ(Tone()->GetValue(1), 1.0f);
    EXPECT_FLOAT_EQ(Tone()->GetValue(2), 0.0f);
    EXPECT_EQ(Tone()->GetColour(), VColorRef(255, 255, 255, 255));
}
