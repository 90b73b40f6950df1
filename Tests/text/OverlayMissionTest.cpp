#include "mission/cOverlayMissionFixture.h"

#include "ui/cGuiOverlay.h"
#include "ui/cPlayerHud.h"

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
    const float before = hud.GetScoreAdded();
    ASSERT_TRUE(Run("self:SetObjectiveState('Bridge', game.os_Completed)")) << LastError();
    ASSERT_EQ(mOverlay->GetAwardCount(), 1);
    EXPECT_EQ(std::u16string(mOverlay->GetAward(0)->mNumber), u"400");
    EXPECT_FLOAT_EQ(hud.GetScoreAdded() - before, 100.0f);
    EXPECT_EQ(mOverlay->GetObjective(0)->mState, 2);
    EXPECT_EQ(mOverlay->GetMessageCount(), 1);
}

TEST_F(OverlayMission, TheSkipPromptTimeRunsWhileANamedCutsceneHidesTheOverlay)
{
    EXPECT_FLOAT_EQ(Mission().GetSkipPromptTime(), -1.0f);
    ASSERT_TRUE(Run("self:SetCutsceneIdentifier('Intro')")) << LastError();
    EXPECT_FLOAT_EQ(Mission().GetSkipPromptTime(), -1.0f) << "the overlay shows";
    mOverlay->SetHidden(true);
    EXPECT_FLOAT_EQ(Mission().GetSkipPromptTime(), Mission().GetCutsceneSkipTime() - 1.0f);
    ASSERT_TRUE(Run("self:SetCutsceneIdentifier('')")) << LastError();
    EXPECT_FLOAT_EQ(Mission().GetSkipPromptTime(), -1.0f);
}
