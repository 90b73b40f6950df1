/*
 * Checks how a state change blends over time and how an animation control runs to its end. The
 * transition table holds blend times by pair of state names plus one default, and the state
 * machine gets it by pointer, so the table is built first and outlives the machine. Time is fed in
 * fixed steps of 0.05, so results are counted in updates and need no clock.
 */
#include "Vision/VTransitionStateMachine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(VTransitionStateMachine, AChangeBlendsForTheTablesTimeAndTheFirstStateShowsAtOnce)
{
    VTransitionTable table;
    ASSERT_TRUE(table.SetDefaultBlendTime(0.2f));
    ASSERT_TRUE(table.SetBlendTime("Idle", "Run", 0.5f));
    EXPECT_FALSE(table.SetBlendTime("Idle", "Run", -1.0f));
    EXPECT_FALSE(table.SetDefaultBlendTime(std::numeric_limits<float>::quiet_NaN()));
    VTransitionStateMachine machine(&table);
    EXPECT_EQ(machine.GetActiveControl(), nullptr);
    ASSERT_TRUE(machine.SetState("Idle"));
    EXPECT_FALSE(machine.IsBlending()) << "nothing to blend from";
    EXPECT_FALSE(machine.SetState("Idle")) << "the same state again";
    EXPECT_FALSE(machine.SetState(""));
    struct cCase
    {
        const char* to;
        float blend;
    };
    // The order matters: the machine stands in Idle, so Run takes the pair's own 0.5, then Run to
    // Walk has no entry and falls back to the default 0.2. At 0.05 a step that makes 10 and 4
    // updates.
    for (const cCase c : {cCase{"Run", 0.5f}, cCase{"Walk", 0.2f}})
    {
        ASSERT_TRUE(machine.SetState(c.to));
        EXPECT_STREQ(machine.GetStateName(), c.to);
        int steps = 0;
        while (machine.IsBlending() && steps < 100)
        {
            EXPECT_GE(machine.GetBlendWeight(), 0.0f);
            machine.Update(0.05f);
            ++steps;
        }
        // Rounded, since a float quotient can land just below the whole number and a plain cast
        // would then lose a step.
        EXPECT_EQ(steps, static_cast<int>(std::lround(c.blend / 0.05f))) << c.to;
        EXPECT_FLOAT_EQ(machine.GetBlendWeight(), 1.0f);
    }
    // Idle, Run and Walk count; the repeated Idle and the empty name were refused and add nothing.
    EXPECT_EQ(machine.GetStateChangeCount(), 3u);
}

TEST(VTransitionStateMachine, ControlsReachTheirEndForwardBackwardAndLooped)
{
    struct cCase
    {
        bool looped;
        float speed;
        int stepsToEnd;
    };
    // A length of 1 takes 20 steps of 0.05, or 10 at double speed. Backward play also takes 20, so
    // a control given a negative speed must have its whole length ahead of it.
    for (const cCase c : {cCase{false, 1.0f, 20}, cCase{false, 2.0f, 10}, cCase{false, -1.0f, 20}, cCase{true, 1.0f, 20}})
    {
        VisAnimControl_cl control(1.0f, c.looped);
        control.SetSpeed(c.speed);
        int steps = 0;
        while (!control.IsEndReached() && steps < 100)
        {
            control.Advance(0.05f);
            ++steps;
        }
        EXPECT_EQ(steps, c.stepsToEnd) << c.speed << (c.looped ? " looped" : "");
        EXPECT_GE(control.GetTime(), 0.0f);
        EXPECT_LE(control.GetTime(), 1.0f);
    }
    VisAnimControl_cl paused(1.0f, false);
    paused.SetPaused(true);
    paused.Advance(5.0f);
    EXPECT_FALSE(paused.IsEndReached());
    // An infinite speed is refused and the speed of 1 stays.
    paused.SetSpeed(std::numeric_limits<float>::infinity());
    EXPECT_EQ(paused.GetSpeed(), 1.0f);
}

// Names may hold any printable character, so no two pairs may share a blend time.
TEST(VTransitionStateMachine, PairsWhoseJoinedNamesMatchKeepTheirOwnBlendTimes)
{
    VTransitionTable table;
    ASSERT_TRUE(table.SetBlendTime("a>b", "c", 0.5f));
    ASSERT_TRUE(table.SetBlendTime("a", "b>c", 0.7f));
    EXPECT_FLOAT_EQ(table.GetBlendTime("a>b", "c"), 0.5f);
    EXPECT_FLOAT_EQ(table.GetBlendTime("a", "b>c"), 0.7f);
}
