#include "ai/heli/cHeliContactLift.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float DT = 0.05f;
constexpr float NO_FLOOR = -100000.0f;
constexpr float NO_REST = iHeliRestUnder::NO_REST;
// A key's climb or sink in a step: 140 a second.
constexpr float KEY_STEP = 7.0f;

// What stands under the body: a top it rests on, or nothing.
class cUnder final : public iHeliRestUnder
{
public:
    float LowestHeight(float height, float) override
    {
        ++mAsked;
        mAskedFrom = height;
        return mTop;
    }

    float mTop = NO_REST;
    int mAsked = 0;
    float mAskedFrom = 0.0f;
};

// A body the physics moves between steps as a contact would, flown by the lift's steps.
class HeliContactLift : public ::testing::Test
{
protected:
    // The physics pushes the body by `push`, then a step flies it by `flight` and `bounce`.
    cHeliContactLift::cMove Step(float flight, float push = 0.0f, float bounce = 0.0f, float floor = NO_FLOOR)
    {
        const cHeliContactLift::cMove move = mLift.Step(mHeight + push, flight, bounce, floor, DT, mUnder);
        mHeight = move.mHeight;
        mLift.Placed(mHeight);
        return move;
    }

    cHeliContactLift mLift;
    cUnder mUnder;
    float mHeight = 400.0f;
};
}

// A contact pushes the body up 30, or down 30, in a step. Hovering, sinking or climbing, the step
// starts where the last one placed it: the body stands where the keys alone put it.
TEST_F(HeliContactLift, WhatAContactPushesIsDroppedWhateverKeyIsHeld)
{
    const struct
    {
        const char* what;
        float keyStep;
    } cases[] = {{"no key", 0.0f}, {"sink held", -KEY_STEP}, {"climb held", KEY_STEP}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mLift.Forget();
        mHeight = 400.0f;
        (void)Step(c.keyStep);
        float keys = 400.0f + c.keyStep;
        for (const float push : {30.0f, 30.0f, -30.0f, 0.0f})
        {
            const cHeliContactLift::cMove move = Step(c.keyStep, push);
            keys += c.keyStep;
            EXPECT_NEAR(move.mStart, keys - c.keyStep, 1e-3f);
            EXPECT_NEAR(mHeight, keys, 1e-3f) << "pushed by " << push;
        }
        EXPECT_EQ(mLift.GetLift(), 0.0f);
    }
}

// A bounce's climb goes back at 40 a second, key or no key, never under where the keys put the
// body; one that presses the body down stays.
TEST_F(HeliContactLift, ABounceGoesBackDownWhateverKeyIsHeld)
{
    for (const float keyStep : {0.0f, -KEY_STEP, KEY_STEP})
    {
        SCOPED_TRACE(keyStep);
        mLift.Forget();
        mHeight = 400.0f;
        (void)Step(keyStep);
        float keys = 400.0f + keyStep;
        for (int step = 0; step < 3; ++step)
        {
            (void)Step(keyStep, 0.0f, 10.0f);
            keys += keyStep;
        }
        EXPECT_NEAR(mHeight, keys + 24.0f, 1e-3f) << "2 of each 10 go back in the step";
        for (int step = 0; step < 12; ++step)
        {
            const cHeliContactLift::cMove move = Step(keyStep);
            keys += keyStep;
            EXPECT_NEAR(move.mReturned, 2.0f, 1e-3f);
            ASSERT_GE(mHeight, keys - 1e-3f);
        }
        EXPECT_NEAR(mHeight, keys, 1e-3f);
        (void)Step(keyStep);
        EXPECT_NEAR(mHeight, keys + keyStep, 1e-3f) << "nothing more goes back";
    }
    (void)Step(0.0f, 0.0f, -10.0f);
    const float pressed = mHeight;
    (void)Step(0.0f);
    EXPECT_NEAR(mHeight, pressed, 1e-3f);
    EXPECT_EQ(mLift.GetLift(), 0.0f);
}

