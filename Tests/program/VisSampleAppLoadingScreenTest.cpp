/*
 * Feeds scene-load statuses to the app under a scripted clock and checks what the loading screen
 * does with them. The effects are read from the recorder's log of plug-in and video calls, from
 * caught system messages and from the app's nesting count. Rendering stays suspended from the
 * outermost begin to its end, except while a redraw is under way. The clock, recorder, video state
 * and error callbacks are global, so set-up and tear-down must mirror each other. The last test
 * leaves loading aside and runs whole frames to follow a key press.
 */
#include "VisSampleApp.h"

#include "program/cFakeGamePlugin.h"

#include "Vision/IVTimer.h"
#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"
#include "Vision/VRecorder.h"
#include "Vision/VSceneLoader.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisVideo_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The program's frame with the fake plug-in and a scripted clock; statuses are fed as the
// engine's scene loader reports them, and the engine's messages are caught.
class LoadingScreenFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPlugin.Install();
        // The clock is installed before the app is created, so the app runs on scripted time from
        // the start.
        Vision::SetTimer(&mClock);
        VisVideo_cl::Reset();
        mApp = new VisSampleApp();
        // Set by hand in place of the app's own start-up, which these tests do not run.
        mApp->mInitialised = true;
        ASSERT_TRUE(VisError_cl::Get().AddCallback(&CatchMessage, this));
        // Comes last, because some tests compare the log from its first entry and set-up may have
        // recorded something.
        VRecorder::Clear();
    }

    void TearDown() override
    {
        // The callback was registered with this fixture as its user pointer, so it must go before
        // the fixture does.
        VisError_cl::Get().RemoveCallback(&CatchMessage, this);
        mApp = nullptr;
        // The clock is a member of the fixture; the engine must not keep a pointer to it after the
        // test.
        Vision::SetTimer(nullptr);
        VisVideo_cl::Reset();
        Vision::SetConsoleOpen(false);
        VInputDeviceManagerPC::Get().Reset();
        cFakeGamePlugin::Uninstall();
    }

    static int CatchMessage(int kind, const char* text, void* user)
    {
        // The callback is static, so the fixture comes back through the user pointer. Messages of
        // other kinds are ignored, and the text is copied into a string.
        if (kind == VIS_ERROR_SYSTEMMESSAGE)
            static_cast<LoadingScreenFixture*>(user)->mMessages.emplace_back(text);
        return 0;
    }

    // Reports a status at the given tick count.
    void Status(int status, double atSeconds, float progress = 0.5f)
    {
        // The clock takes a step and not a time, so the difference is passed: going from 10.6 to
        // 10.7 advances it by 0.1. Times within a test therefore have to run forwards.
        mClock.AdvanceTickCount(atSeconds - mClock.GetTickCount());
        mApp->OnLoadSceneStatus(status, progress, "data\\level\\outpost.vscene");
    }

    static int CountLog(const char* entry)
    {
        int count = 0;
        // Entries are compared whole, so a longer entry that merely contains the text is not
        // counted.
        for (int i = 0; i < VRecorder::GetCount(); ++i)
            count += std::string(VRecorder::GetEntry(i)) == entry;
        return count;
    }

    // Each redraw presents the screen once, so counting this entry counts redraws.
    static int Redraws() { return CountLog("Video UpdateScreen"); }

    static std::vector<std::string> Log()
    {
        std::vector<std::string> log;
        for (int i = 0; i < VRecorder::GetCount(); ++i)
            log.emplace_back(VRecorder::GetEntry(i));
        return log;
    }

    cFakeGamePlugin mPlugin;
    VScriptedTimer mClock;
    VSmartPtr<VisSampleApp> mApp;
    std::vector<std::string> mMessages;
};
}

TEST_F(LoadingScreenFixture, BeginSuspendsRenderingAndRedrawsInTheFixedOrder)
{
    Status(VSceneLoader::STATUS_BEGIN, 3.0, 0.0f);
    // The first suspension belongs to the begin itself. The redraw then resumes rendering, draws,
    // presents and suspends again, which is why two suspensions frame one resumption.
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "plugin UpdateLoadingBar 0.00",
                         "Video SuspendRendering",
                         "Video ResumeRendering",
                         "RenderScreenMasks",
                         "plugin TitleScreenLoadSceneStatus",
                         "plugin LevelLoadingLoadSceneStatus",
                         "Video UpdateScreen",
                         "Video SuspendRendering",
                     }));
    EXPECT_EQ(VisRenderContext_cl::GetCurrentContext(), VisRenderContext_cl::GetMainRenderContext());
    EXPECT_TRUE(VisVideo_cl::IsRenderingSuspended()) << "held between redraws";
    EXPECT_EQ(mApp->GetLoadNestingCount(), 1);
}

TEST_F(LoadingScreenFixture, ProgressRedrawsAtMostFiveTimesASecond)
{
    Status(VSceneLoader::STATUS_BEGIN, 10.0);
    VRecorder::Clear();
    // Reports 0.1 s apart: every second one redraws.
    for (int i = 1; i <= 6; ++i)
        Status(VSceneLoader::STATUS_PROGRESS, 10.0 + 0.1 * i);
    // The begin redrew at 10.0, so the reports at 10.2, 10.4 and 10.6 are due, while those at
    // 10.1, 10.3 and 10.5 come only 0.1 s after a redraw.
    EXPECT_EQ(Redraws(), 3);
    EXPECT_EQ(CountLog("plugin UpdateLoadingBar 0.50"), 6) << "the bar follows every report";

    VRecorder::Clear();
    Status(VSceneLoader::STATUS_PROGRESS, 10.7);
    Status(VSceneLoader::STATUS_PROGRESS, 10.75);
    EXPECT_EQ(Redraws(), 0) << "0.1 and 0.15 s after the last redraw";
    // Only 0.16 s after the redraw at 10.6, yet it draws. The report at 10.8 would be due counting
    // from 10.6 but comes 0.04 s after this one, so the total stays at 1.
    Status(2048, 10.76);
    Status(VSceneLoader::STATUS_PROGRESS, 10.8);
    EXPECT_EQ(Redraws(), 1) << "another status always redraws and restarts the interval";
}

