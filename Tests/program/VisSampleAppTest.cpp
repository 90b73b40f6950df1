/*
 * Checks how VisSampleApp::Run turns a frame's length into fixed game steps, and which plug-in and
 * engine calls it makes on the way. The fixture puts a scripted timer and a fake plug-in around
 * the application. A test sets the fake's fields, runs frames of a chosen length, then compares
 * the number of steps and the entries in VRecorder's call log. The timer, the editor state, the
 * plug-in imports and the log are shared by the process, so SetUp installs them and TearDown puts
 * them back for the next test.
 */
#include "VisSampleApp.h"

#include "program/cFakeGamePlugin.h"

#include "Vision/IVTimer.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputScript.h"
#include "Vision/VRecorder.h"
#include "Vision/VSmartPtr.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// One application frame driven by a scripted clock, with the fake plug-in.
class TickFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the application is built, so that the fake can answer from the start and
        // the call log begins empty.
        mPlugin.Install();
        Vision::SetTimer(&mClock);
        mApp = new VisSampleApp();
        // Set by hand in place of a real start; while it is false, Run returns false and logs
        // nothing.
        mApp->mInitialised = true;
        Vision::SetEditorState(false, 0);
    }

    void TearDown() override
    {
        // Released while the fake and the timer are still installed. Left to the fixture's
        // destructor, the application would go only after both had been taken away.
        mApp = nullptr;
        // The global timer must not keep pointing at mClock, which dies with the fixture.
        Vision::SetTimer(nullptr);
        Vision::SetEditorState(false, 0);
        cFakeGamePlugin::Uninstall();
    }

    // Runs frames of the given length; returns the steps they ran.
    int RunFrames(int frames, double frameTime)
    {
        mClock.SetNextFrameTime(frameTime);
        // The counter runs on from call to call, so only a difference gives the steps of these
        // frames.
        const uint64_t before = mApp->GetFixedStepsRun();
        for (int i = 0; i < frames; ++i)
            EXPECT_TRUE(mApp->Run());
        return static_cast<int>(mApp->GetFixedStepsRun() - before);
    }

    // Counts the entries that begin with the text: rfind from position 0 can match only at the
    // start. "RunPhysics" therefore finds "RunPhysics 0.0500", while "plugin PreThink" does not
    // count "RunPreThink 0.0500".
    static int CountLog(const char* entry)
    {
        int count = 0;
        for (int i = 0; i < VRecorder::GetCount(); ++i)
            count += std::string(VRecorder::GetEntry(i)).rfind(entry, 0) == 0;
        return count;
    }

    // Copies the entries into strings, so that comparisons and std::find go by content and not by
    // address.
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
};
}

