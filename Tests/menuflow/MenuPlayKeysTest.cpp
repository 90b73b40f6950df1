/*
 * Drives the pause path of a running level from the keyboard: each TapKey is followed by a
 * RunFrame that lets the game act on the key. The fixture swaps in a program frame whose mPaused
 * flag changes with the pause, and the test reads that flag, the clipboard, the executed
 * statements and the menu state. The steps build on each other, so the game must run again before
 * ESC is tried.
 */
#include "core/cOutpostHostFixture.h"

#include "System/cClipboard.h"
#include "core/iGameAppFrame.h"
#include "ui/cMenuScene.h"
#include "ui/cMenuSystem.h"

#include <algorithm>

namespace
{
class cPausableFrame : public VisionApp_cl, public iGameAppFrame
{
public:
    bool& GamePaused() override { return mPaused; }
    uint32_t& PlayStepCount() override { return mSteps; }
    bool& QuitRequested() override { return mQuit; }
    bool& ClampFrameTime() override { return mClamp; }
    bool mPaused = false;
    uint32_t mSteps = 0;
    bool mQuit = false;
    bool mClamp = true;
};

// The outpost in play, started as the menus start it, in a program frame that can pause.
class MenuPlayKeys : public OutpostHostFixture
{
protected:
    MenuPlayKeys() : OutpostHostFixture(eStart::IN_PLAY) {}
    void SetUp() override
    {
        OutpostHostFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The video settings are copied before the swap, so the application reports the same ones
        // afterwards.
        mFrame.mVideoConfig = mApp.mVideoConfig;
        Vision::SetApplication(&mFrame);
    }
    void TearDown() override
    {
        // mFrame dies with this fixture, so mApp goes back in first and the base teardown runs
        // under the application it started with.
        Vision::SetApplication(&mApp);
        OutpostHostFixture::TearDown();
    }
    static bool Ran(const char* statement)
    {
        // Only a whole, exact statement counts. The list is searched from its beginning, so
        // neither order nor repetition is checked.
        const std::vector<std::string>& ran = cMenuSystem::MainMenu()->GetExecutedStatements();
        return std::find(ran.begin(), ran.end(), statement) != ran.end();
    }

    cPausableFrame mFrame;
};
}

TEST_F(MenuPlayKeys, PCopiesTheCameraOnlyWhilePausedAndThePauseKeyOpensThePauseMenu)
{
    ASSERT_NE(cMenuSystem::MainMenu(), nullptr);
    ASSERT_FALSE(cMenuSystem::MainMenu()->IsMenuActive());
    cClipboard::Clear();
    TapKey(CT_KB_P);
    RunFrame();
    EXPECT_EQ(cClipboard::GetText().GetLength(), 0) << "not while the game runs";

    Mission().SetGameSpeedMultiplier(0.0f);
    ASSERT_TRUE(mFrame.mPaused) << "the script's pause goes through the menus";
    TapKey(CT_KB_P);
    RunFrame();
    const std::string text = cClipboard::GetText().AsChar();
    // rfind with position 0 can match only at index 0, which makes this a starts-with test.
    EXPECT_EQ(text.rfind("Pos:\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n\r\nTarget:\r\n"), std::string::npos) << text;
    // The same call with the same 0.0f now ends the pause, so it acts as a toggle here.
    Mission().SetGameSpeedMultiplier(0.0f);
    ASSERT_FALSE(mFrame.mPaused);

    TapKey(CT_KB_ESC);
    RunFrame();
    EXPECT_TRUE(Ran("StartPauseMenu()"));
    EXPECT_TRUE(cMenuSystem::MainMenu()->IsMenuActive());
    EXPECT_TRUE(mFrame.mPaused) << "Menu.lua's pause menu offers the way back";
    // Its resume line's statement: the game runs on and the pause screen goes.
    cMenuScene* pauseScreen = cMenuSystem::MainMenu()->GetScene();
    ASSERT_NE(pauseScreen, nullptr);
    cMenuSystem::MainMenu()->PauseResume();
    EXPECT_FALSE(mFrame.mPaused);
    EXPECT_FALSE(cMenuSystem::MainMenu()->IsMenuActive());
    EXPECT_EQ(cMenuSystem::MainMenu()->GetScene(), nullptr);
    EXPECT_FALSE(pauseScreen->IsVisible());
}