TEST_F(LoadingScreenFixture, EngineStatusesOnlyMoveTheBar)
{
    Status(VSceneLoader::STATUS_BEGIN, 1.0);
    VRecorder::Clear();
    // The reports come 4 s after the begin, so the redraw interval cannot be what holds them back.
    for (int status : {8, 16, 32})
    {
        SCOPED_TRACE(status);
        Status(status, 5.0);
    }
    EXPECT_EQ(Redraws(), 0);
    EXPECT_EQ(CountLog("plugin UpdateLoadingBar 0.50"), 3);
}

TEST_F(LoadingScreenFixture, OnlyTheOutermostLoadIsTimed)
{
    Status(VSceneLoader::STATUS_BEGIN, 2.0);
    Status(VSceneLoader::STATUS_BEGIN, 3.5);   // a scene loading inside the load
    EXPECT_EQ(mApp->GetLoadNestingCount(), 2);
    Status(VSceneLoader::STATUS_END, 4.0);
    EXPECT_TRUE(mMessages.empty()) << "the inner end reports nothing";
    EXPECT_TRUE(VisVideo_cl::IsRenderingSuspended()) << "the outer load still runs";
    Status(VSceneLoader::STATUS_END, 6.25);
    // 6.25 - 2.0 = 4.25: the time runs from the outer begin. Had the inner begin at 3.5 restarted
    // it, the message would say 2.75.
    EXPECT_EQ(mMessages, std::vector<std::string>{"Time for loading the map : 4.25s"});
    EXPECT_FALSE(VisVideo_cl::IsRenderingSuspended()) << "rendering is back after the last redraw";
    EXPECT_EQ(mApp->GetLoadNestingCount(), 0);
}

TEST_F(LoadingScreenFixture, AnEndWithoutABeginLeavesTheNextLoadIntact)
{
    Status(VSceneLoader::STATUS_END, 1.0);
    // The count must not drop to -1, or the next begin would raise it only to 0 and would not be
    // taken for an outermost load.
    EXPECT_EQ(mApp->GetLoadNestingCount(), 0);
    EXPECT_TRUE(mMessages.empty());
    Status(VSceneLoader::STATUS_BEGIN, 2.0);
    Status(VSceneLoader::STATUS_END, 3.5);
    EXPECT_EQ(mMessages, std::vector<std::string>{"Time for loading the map : 1.50s"});
}

TEST_F(LoadingScreenFixture, AnAbortedLoadDrawsNothingMoreButReleasesRendering)
{
    Status(VSceneLoader::STATUS_BEGIN, 1.0);
    mApp->GetSceneLoader().Abort();
    VRecorder::Clear();
    // A full second after the begin, so without the abort this report would redraw.
    Status(VSceneLoader::STATUS_PROGRESS, 2.0);
    // The end still has to be handled after an abort: it lowers the nesting count and resumes
    // rendering, though it reports no time.
    Status(VSceneLoader::STATUS_END, 3.0);
    EXPECT_EQ(Redraws(), 0);
    EXPECT_EQ(CountLog("plugin UpdateLoadingBar 0.50"), 0) << "not even the bar";
    EXPECT_TRUE(mMessages.empty());
    EXPECT_FALSE(VisVideo_cl::IsRenderingSuspended()) << "the game is not left without rendering";
    EXPECT_EQ(mApp->GetLoadNestingCount(), 0) << "the next load is an outer one again";
}

TEST_F(LoadingScreenFixture, F8TakesAScreenshotUnlessTheConsoleIsOpen)
{
    mApp->CreateDebugInputMap();
    VInputMap* map = mApp->GetDebugInputMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetTriggerCount(), 79);
    EXPECT_EQ(map->GetAlternativeCount(), 20);
    EXPECT_TRUE(map->IsMapped(8));
    VKeyboardPC& keyboard = VInputDeviceManagerPC::Get().GetKeyboard();
    const char* const shot = "SaveScreenShot (numbered) 0 1";

    Vision::SetConsoleOpen(true);
    ASSERT_TRUE(keyboard.SetKeyDown(CT_KB_F8, true));
    mApp->mInitialised = true;
    mApp->SetFrameLimit(0);
    (void)mApp->Run();
    EXPECT_EQ(CountLog(shot), 0) << "the key was typed into the console";
    // Released while the console is still open, so that the next key-down is a new press and not
    // one carried over.
    ASSERT_TRUE(keyboard.SetKeyDown(CT_KB_F8, false));

    Vision::SetConsoleOpen(false);
    ASSERT_TRUE(keyboard.SetKeyDown(CT_KB_F8, true));
    (void)mApp->Run();
    (void)mApp->Run();
    // Two frames ran with the key held, and only the first took a shot.
    EXPECT_EQ(CountLog(shot), 1) << "one shot per press, however long it is held";
    ASSERT_TRUE(keyboard.SetKeyDown(CT_KB_F8, false));
    // Release and press both fall between two frames, and still count as a second press.
    ASSERT_TRUE(keyboard.SetKeyDown(CT_KB_F8, true));
    (void)mApp->Run();
    EXPECT_EQ(CountLog(shot), 2);
    // The test created the map itself, and the fixture's tear-down does not destroy it.
    mApp->DestroyDebugInputMap();
}
