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
