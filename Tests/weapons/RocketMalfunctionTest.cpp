/*
 * Drives the malfunction block by hand, without a helicopter or weapon: each Step is told whether
 * the helicopter is flown, the share of hit points left, whether a projectile secondary weapon is
 * carried, and a chance multiplier. The block compares hit points between its checks, so a
 * scenario first steps at full health and then lowers the share. The chance is measured over many
 * fresh blocks, while duration, restart and ending are followed on a single one.
 */
#include "player/cRocketMalfunction.h"

#include <gtest/gtest.h>

namespace
{
// A fresh malfunction block: one quiet check, a hit that takes `lost` of the hit points, then
// steps up to and including the next check. Answers whether a malfunction started.
bool HitThenCheck(float lost, float probability, float chanceMul)
{
    cRocketMalfunction malfunction;
    malfunction.mProbability = probability;
    EXPECT_FALSE(malfunction.Step(true, 1.0f, true, chanceMul)) << "the first check sees no damage";
    bool started = malfunction.Step(true, 1.0f - lost, true, chanceMul);
    // The check does not fall on every step. With the step above, the hit has eleven steps in
    // which to be noticed, and the bound ends the loop when chance decides against a start.
    for (int step = 0; step < 10 && !started && !malfunction.IsActive(); ++step)
        started = malfunction.Step(true, 1.0f - lost, true, chanceMul);
    return started;
}
}

TEST(RocketMalfunction, StartsByChanceOnlyWhenMoreThanTheShareIsLost)
{
    struct cCase
    {
        float lost;
        int minStarts;
        int maxStarts;
    };
    // Probability 0.25 with the class multiplier 2: a chance of one half.
    for (const cCase& c : {cCase{0.3f, 140, 260}, cCase{0.2f, 0, 0}, cCase{0.1f, 0, 0}})
    {
        int starts = 0;
        for (int trial = 0; trial < 400; ++trial)
            starts += HitThenCheck(c.lost, 0.25f, 2.0f) ? 1 : 0;
        // At one half, 400 trials give 200 starts on average with a standard deviation of 10, so
        // 140 and 260 lie six deviations out and chance alone practically never fails the test. A
        // loss of 0.2 must give none at all.
        EXPECT_GE(starts, c.minStarts) << c.lost;
        EXPECT_LE(starts, c.maxStarts) << c.lost;
    }
    int withoutPod = 0;
    for (int trial = 0; trial < 50; ++trial)
    {
        cRocketMalfunction malfunction;
        (void)malfunction.Step(true, 1.0f, false, 2.0f);
        // Half the hit points are lost at a chance of one half, so fifty blocks without a single
        // start can only come from the missing weapon.
        for (int step = 0; step < 11; ++step)
            withoutPod += malfunction.Step(true, 0.5f, false, 2.0f) ? 1 : 0;
    }
    EXPECT_EQ(withoutPod, 0) << "only a projectile secondary weapon can fail";
}

TEST(RocketMalfunction, ASecondTriggerRestartsSilentlyAndLeavingTheHelicopterEndsIt)
{
    cRocketMalfunction malfunction;
    // A certain chance leaves only the step of the check open.
    malfunction.mProbability = 1.0f;
    (void)malfunction.Step(true, 1.0f, true, 1.0f);
    bool started = false;
    for (int step = 0; step < 10 && !started; ++step)
        started = malfunction.Step(true, 0.7f, true, 1.0f);
    ASSERT_TRUE(started);
    EXPECT_TRUE(malfunction.IsWarningShown());
    EXPECT_EQ(malfunction.GetSoundCount(), 1);
    // Twenty steps of 0.05 s take one second off the five. The time left is then near 4, so a
    // value above 4.9 further down can only come from a restart.
    for (int step = 0; step < 20; ++step)
        (void)malfunction.Step(true, 0.7f, true, 1.0f);
    EXPECT_LT(malfunction.GetTimeLeft(), 4.5f);
    bool restarted = false;
    for (int step = 0; step < 10 && !restarted; ++step)
    {
        EXPECT_FALSE(malfunction.Step(true, 0.35f, true, 1.0f)) << "a restart is no new start";
        restarted = malfunction.GetTimeLeft() > 4.9f;
    }
    EXPECT_TRUE(restarted) << "the time left starts over";
    EXPECT_EQ(malfunction.GetSoundCount(), 1) << "without a second sound";

    int steps = 0;
    // The limit of 200 ends the loop even if the malfunction never does; five seconds are 100
    // steps.
    while (malfunction.IsActive() && steps < 200)
    {
        (void)malfunction.Step(true, 0.35f, true, 1.0f);
        ++steps;
    }
    EXPECT_NEAR(steps, 100, 2) << "five seconds";
    EXPECT_FALSE(malfunction.IsWarningShown());

    // The first malfunction has run out by now, so a further drop, down to zero hit points, is
    // used to bring on another one before the helicopter is left.
    malfunction.mMinTime = 5.0f;
    (void)malfunction.Step(true, 0.0f, true, 1.0f);
    for (int step = 0; step < 10 && !malfunction.IsActive(); ++step)
        (void)malfunction.Step(true, 0.0f, true, 1.0f);
    (void)malfunction.Step(true, 1.0f, true, 1.0f);
    malfunction.mProbability = 1.0f;
    (void)malfunction.Step(false, 1.0f, true, 1.0f);
    EXPECT_FALSE(malfunction.IsActive()) << "leaving the helicopter ends it at once";
    EXPECT_FALSE(malfunction.IsWarningShown());
}