// With a step of 0.05 s, 600 frames of 1/60 s make 10 s, or 200 steps. A 0.2 s frame is cut to
// 0.05 s before the speeds scale it, so game speed 2 turns it into 0.1 s and two steps; scaling
// first would leave just one.
TEST_F(TickFixture, StepsFollowFrameTimeAndTimeScales)
{
    struct Case
    {
        const char* name;
        double frameTime;
        float gameSpeed;
        float clockSpeed;
        int frames;
        int expectedSteps;
        // The one row with slack adds up 600 rounded fractions, so its last step may fall on
        // either side of the final frame.
        int tolerance;
    };
    const Case cases[] = {
        {"60 fps: a step every third frame", 1.0 / 60.0, 1.0f, 1.0f, 600, 200, 1},
        {"5 fps: clamped to one step a frame", 0.2, 1.0f, 1.0f, 10, 10, 0},
        {"game speed 2 at 20 fps: two steps a frame", 0.05, 2.0f, 1.0f, 10, 20, 0},
        {"game speed 0.5 at 20 fps: a step every other frame", 0.05, 0.5f, 1.0f, 10, 5, 0},
        {"network clock 2 doubles like game speed", 0.05, 1.0f, 2.0f, 10, 20, 0},
        {"game speed 2 at 5 fps: the clamp comes first", 0.2, 2.0f, 1.0f, 10, 20, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mPlugin.mGameSpeed = c.gameSpeed;
        mPlugin.mClockSpeed = c.clockSpeed;
        // Time left over from the previous row would shift the frame in which this row's first
        // step falls.
        mApp->mStepAccumulator = 0.0f;
        const int steps = RunFrames(c.frames, c.frameTime);
        EXPECT_NEAR(steps, c.expectedSteps, c.tolerance);
        // Less than one step may remain after a frame; a whole step left here would be one that
        // the frame failed to run.
        EXPECT_GE(mApp->mStepAccumulator, 0.0f);
        EXPECT_LT(mApp->mStepAccumulator, mPlugin.mFixTimeStep);
    }
}

// At 60 fps about a third and then two thirds of a step have gathered before the third frame runs
// it. Interpolation must rise over the frames without a step and may drop back only when one runs.
TEST_F(TickFixture, AtSixtyFpsInterpolationGrowsBetweenSteps)
{
    mClock.SetNextFrameTime(1.0 / 60.0);
    // A negative value means that there is no earlier frame to compare with.
    float previous = -1.0f;
    int stepsSeen = 0;
    for (int frame = 0; frame < 30; ++frame)
    {
        const uint64_t before = mApp->GetFixedStepsRun();
        ASSERT_TRUE(mApp->Run());
        const float interpolation = mApp->GetLastInterpolation();
        EXPECT_GE(interpolation, 0.0f);
        EXPECT_LE(interpolation, 1.0f);
        EXPECT_LE(mApp->GetFixedStepsRun() - before, 1u) << "no catch-up bursts at 60 fps";
        if (mApp->GetFixedStepsRun() == before && previous >= 0.0f)
        {
            EXPECT_GT(interpolation, previous) << "frame " << frame;
        }
        stepsSeen += static_cast<int>(mApp->GetFixedStepsRun() - before);
        previous = interpolation;
    }
    // Thirty frames of 1/60 s make 0.5 s, which is ten steps of 0.05 s.
    EXPECT_NEAR(stepsSeen, 10, 1);
    EXPECT_FLOAT_EQ(mPlugin.mLastFrameTime, static_cast<float>(1.0 / 60.0));
}

// A paused frame still returns true, stores its measured length and lets states switch, yet runs
// no step. The plug-in's system menu must have the same effect as the application's own pause
// flag.
TEST_F(TickFixture, PauseAndOverlayStopStepsAndFreezeTheClock)
{
    struct Case
    {
        const char* name;
        bool paused;
        bool overlay;
    };
    const Case cases[] = {{"menu pause", true, false}, {"platform overlay", false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RunFrames(4, 0.05);
        // The timer has already moved on for the frame in which the pause begins.
        const float timeAtPause = mClock.GetTime() + 0.05f;
        mApp->mPaused = c.paused;
        mPlugin.mSystemMenuActive = c.overlay;
        // The four frames before the pause logged PreThink as well, so the counts below need an
        // empty log.
        VRecorder::Clear();

        EXPECT_EQ(RunFrames(10, 0.05), 0);
        EXPECT_NEAR(mClock.GetTime(), timeAtPause, 1e-5f) << "the engine clock stands still";
        EXPECT_FLOAT_EQ(mClock.GetTimeDifference(), 0.0f);
        EXPECT_FLOAT_EQ(mApp->GetLastInterpolation(), 0.0f);
        EXPECT_EQ(CountLog("plugin PreThink"), 0);
        EXPECT_EQ(CountLog("plugin UpdatePlatformInPause"), 10);
        EXPECT_EQ(CountLog("plugin UpdateGameStateChanges"), 10) << "states still switch while paused";
        EXPECT_FLOAT_EQ(mPlugin.mLastFrameTime, 0.05f) << "the measured time is stored before pausing";

        mApp->mPaused = false;
        mPlugin.mSystemMenuActive = false;
        // Three frames give three steps and no more: the 0.5 s spent in the pause is not made up
        // afterwards.
        EXPECT_EQ(RunFrames(3, 0.05), 3);
        EXPECT_NEAR(mClock.GetTime(), timeAtPause + 0.15f, 1e-4f) << "time goes on from where it stood";
        EXPECT_EQ(CountLog("plugin UpdatePlatformInPause"), 10);
    }
}

// A script's second is a second of the game's clock: its key lands on the twentieth step
// whether frames come at 60 fps, at 5 fps, or after a load that held a frame for two seconds.
TEST_F(TickFixture, InputScriptTimesAreStepsOfTheGamesClock)
{
    struct Case
    {
        const char* name;
        double firstFrameTime;   // the frame a load held
        double frameTime;
        bool clampFrameTime;
    };
    const Case cases[] = {
        {"60 fps", 1.0 / 60.0, 1.0 / 60.0, true},
        {"5 fps: a step a frame", 0.2, 0.2, true},
        {"a two-second load, then 60 fps", 2.0, 1.0 / 60.0, true},
        {"network play: 5 fps catches up", 0.2, 0.2, false},
    };
    const char* text = "1.0 key CT_KB_ENTER down\n";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The device manager is shared, and a key still down from the previous row would end this
        // row's loop at once.
        VInputDeviceManagerPC::Get().Reset();
        auto script = std::make_unique<VInputScript>();
        VString error;
        ASSERT_TRUE(script->Parse(text, strlen(text), "test", error)) << error.AsChar();
        mApp->SetInputScript(std::move(script));
        mApp->mClampFrameTime = c.clampFrameTime;
        mApp->mStepAccumulator = 0.0f;
        VKeyboardPC& keyboard = VInputDeviceManagerPC::Get().GetKeyboard();
        int stepsBefore = 0;
        int frameSteps = RunFrames(1, c.firstFrameTime);
        // Runs one frame at a time until the key is down. stepsBefore trails by a frame, so the
        // steps of the frame that pressed the key are left out. The limit of 200 ends a run whose
        // key never comes; at 60 fps about 60 frames are needed.
        for (int frame = 1; !keyboard.IsKeyPressed(CT_KB_ENTER) && frame < 200; ++frame)
        {
            stepsBefore += frameSteps;
            frameSteps = RunFrames(1, c.frameTime);
        }
        ASSERT_TRUE(keyboard.IsKeyPressed(CT_KB_ENTER));
        // Twenty steps of 0.05 s make the script's second. Without the clamp a 0.2 s frame runs
        // four steps, so five frames give 20 and the key lands in the sixth.
        EXPECT_NEAR(stepsBefore, 20, 1) << "steps run before the frame the key lands in";
    }
    VInputDeviceManagerPC::Get().Reset();
}

// A frame too short for a step still enters the run's first state, so the first frame shows it;
// once a state is current, states switch only on steps.
TEST_F(TickFixture, TheFirstFrameEntersTheFirstStateWithoutAStep)
{
    EXPECT_EQ(RunFrames(1, 0.01), 0);
    EXPECT_EQ(CountLog("plugin UpdateGameStateChanges"), 1);
    const std::vector<std::string> log = Log();
    EXPECT_LT(std::find(log.begin(), log.end(), "plugin UpdateGameStateChanges"),
              std::find(log.begin(), log.end(), "plugin RenderFrameTick"))
        << "entered before the frame's drawing";

    // Any further frame of 0.01 s brings the total to 0.02 s, still short of a step, so with a
    // state now current no switch is due.
    mPlugin.mCurrentGameState = 2;
    VRecorder::Clear();
    EXPECT_EQ(RunFrames(1, 0.01), 0);
    EXPECT_EQ(CountLog("plugin UpdateGameStateChanges"), 0);
}

// State 5 leaves out RunPhysics while the steps and both think calls go on; state 9 shows the
// physics back in each of the four steps.
TEST_F(TickFixture, LevelLoadingStateSkipsOnlyThePhysicsStep)
{
    mPlugin.mCurrentGameState = 5;
    EXPECT_EQ(RunFrames(4, 0.05), 4);
    EXPECT_EQ(CountLog("RunPhysics"), 0);
    EXPECT_EQ(CountLog("plugin PreThink"), 4);
    EXPECT_EQ(CountLog("RunThink"), 4);

    mPlugin.mCurrentGameState = 9;
    VRecorder::Clear();
    EXPECT_EQ(RunFrames(4, 0.05), 4);
    EXPECT_EQ(CountLog("RunPhysics 0.0500"), 4);
}

TEST_F(TickFixture, EngineThinkRunsOnlyWhenTheGameAllowsIt)
{
    mPlugin.mRunGameUpdate = false;
    RunFrames(3, 0.05);
    EXPECT_EQ(CountLog("RunThink"), 0);
    EXPECT_EQ(CountLog("plugin PostThink"), 3);
}

// The hack is on for counts above 10. The largest 32-bit value tells an unsigned comparison from a
// signed one, which would read it as -1. The four frames add up to 0.04 s, less than one step, so
// no step runs while the counts are tried.
TEST_F(TickFixture, TerrainHackFollowsPlayStepCount)
{
    const struct
    {
        uint32_t count;
        bool hack;
    } cases[] = {{0, false}, {10, false}, {11, true}, {0xFFFFFFFFu, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        mApp->mPlayStepCount = c.count;
        RunFrames(1, 0.01);
        EXPECT_EQ(Vision::GetTerrainRenderHack(), c.hack);
    }
}

// Compares the whole log, so an extra call fails the test just as a missing or moved one does. The
// frame time and the speed queries are absent because the fake answers them without logging.
TEST_F(TickFixture, OneStepFrameRunsInTheFixedOrder)
{
    RunFrames(1, 0.05);
    const std::vector<std::string> expected = {
        "SceneManager::Update 0.0500",
        "ProcessMessageQueue",
        "RunPreThink 0.0500",
        "ProcessMessageQueue",
        "plugin UpdateNetworkConnection",
        "FetchPhysicsResults",
        "FreeRemovedEntities",
        "plugin PreThink",
        "RunThink 0.0500",
        "plugin PostThink",
        "RunUpdateLoop",
        "ResetUpdatedEntitiesList",
        "plugin UpdateGameStateChanges",
        "RunPhysics 0.0500",
        "plugin RenderFrameTick",
        "HandleAllLightSources 0.0500",
        "HandleAllNodeTransitions",
        "UpdateInternalStatusPreRender",
        "Profiling::Update",
        "plugin RenderScene",
        "RenderScene",
    };
    EXPECT_EQ(Log(), expected);
}

// The application counts its steps in the editor even when the game's part of them is left out.
// Editor state 2 brings the game's think calls back, but not the state switches.
TEST_F(TickFixture, EditorOutsidePlayModesRunsNoGameStep)
{
    Vision::SetEditorState(true, 1);
    EXPECT_EQ(RunFrames(3, 0.05), 3);
    EXPECT_EQ(CountLog("plugin PreThink"), 0);
    EXPECT_EQ(CountLog("plugin RenderFrameTick"), 0);
    EXPECT_EQ(CountLog("HandleAllLightSources"), 3);

    Vision::SetEditorState(true, 2);
    VRecorder::Clear();
    RunFrames(3, 0.05);
    EXPECT_EQ(CountLog("plugin PreThink"), 3);
    EXPECT_EQ(CountLog("plugin UpdateGameStateChanges"), 0) << "the editor switches states itself";
}

TEST_F(TickFixture, RunDoesNothingBeforeInitialisation)
{
    mApp->mInitialised = false;
    EXPECT_FALSE(mApp->Run());
    EXPECT_EQ(VRecorder::GetCount(), 0);
}
