/*
 * Checks that a pause lays its own colouring over the player's vision mode and that the resume
 * uncovers the mode chosen last. The test flips the pause flag in its own application object and
 * then calls FrameUpdateCameras, after which the mode has to match.
 */
#include "MyGameManager.h"
#include "SkerrowPlugin_cl.h"
#include "core/iGameAppFrame.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"

#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

namespace
{
// The accessors return references to the public fields, so callers and test share the same flags:
// setting mPaused is all the test does to pause.
class cPausableApp : public VisionApp_cl, public iGameAppFrame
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

// The plug-in loaded with its mission and player 1 flying alone, no level.
class PauseVision : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application is set before the plug-in starts and taken away after it has stopped, so
        // it is there for the plug-in's whole life.
        Vision::SetApplication(&mApp);
        GetEnginePlugin_SkerrowPlugin()->InitPlugin();
        Player().SetRole(cPlayer::ROLE_ALL);
    }

    void TearDown() override
    {
        Player().SetRole(0);
        MyGameManager::GlobalManager().OnQuit();
        GetEnginePlugin_SkerrowPlugin()->DeInitPlugin();
        Vision::SetApplication(nullptr);
    }

    static cPlayer& Player() { return *MyGameManager::GlobalManager().GetPlayer(0); }
    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }

    cPausableApp mApp;
};

// The modes seen are 1, PAUSE, PAUSE and 2: the resume does not go back to the 1 that was showing
// when the pause began.
TEST_F(PauseVision, ThePauseColoursTheViewAndTheResumeGivesBackTheLatestChoice)
{
    constexpr int PAUSE = cPlayer::VISION_PAUSE;
    Player().ApplyVisionMode(1);
    Mission().FrameUpdateCameras();
    EXPECT_EQ(Player().GetVisionMode(), 1);

    mApp.mPaused = true;
    Mission().FrameUpdateCameras();
    EXPECT_TRUE(Player().IsVisionModeRequested(PAUSE));
    EXPECT_EQ(Player().GetVisionMode(), PAUSE);
    // A choice made while paused is kept, but the pause colouring stays.
    Player().ApplyVisionMode(2);
    Mission().FrameUpdateCameras();
    EXPECT_EQ(Player().GetVisionMode(), PAUSE);

    mApp.mPaused = false;
    Mission().FrameUpdateCameras();
    EXPECT_FALSE(Player().IsVisionModeRequested(PAUSE));
    EXPECT_EQ(Player().GetVisionMode(), 2);
    Mission().FrameUpdateCameras();
    EXPECT_EQ(Player().GetVisionMode(), 2) << "nothing more happens until the next pause";
    Player().ApplyVisionMode(0);
}
} // namespace
