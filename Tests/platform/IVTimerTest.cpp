#include "Vision/IVTimer.h"

#include <gtest/gtest.h>

TEST(VScriptedTimer, AdvancesOnlyByScriptedFrames)
{
    VScriptedTimer timer(0.25);
    EXPECT_DOUBLE_EQ(timer.GetTickCount(), 0.0);
    timer.Update();
    timer.Update();
    EXPECT_FLOAT_EQ(timer.GetTimeDifference(), 0.25f);
    EXPECT_FLOAT_EQ(timer.GetTime(), 0.5f);
    EXPECT_DOUBLE_EQ(timer.GetTickCount(), 0.5);

    timer.SetNextFrameTime(0.1);
    timer.AdvanceTickCount(0.01);
    timer.Update();
    EXPECT_FLOAT_EQ(timer.GetTimeDifference(), 0.1f);
    EXPECT_NEAR(timer.GetTickCount(), 0.61, 1e-12) << "time inside a frame counts for the tick count only";
    EXPECT_FLOAT_EQ(timer.GetTime(), 0.6f);

    timer.SetTime(0.2f);
    timer.SetFrameTime(0.0f);
    EXPECT_FLOAT_EQ(timer.GetTime(), 0.2f);
    EXPECT_FLOAT_EQ(timer.GetTimeDifference(), 0.0f);
}

TEST(VDefaultTimer, NeverRunsBackwards)
{
    VDefaultTimer timer;
    double previous = timer.GetTickCount();
    for (int i = 0; i < 100; ++i)
    {
        timer.Update();
        EXPECT_GE(timer.GetTimeDifference(), 0.0f);
        EXPECT_GE(timer.GetTickCount(), previous);
        previous = timer.GetTickCount();
    }
}

// Headless the game's clock is the tick count itself: whatever is timed on it, such as the title's
// splashes, changes at the very frame it changed on the tick count.
TEST(VScriptedTimer, GameClockIsTheTickCountWhenNoFrameIsLimited)
{
    for (const double frameTime : {1.0 / 60.0, 0.016667, 0.05, 0.02})
    {
        SCOPED_TRACE(frameTime);
        VScriptedTimer timer(frameTime);
        timer.SetMostGameFrameTime(0.05f);
        for (int frame = 0; frame < 2000; ++frame)
        {
            timer.Update();
            ASSERT_EQ(timer.GetGameClock(), timer.GetTickCount()) << "frame " << frame;
            ASSERT_EQ(timer.GetGameFrameTime(), timer.GetTimeDifference());
        }
    }
}

// A frame longer than the game takes adds only the most a frame may add; the tick count still
// has all of it.
TEST(VScriptedTimer, AFrameOverTheLimitAddsTheLimitToTheGameClock)
{
    VScriptedTimer timer(1.0 / 60.0);
    timer.SetMostGameFrameTime(0.05f);
    timer.Update();
    timer.SetNextFrameTime(1.25);   // a load
    timer.Update();
    EXPECT_FLOAT_EQ(timer.GetTimeDifference(), 1.25f);
    EXPECT_FLOAT_EQ(timer.GetGameFrameTime(), 0.05f);
    EXPECT_NEAR(timer.GetGameClock(), 1.0 / 60.0 + 0.05, 1e-9);
    EXPECT_NEAR(timer.GetTickCount(), 1.0 / 60.0 + 1.25, 1e-9);

    timer.SetMostGameFrameTime(0.0);   // no limit: network play catches up
    timer.Update();
    EXPECT_FLOAT_EQ(timer.GetGameFrameTime(), 1.25f);
    EXPECT_NEAR(timer.GetGameClock(), 1.0 / 60.0 + 1.3, 1e-9);
}