// A bounce lifts the hovering body onto a car's roof that rolls under it: it stays on the roof
// while the car is under it, sunk or not, and goes back down to its height once the car has gone.
TEST_F(HeliContactLift, TheWayBackStopsOnWhatIsUnderUntilItLetsGo)
{
    (void)Step(0.0f);
    (void)Step(0.0f, 0.0f, 30.0f);
    mUnder.mTop = 428.0f;
    for (int step = 0; step < 20; ++step)
    {
        const cHeliContactLift::cMove move = Step(step < 10 ? 0.0f : -KEY_STEP);
        ASSERT_NEAR(mHeight, 428.0f, 1e-3f) << "step " << step;
        EXPECT_TRUE(move.mStopped);
        EXPECT_EQ(move.mReturned, 0.0f);
    }
    EXPECT_NEAR(mLift.GetLift(), 28.0f, 1e-3f);
    mUnder.mTop = NO_REST;
    for (int step = 0; step < 14; ++step)
        EXPECT_NEAR(Step(0.0f).mReturned, 2.0f, 1e-3f);
    EXPECT_NEAR(mHeight, 400.0f, 1e-3f);
}

// The rest only stops the sink, asked where the last step placed the body (not where a push put
// it): the body stops on it; already under it (in from the side), it holds its height; it never
// lifts the body. No sink, no question.
TEST_F(HeliContactLift, TheSinkStopsOnTheRestAndNeverRisesOverIt)
{
    mUnder.mTop = 380.0f;
    for (int step = 0; step < 5; ++step)
        (void)Step(-KEY_STEP);
    EXPECT_NEAR(mHeight, 380.0f, 1e-3f);
    mUnder.mTop = 390.0f;
    const cHeliContactLift::cMove held = Step(-KEY_STEP, 20.0f);
    EXPECT_NEAR(mUnder.mAskedFrom, 380.0f, 1e-3f);
    EXPECT_NEAR(held.mHeight, 380.0f, 1e-3f);
    EXPECT_TRUE(held.mStopped);
    const int asked = mUnder.mAsked;
    (void)Step(0.0f);
    (void)Step(KEY_STEP);
    EXPECT_EQ(mUnder.mAsked, asked);
    EXPECT_NEAR(mHeight, 387.0f, 1e-3f);
}

TEST_F(HeliContactLift, TheWayBackNeverGoesUnderTheFloor)
{
    (void)Step(0.0f, 0.0f, 0.0f, 395.0f);
    (void)Step(0.0f, 0.0f, 20.0f, 395.0f);
    for (int step = 0; step < 20; ++step)
        (void)Step(0.0f, 0.0f, 0.0f, 415.0f);
    EXPECT_NEAR(mHeight, 415.0f, 1e-3f);
}

// A jump no contact makes (a teleport) and numbers that are none start afresh: nothing goes back.
TEST_F(HeliContactLift, AJumpOrABrokenHeightStartsAfresh)
{
    (void)Step(0.0f);
    (void)Step(0.0f, 0.0f, 30.0f);
    (void)Step(0.0f, 600.0f);
    EXPECT_EQ(mLift.GetLift(), 0.0f);
    const float placed = mHeight;
    EXPECT_NEAR(placed, 1028.0f, 1e-3f);
    (void)Step(0.0f);
    EXPECT_NEAR(mHeight, placed, 1e-3f);

    (void)Step(0.0f, 0.0f, 30.0f);
    const cHeliContactLift::cMove broken = mLift.Step(std::nanf(""), 0.0f, 0.0f, NO_FLOOR, DT, mUnder);
    EXPECT_EQ(broken.mReturned, 0.0f);
    EXPECT_EQ(mLift.GetLift(), 0.0f);
    mLift.Placed(mHeight);
    (void)Step(0.0f);
    EXPECT_NEAR(mHeight, placed + 28.0f, 1e-3f) << "the 28 left of the bounce are forgotten";
}
