/*
 * Runs short Lua mission scripts and checks what they leave in the overlay, the screen fades, the
 * pad vibration and the mission. Run gives false when a script fails, and LastError then holds the
 * message the tests search. Messages from other peers are played by filling a message and calling
 * its handler directly, which shows where received data is treated differently from a local call.
 */
#include "mission/cOverlayMissionFixture.h"

#include "player/cScreenFade.h"
#include "msggen/msGenHealthIndicator.h"
#include "msggen/msGenHint.h"
#include "msggen/msGenRadioMessage.h"
#include "player/cPadVibration.h"
#include "ui/cGuiOverlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class Presentation : public OverlayMissionScript
{
};
}

TEST_F(Presentation, AwesomeAddsThePointsOnceAndShowsThemScaledByTheDifficulty)
{
    // The banner shows the points times a factor of the difficulty, 100 becoming 400 at difficulty
    // 3 and 200 at 2, while the score takes the plain 100. Negative points are subtracted, and a
    // call without points leaves the number empty and the score as it was.
    const struct
    {
        int difficulty;
        const char* code;
        const char* number;
        float added;
    } cases[] = {
        {3, "self:Awesome(1424, 100)", "400", 100.0f},
        {2, "self:Awesome(1424, 100)", "200", 100.0f},
        {1, "self:Awesome(1424, -25)", "-25", -25.0f},
        {3, "self:Awesome(1424)", "", 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        Mission().mDifficulty = c.difficulty;
        cPlayerHud& hud = *MyGameManager::GlobalManager().GetPlayer(0)->GetHud();
        // The score keeps growing from case to case, so only the difference across one call can be
        // compared.
        const float before = hud.GetScoreAdded();
        ASSERT_TRUE(Run(c.code)) << LastError();
        EXPECT_STREQ(mOverlay->GetBanner().mNumber, c.number);
        EXPECT_STREQ(mOverlay->GetBanner().mText, "INGAME_MISSION_COMPLETED");
        EXPECT_FLOAT_EQ(hud.GetScoreAdded() - before, c.added);
    }
    // This reads the banner left by the last case, so the case without points has to stay at the
    // end of the table.
    EXPECT_EQ(mOverlay->GetBanner().mColour, 0xFF00DDFFu) << "without points the text takes the number's colour";
}

TEST_F(Presentation, AddRumbleCapsTheStrengthsAsUnsignedNumbers)
{
    // The vibration object registers itself when built, which is why GetPadVibration can be
    // dereferenced right after. One made here goes away with the test; one that already exists is
    // used and left alone.
    std::unique_ptr<cPadVibration> own;
    if (!GetPadVibration())
        own = std::make_unique<cPadVibration>();
    cPadVibration& vibration = *GetPadVibration();
    // The cap is applied to the unsigned value: -5 turns into a huge number and ends at 65535
    // rather than 0, while 300 is below the cap and passes unchanged.
    const struct
    {
        const char* code;
        int low;
        int high;
    } cases[] = {
        {"self:AddRumble(100000, 100000, 1)", 65535, 65535},
        {"self:AddRumble(-5, 300, 1)", 65535, 300},
        {"self:AddRumble(65535, 0, 1)", 65535, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        const int starts = vibration.GetStartCount();
        ASSERT_TRUE(Run(c.code)) << LastError();
        EXPECT_EQ(vibration.GetStartCount(), starts + 1);
        EXPECT_EQ(vibration.GetLowMotor(), c.low);
        EXPECT_EQ(vibration.GetHighMotor(), c.high);
    }
    ASSERT_TRUE(Run("self:StopAllRumbles()")) << LastError();
}

TEST_F(Presentation, FadeWithoutAColourIsOpaqueBlack)
{
    // The fade list is shared by the whole process, so it is emptied before the sizes are counted
    // and again at the end.
    ScreenFadeList().clear();
    ASSERT_TRUE(Run("self:Fade(2, 2.5)")) << LastError();
    ASSERT_EQ(ScreenFadeList().size(), 1u);
    const cScreenFade& fade = ScreenFadeList().back();
    EXPECT_EQ(fade.mColor, VColorRef(0, 0, 0, 255));
    EXPECT_FLOAT_EQ(fade.mFadeTime, 2.5f);
    EXPECT_FLOAT_EQ(fade.mHoldTime, 0.0f);
    EXPECT_FLOAT_EQ(fade.mTargetAlpha, 1.0f);

    ASSERT_TRUE(Run("self:FadeColor(0, 1, 3, '255,128,0,17')")) << LastError();
    // The colour's fourth number, 17, is dropped in favour of 255. The first argument decides the
    // target: 2 above fades to alpha 1, 0 here to alpha 0.
    ASSERT_EQ(ScreenFadeList().size(), 2u);
    EXPECT_EQ(ScreenFadeList().back().mColor, VColorRef(255, 128, 0, 255)) << "always opaque";
    EXPECT_FLOAT_EQ(ScreenFadeList().back().mTargetAlpha, 0.0f);
    // A colour that cannot be parsed and an argument count that fits no overload both fail the
    // script, and neither may add a fade, so the size stays at 2.
    EXPECT_FALSE(Run("self:FadeColor(2, 1, 3, 'orange')"));
    EXPECT_FALSE(Run("self:Fade(1, 2, 3, 4)"));
    EXPECT_NE(LastError().find("Wrong arguments for overloaded function 'cMission_Fade'"), std::string::npos);
    EXPECT_EQ(ScreenFadeList().size(), 2u);
    ScreenFadeList().clear();
}

TEST_F(Presentation, ACountDownWithoutDirectionClearsTheDisplay)
{
    ASSERT_TRUE(Run("self:CountDownTimer(90, -1, '', false)")) << LastError();
    EXPECT_TRUE(mOverlay->IsTimerShown());
    // The zero direction alone hides the timer, although 90 seconds are passed as before.
    ASSERT_TRUE(Run("self:CountDownTimer(90, 0, '', false)")) << LastError();
    EXPECT_FALSE(mOverlay->IsTimerShown());
}

TEST_F(Presentation, AHintCommandMustBeAPlainCall)
{
    ASSERT_TRUE(Run("self:Hint(1424, 5)")) << LastError();
    ASSERT_EQ(mOverlay->GetHintCount(), 1);
    EXPECT_TRUE(mOverlay->GetHint(0)->mAutoHide) << "the short form's defaults";
    EXPECT_STREQ(mOverlay->GetHint(0)->mCommand, "");
    EXPECT_EQ(mOverlay->GetHint(0)->mType, 0);

    ASSERT_TRUE(Run("self:Hint(1424, 5, false, 'ShowBridge(2, \"north\")', 1)")) << LastError();
    ASSERT_EQ(mOverlay->GetHintCount(), 2);
    EXPECT_STREQ(mOverlay->GetHint(1)->mCommand, "ShowBridge(2, \"north\")");
    EXPECT_EQ(mOverlay->GetHint(1)->mType, 1);

    // A dotted name is not a plain call, so the whole script call fails, and the error carries the
    // chunk name and line as test:1: for the script's writer.
    EXPECT_FALSE(Run("self:Hint(1424, 5, true, 'os.exit()')"));
    EXPECT_NE(LastError().find("test:1:"), std::string::npos) << LastError();
    EXPECT_NE(LastError().find("Hint: the command is refused"), std::string::npos) << LastError();
    EXPECT_EQ(mOverlay->GetHintCount(), 2) << "a refused hint is not shown";
    EXPECT_FALSE(Run("self:HealthIndicator('Gun1', 1424, 'a = 1', 0)"));

    EXPECT_FALSE(Run("self:Hint(1424)"));
    // A call that matches no overload lists the candidates, the full form first and then the one
    // without the hint type.
    EXPECT_NE(LastError().find("Hint(cMission *,eText const,float const,bool const,char const *,eHintType const)\n"
                               "    Hint(cMission *,eText const,float const,bool const,char const *)\n"),
              std::string::npos)
        << LastError();

    // A peer's hint whose command is code still shows, without the command.
    cMsgHint received;
    received.mSenderPeer = 2;
    received.mTextId = 1423;
    received.mCommand = "os.exit()";
    cMsgHint::sHandler(received, nullptr);
    ASSERT_EQ(mOverlay->GetHintCount(), 3);
    EXPECT_EQ(mOverlay->GetHint(2)->mTextId, 1423);
    EXPECT_STREQ(mOverlay->GetHint(2)->mCommand, "");
}

TEST_F(Presentation, RadioLinesAreCutAt255AndTheHealthIndicatorFollowsTheHostOnly)
{
    // Both ways in are cut to the same length: 300 characters from the script here and 400 from a
    // peer's message below each end at 255.
    ASSERT_TRUE(Run("self:RadioMessage(string.rep('r', 300))")) << LastError();
    ASSERT_EQ(mOverlay->GetMessageCount(), 1);
    EXPECT_EQ(std::string(mOverlay->GetMessage(0)).size(), 255u);

    cMsgRadioMessage received;
    received.mSenderPeer = 3;
    received.mText = std::string(400, 'x').c_str();
    cMsgRadioMessage::sHandler(received, nullptr);
    ASSERT_EQ(mOverlay->GetMessageCount(), 2);
    EXPECT_EQ(std::string(mOverlay->GetMessage(1)).size(), 255u);

    ASSERT_TRUE(Run("self:HealthIndicator('Gun1;Gun2', 1424, 'Lost(1)', 2)")) << LastError();
    EXPECT_STREQ(Mission().GetHealthIndicatorNames().AsChar(), "Gun1;Gun2");
    EXPECT_STREQ(Mission().GetHealthIndicatorCommand().AsChar(), "Lost(1)");
    EXPECT_TRUE(mOverlay->IsBar2Visible());
    EXPECT_EQ(mOverlay->GetBar2TextId(), 1424);
    // Disabling has to empty the names as well as hide the bar; a leftover Gun1;Gun2 would fail
    // the last check of this test.
    ASSERT_TRUE(Run("self:DisableHealthIndicator()")) << LastError();
    EXPECT_FALSE(mOverlay->IsBar2Visible());

    // Sent by peer 2, not the host, so the handler must ignore it and Tank must not become the
    // watched name.
    cMsgHealthIndicator fromClient;
    fromClient.mSenderPeer = 2;
    fromClient.mObjectKey = "Tank";
    cMsgHealthIndicator::sHandler(fromClient, nullptr);
    EXPECT_STREQ(Mission().GetHealthIndicatorNames().AsChar(), "") << "only the host starts it";
}

TEST_F(Presentation, TheOverlaysSmallerCallsReachIt)
{
    ASSERT_TRUE(Run("self:Subtitle(1423, 4); self:Subtitle(1424, -1)")) << LastError();
    ASSERT_EQ(mOverlay->GetSubtitleCount(), 1) << "a negative time clears the queue first";
    EXPECT_EQ(mOverlay->GetSubtitle(0)->mTextId, 1424);
    ASSERT_TRUE(Run("self:GuiSetBar2Visible(1); self:GuiSetBar2Value(40); self:GuiSetBar2Text(1423)")) << LastError();
    EXPECT_TRUE(mOverlay->IsBar2Visible());
    EXPECT_FLOAT_EQ(mOverlay->GetBar2Value(), 40.0f);
    EXPECT_EQ(mOverlay->GetBar2TextId(), 1423);
    ASSERT_TRUE(Run("self:SetShowObjectives(false)")) << LastError();
    EXPECT_FALSE(mOverlay->AreObjectivesShown());
    ASSERT_TRUE(Run("for i = 1, 12 do self:DebugPrint('line ' .. i, i % 5) end")) << LastError();
    ASSERT_EQ(mOverlay->GetDebugMessageCount(), cGuiOverlay::DEBUG_LINES);
    EXPECT_STREQ(mOverlay->GetDebugMessage(0), "line 3");
    EXPECT_EQ(mOverlay->GetDebugMessageKind(0), 3);
    EXPECT_EQ(mOverlay->GetDebugMessageKind(9), 2);
    ASSERT_TRUE(Run("self:StartPathWalkerCamera('Walk', 'Look', 150)")) << LastError();
    EXPECT_TRUE(Mission().IsPathWalkerRequested());
    EXPECT_TRUE(Mission().IsPathWalkerSmooth()) << "the short form passes true";
    // The colon call passes self as the first argument, so the table counts as argument 2.
    EXPECT_FALSE(Run("self:RadioMessage({})"));
    EXPECT_NE(LastError().find("Error in RadioMessage (arg 2), expected 'char const *' got 'table'"),
              std::string::npos)
        << LastError();
}
