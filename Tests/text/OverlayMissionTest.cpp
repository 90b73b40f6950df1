/*
 * Runs mission script lines and mission messages against a live overlay and reads back what it
 * lists. Objectives, awards and results go from the script or message through the mission to the
 * overlay, with the points scaled for display on the way. The skip prompt test covers the other
 * direction, where the overlay being hidden changes what the mission reports.
 */
#include "mission/cOverlayMissionFixture.h"

#include "msggen/msGenSetMissionFailed.h"
#include "msggen/msGenSetMissionSuccessful.h"
#include "ui/cGuiOverlay.h"
#include "ui/cPlayerHud.h"
#include "ui/cTextIds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class OverlayMission : public OverlayMissionScript
{
};
}

TEST_F(OverlayMission, ACompletedObjectiveScoresItsPointsScaledByTheDifficulty)
{
    Mission().mDifficulty = 3;
    cPlayerHud& hud = *MyGameManager::GlobalManager().GetPlayer(0)->GetHud();
    ASSERT_TRUE(Run("self:RegisterObjective('Bridge', 0, 0, true, 100)\n"
                    "self:RegisterObjective('Quiet', 0, 0, false, -1)\n"
                    "self:SetObjectiveState('Bridge', game.os_Active)\n"
                    "self:SetObjectiveState('Quiet', game.os_Active)"))
        << LastError();
    ASSERT_EQ(mOverlay->GetObjectiveCount(), 2) << "every objective written is listed";
    EXPECT_EQ(std::u16string(mOverlay->GetObjective(0)->mText), u"Bridge");
    EXPECT_EQ(mOverlay->GetMessageCount(), 1) << "the unscored one has no line";
    // The score is compared as a difference, so points the HUD already holds don't matter.
    const float before = hud.GetScoreAdded();
    ASSERT_TRUE(Run("self:SetObjectiveState('Bridge', game.os_Completed)")) << LastError();
    ASSERT_EQ(mOverlay->GetAwardCount(), 1);
    EXPECT_EQ(std::u16string(mOverlay->GetAward(0)->mNumber), u"400");
    // The HUD is given the plain 100 while the award shows 400: the difficulty scales the number
    // shown, not the one added here.
    EXPECT_FLOAT_EQ(hud.GetScoreAdded() - before, 100.0f);
    EXPECT_EQ(mOverlay->GetObjective(0)->mState, 2);
    // Still the one line from the activation, since the completion went to the awards.
    EXPECT_EQ(mOverlay->GetMessageCount(), 1);
}

TEST_F(OverlayMission, TheSkipPromptTimeRunsWhileANamedCutsceneHidesTheOverlay)
{
    EXPECT_FLOAT_EQ(Mission().GetSkipPromptTime(), -1.0f);
    ASSERT_TRUE(Run("self:SetCutsceneIdentifier('Intro')")) << LastError();
    EXPECT_FLOAT_EQ(Mission().GetSkipPromptTime(), -1.0f) << "the overlay shows";
    // Both conditions are needed: a named cutscene and a hidden overlay. Dropping the name below
    // brings back -1 although the overlay stays hidden.
    mOverlay->SetHidden(true);
    EXPECT_FLOAT_EQ(Mission().GetSkipPromptTime(), Mission().GetCutsceneSkipTime() - 1.0f);
    ASSERT_TRUE(Run("self:SetCutsceneIdentifier('')")) << LastError();
    EXPECT_FLOAT_EQ(Mission().GetSkipPromptTime(), -1.0f);
}

TEST_F(OverlayMission, TheMissionsResultIsALineInThePlayersLanguageAndAwardsHaveTheirCaller)
{
    // The script's Awesome reaches the overlay's award, scaled by the difficulty.
    Mission().mDifficulty = 3;
    ASSERT_TRUE(Run("self:Awesome(1424, 10)")) << LastError();
    ASSERT_EQ(mOverlay->GetAwardCount(), 1);
    EXPECT_EQ(std::u16string(mOverlay->GetAward(0)->mNumber), u"40");

    // The results as their messages arrive; no end delay, so that both show their lines.
    cMsgSetMissionSuccessful* won = CreateMsgSetMissionSuccessful();
    // The messages are handed straight to the mission, without the network. The test holds each
    // one it creates and must release it once it has been handled.
    ASSERT_NE(won, nullptr);
    won->mTimer = 0.0f;
    won->mShowText = true;
    Mission().OnMsgSetMissionSuccessful(*won);
    won->Release();
    cMsgSetMissionFailed* lost = CreateMsgSetMissionFailed();
    ASSERT_NE(lost, nullptr);
    lost->mTimer = 0.0f;
    lost->mShowText = true;
    Mission().OnMsgSetMissionFailed(*lost);
    lost->Release();
    ASSERT_EQ(mOverlay->GetMessageCount(), 2);
    // Ids are compared, so the check holds in any language. The order of the two lines is the
    // order of the messages.
    EXPECT_EQ(mOverlay->GetMessageTextId(0), cTextIds::Find("INGAME_MISSION_COMPLETED")) << "the text, not its name";
    EXPECT_EQ(mOverlay->GetMessageTextId(1), cTextIds::Find("INGAME_MISSION_FAILED"));
}
