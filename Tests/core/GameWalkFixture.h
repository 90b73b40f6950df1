#pragma once
#include "MyGameManager.h"
#include "states/cGameState.h"
#include "states/cLevelLoadingState.h"
#include "states/cMenuState.h"
#include "states/cTitleScreenState.h"
#include "core/cTempDataDirectory.h"
#include "core/cWarningCounter.h"

#include "core/cLevelArchiveList.h"
#include "mission/cLevelTable.h"
#include "mission/cMission.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"

#include "Vision/IVTimer.h"
#include "Vision/VCallback.h"
#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VModelTable.h"
#include "Vision/VSceneLoader.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <algorithm>

// The game as the program runs it: the engine on a 1280 x 720 headless display over the
// bundled data, the outpost level's source folder and the program's folder, the plug-in
// started, the empty start scene loaded, and a scripted clock. RunFrame does what the
// program's tick does once a frame.
class GameWalkFixture : public ::testing::Test
{
protected:
    static constexpr double FRAME_SECONDS = 0.25;   // exact in binary: timings add up exactly
    static constexpr float STEP_SECONDS = 0.05f;

    void SetUp() override
    {
        VDiskFileStreamManager* disk = VisFile_cl::Get().GetDiskManager();
        ASSERT_TRUE(disk->AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data"));
        ASSERT_TRUE(disk->AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data/levels/outpost"));
        // The program's folder, where the build makes the sounds.
        ASSERT_TRUE(disk->AddDataDirectory(VALDRAKE_BIN_DIR));
        Vision::SetEditorState(false, 0);
        // These suites watch the game flow and the units; the level's mission script has suites of its own.
        cMission::sLevelScriptsEnabled = false;
        Vision::SetTimer(&mClock);
        mClock.SetNextFrameTime(FRAME_SECONDS);
        VInputDeviceManagerPC::Get().Reset();
        cGameState::DestroyCurrent();
        cGameState::SetCurrentLevel(nullptr);
        cGameState::RequestGameState(cGameState::TITLE);
        cLevelLoadingState::SetPreviousLevel(nullptr);
        // A level an earlier test could not load ended that test's run, not this one's.
        VLoadFailure::Reset();

        Vision::SetApplication(&mApp);
        MyGameManager& game = MyGameManager::GlobalManager();
        cLevelArchiveList::CreateInstance();   // the plug-in's load makes it; an earlier test may have unloaded it
        game.OneTimeInit();
        game.ClearStartLevel();
        ASSERT_TRUE(cLevelTable::SetGameLevels());
        mApp.mVideoConfig.mWidth = 1280;
        mApp.mVideoConfig.mHeight = 720;
        ASSERT_TRUE(mApp.InitEngine());
        ASSERT_GT(VModelTable::Global().GetModelCount(), 0) << "the engine reads the model table at start";
        VSceneLoader startScene;
        ASSERT_TRUE(startScene.LoadScene("data\\level\\empty\\empty.vscene", 0, false));
    }

    void TearDown() override
    {
        MyGameManager& game = MyGameManager::GlobalManager();
        cGameState::DestroyCurrent();
        cMission::sLevelScriptsEnabled = true;
        cGameState::DeInitWorld();
        Vision::Game().FreeRemovedEntities();
        cLevelLoadingState::SetPreviousLevel(nullptr);
        mApp.SetWantsToQuit(true);
        mApp.DeInitEngine();
        game.OnQuit();
        game.OneTimeDeInit();
        game.ClearStartLevel();
        Vision::SetApplication(nullptr);
        Vision::SetTimer(nullptr);
        cGameState::SetCurrentLevel(nullptr);
        cLevelTable::Clear();
        cMenuState::SetMainMenuSceneLoaded(false);
        VInputDeviceManagerPC::Get().Reset();
    }

    // One rendered frame of FRAME_SECONDS: the steps it covers, then the frame's tick,
    // its end (the state's Update) and its rendering.
    void RunFrame()
    {
        MyGameManager& game = MyGameManager::GlobalManager();
        mClock.Update();
        VInputDeviceManagerPC::Get().BeginFrame();
        game.mFrameTime = mClock.GetTimeDifference();
        Vision::Callbacks().OnFrameBegin.TriggerCallbacks();
        mStepAccumulator += mClock.GetTimeDifference();
        while (mStepAccumulator >= STEP_SECONDS - 1e-6f)
        {
            mStepAccumulator -= STEP_SECONDS;
            Vision::Game().FreeRemovedEntities();
            game.PreThink();
            game.PostThink();
            cGameState::UpdateGameStateChanges();
        }
        game.RenderFrameTick(0.0f);
        Vision::Callbacks().OnFrameEnd.TriggerCallbacks();
        game.RenderScene();
    }

    // Frames until the predicate holds; false when it does not within the limit.
    template <class tPredicate>
    bool RunFramesUntil(tPredicate done, int maxFrames = 200)
    {
        for (int frame = 0; frame < maxFrames; ++frame)
        {
            if (done())
                return true;
            RunFrame();
        }
        return done();
    }

    // A key pressed for one frame and let go, as a player taps it.
    void TapKey(int key)
    {
        ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(key, true));
        RunFrame();
        ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(key, false));
    }

    // The title screen's splashes run by; the prompt waits.
    void RunThroughTheSplashes()
    {
        ASSERT_TRUE(RunFramesUntil([] {
            const cTitleScreenState* title = cTitleScreenState::Instance();
            return title && title->AreSplashesDone();
        }));
    }

    // This peer hosts a session of its own, as the menus make it when a level starts.
    static void BecomeHost()
    {
        cNetworkManager* network = cNetworkManager::Instance();
        ASSERT_NE(network, nullptr);
        network->GetPlayerManager()->SetHostPlayer(true);
    }

    // The sample level's row of the game's level table.
    static int OutpostRow() { return cLevelTable::FindLevel("outpost"); }

    // As the menus start a level: this peer hosts and the sample level starts loading.
    void StartFirstLevelAsHost()
    {
        BecomeHost();
        StartLevelLoading(OutpostRow());
        RunFrame();
        ASSERT_EQ(cGameState::GetCurrentGameState(), cGameState::LEVEL_LOADING);
    }

    // The loaded level waits for the player: a key takes it into play.
    void EnterPlay()
    {
        for (int frame = 0; frame < 6; ++frame)
            RunFrame();
        TapKey(CT_KB_SPACE);
        RunFrame();
        ASSERT_EQ(cGameState::GetCurrentGameState(), cGameState::PLAY);
    }

    VScriptedTimer mClock;
    VisionApp_cl mApp;
    cTempDataDirectory mScratch;   // first in the search order, so no test writes into the repository
    cWarningCounter mWarnings;
    float mStepAccumulator = 0.0f;
};
