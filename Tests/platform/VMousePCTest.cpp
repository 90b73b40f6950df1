/*
 * Feeds motion, wheel turns and buttons into a mouse object and reads them back as control values.
 * Motion and wheel add up until BeginFrame clears them, while the cursor position carries on
 * across frames. Each test builds its own mouse, so no state passes between them.
 */
#include "Vision/VMousePC.h"

#include <gtest/gtest.h>

#include <limits>

TEST(VMousePC, CountsMotionAndWheelPerFrameAndKeepsTheCursor)
{
    VMousePC mouse;
    mouse.MoveBy(10.0f, 4.0f);
    mouse.MoveBy(5.0f, -20.0f);
    mouse.TurnWheel(1.0f);
    mouse.TurnWheel(1.5f);
    // X moves add up to 10 + 5 = 15 pixels and Y moves to 4 - 20 = -16. The directional controls
    // report a thousandth of that, as a positive amount on the side moved to, while the raw
    // control keeps the 15 pixels.
    EXPECT_FLOAT_EQ(mouse.GetControlValue(CT_MOUSE_DELTA_POS_X), 0.015f);
    EXPECT_EQ(mouse.GetControlValue(CT_MOUSE_DELTA_NEG_X), 0.0f);
    EXPECT_FLOAT_EQ(mouse.GetControlValue(CT_MOUSE_DELTA_NEG_Y), 0.016f);
    EXPECT_EQ(mouse.GetControlValue(CT_MOUSE_UNTRIGGERABLE_RAW_DELTA_X), 15.0f);
    EXPECT_EQ(mouse.GetControlValue(CT_MOUSE_WHEEL_UP), 2.5f);
    EXPECT_EQ(mouse.GetControlValue(CT_MOUSE_WHEEL), 2.5f);
    EXPECT_EQ(mouse.GetControlValue(CT_MOUSE_DATA_CHANGED), 1.0f);

    mouse.BeginFrame();
    EXPECT_EQ(mouse.GetControlValue(CT_MOUSE_DELTA_POS_X), 0.0f);
    EXPECT_EQ(mouse.GetWheelDelta(), 0.0f);
    EXPECT_EQ(mouse.GetControlValue(CT_MOUSE_DATA_CHANGED), 0.0f);
    EXPECT_EQ(mouse.GetCursorX(), 15.0f);
    EXPECT_EQ(mouse.GetControlValue(CT_MOUSE_Y), -16.0f);

    mouse.TurnWheel(-3.0f);
    EXPECT_EQ(mouse.GetControlValue(CT_MOUSE_WHEEL_DOWN), 3.0f);
    EXPECT_EQ(mouse.GetControlValue(CT_MOUSE_WHEEL_UP), 0.0f);
}

TEST(VMousePC, DropsNonFiniteMotionAndBoundsTheRest)
{
    VMousePC mouse;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    mouse.MoveBy(nan, 1.0f);
    // One non-finite axis discards the whole move: the valid X of 1 is not applied either, so the
    // cursor stays at 0.
    mouse.MoveBy(1.0f, inf);
    mouse.TurnWheel(nan);
    EXPECT_EQ(mouse.GetCursorX(), 0.0f);
    EXPECT_EQ(mouse.GetWheelDelta(), 0.0f);

    // Two such steps already exceed the largest float, about 3.4e38, so an unbounded sum would
    // become infinite. The total has to stop at the limit on both axes.
    for (int i = 0; i < 3; ++i)
        mouse.MoveBy(3.0e38f, -3.0e38f);
    EXPECT_EQ(mouse.GetCursorX(), VMousePC::MAX_PIXELS);
    EXPECT_EQ(mouse.GetControlValue(CT_MOUSE_UNTRIGGERABLE_RAW_DELTA_Y), -VMousePC::MAX_PIXELS);
}

TEST(VMousePC, TakesOnlyItsThreeButtons)
{
    VMousePC mouse;
    EXPECT_TRUE(mouse.SetButtonDown(CT_MOUSE_RIGHT_BUTTON, true));
    EXPECT_TRUE(mouse.IsControlDown(CT_MOUSE_RIGHT_BUTTON));
    EXPECT_FALSE(mouse.SetButtonDown(CT_MOUSE_WHEEL, true));
    EXPECT_FALSE(mouse.SetButtonDown(CT_KB_A, true));
    EXPECT_EQ(mouse.GetControlValue(CT_KB_A), 0.0f);

    mouse.Reset();
    EXPECT_FALSE(mouse.IsControlDown(CT_MOUSE_RIGHT_BUTTON));
    EXPECT_EQ(mouse.GetPressCount(CT_MOUSE_RIGHT_BUTTON), 1u) << "a reset is no press";
}
