/*
 * Sets sticks, triggers, sliders and buttons on a pad object and checks the control values derived
 * from them. A signed axis is split into one non-negative control per direction, with out-of-range
 * input clamped. Changes are judged against the state at the last BeginFrame, and setters report
 * an unknown index or a control that is not a button by returning false.
 */
#include "Vision/VPadPC.h"

#include <gtest/gtest.h>

#include <limits>

TEST(VPadPC, SplitsEachStickIntoItsFourDirections)
{
    VPadPC pad;
    // An X of -0.25 reads as 0.25 on the left control and 0 on the right one; only the raw control
    // keeps the sign.
    ASSERT_TRUE(pad.SetStick(VPadPC::STICK_LEFT, -0.25f, 0.5f));
    ASSERT_TRUE(pad.SetStick(VPadPC::STICK_RIGHT, 2.0f, -7.0f));
    EXPECT_EQ(pad.GetControlValue(CT_PAD_LEFT_THUMB_STICK_LEFT), 0.25f);
    EXPECT_EQ(pad.GetControlValue(CT_PAD_LEFT_THUMB_STICK_RIGHT), 0.0f);
    EXPECT_EQ(pad.GetControlValue(CT_PAD_LEFT_THUMB_STICK_UP), 0.5f);
    EXPECT_EQ(pad.GetControlValue(CT_PAD_LEFT_THUMB_STICK_UNTRIGGERABLE_RAW_X), -0.25f);
    EXPECT_EQ(pad.GetControlValue(CT_PAD_RIGHT_THUMB_STICK_RIGHT), 1.0f) << "clamped";
    EXPECT_EQ(pad.GetControlValue(CT_PAD_RIGHT_THUMB_STICK_DOWN), 1.0f);
    // The second argument is the dead zone. A deflection equal to it still reads as 0, so the
    // value has to exceed it to count.
    EXPECT_EQ(pad.GetControlValue(CT_PAD_LEFT_THUMB_STICK_LEFT, 0.25f), 0.0f) << "at the dead zone";

    // Only the NaN axis is replaced by 0; the call still succeeds.
    ASSERT_TRUE(pad.SetStick(VPadPC::STICK_LEFT, std::numeric_limits<float>::quiet_NaN(), 0.5f));
    EXPECT_EQ(pad.GetControlValue(CT_PAD_LEFT_THUMB_STICK_UNTRIGGERABLE_RAW_X), 0.0f) << "NaN counts as centred";
    EXPECT_FALSE(pad.SetStick(2, 0.0f, 0.0f));
    EXPECT_FALSE(pad.SetTrigger(-1, 1.0f));
    EXPECT_FALSE(pad.SetSlider(2, 1.0f));
}

TEST(VPadPC, FlagsAStickThatMovedThisFrame)
{
    VPadPC pad;
    EXPECT_EQ(pad.GetControlValue(CT_PAD_LEFT_THUMB_STICK_CHANGED), 0.0f);
    ASSERT_TRUE(pad.SetStick(VPadPC::STICK_LEFT, 0.5f, 0.0f));
    EXPECT_EQ(pad.GetControlValue(CT_PAD_LEFT_THUMB_STICK_CHANGED), 1.0f);
    EXPECT_EQ(pad.GetControlValue(CT_PAD_RIGHT_THUMB_STICK_CHANGED), 0.0f);
    pad.BeginFrame();
    EXPECT_EQ(pad.GetControlValue(CT_PAD_LEFT_THUMB_STICK_CHANGED), 0.0f) << "held still since";
    // Writing the same position again is not a change, because the flag follows the position and
    // not the call.
    ASSERT_TRUE(pad.SetStick(VPadPC::STICK_LEFT, 0.5f, 0.0f));
    EXPECT_EQ(pad.GetControlValue(CT_PAD_LEFT_THUMB_STICK_CHANGED), 0.0f) << "set to where it stood";
}

TEST(VPadPC, ButtonsTriggersAndSliders)
{
    VPadPC pad;
    EXPECT_TRUE(pad.SetButtonDown(CT_PAD_START, true));
    EXPECT_TRUE(pad.SetButtonDown(CT_PAD_12, true));
    EXPECT_EQ(pad.GetControlValue(CT_PAD_ANY_KEY), 1.0f);
    EXPECT_TRUE(pad.SetButtonDown(CT_PAD_START, false));
    EXPECT_EQ(pad.GetControlValue(CT_PAD_ANY_KEY), 1.0f) << "button 12 is still held";
    EXPECT_TRUE(pad.SetButtonDown(CT_PAD_12, false));
    EXPECT_EQ(pad.GetControlValue(CT_PAD_ANY_KEY), 0.0f);

    // Analogue and derived pad controls, an unassigned number and a keyboard key: none may be set
    // as a button.
    const int notButtons[] = {CT_PAD_LEFT_TRIGGER, CT_PAD_ANY_KEY, CT_PAD_LEFT_THUMB_STICK_UP, 60, CT_KB_A};
    for (int notAButton : notButtons)
    {
        SCOPED_TRACE(notAButton);
        EXPECT_FALSE(pad.SetButtonDown(notAButton, true));
    }

    // The stick constants also serve as left and right indices for triggers. A trigger has no
    // negative side, so -0.5 below becomes 0, whereas a slider splits its sign over two controls.
    ASSERT_TRUE(pad.SetTrigger(VPadPC::STICK_LEFT, 1.5f));
    EXPECT_EQ(pad.GetControlValue(CT_PAD_LEFT_TRIGGER), 1.0f);
    ASSERT_TRUE(pad.SetTrigger(VPadPC::STICK_RIGHT, -0.5f));
    EXPECT_EQ(pad.GetControlValue(CT_PAD_RIGHT_TRIGGER), 0.0f);
    ASSERT_TRUE(pad.SetSlider(VPadPC::SLIDER_1, -0.5f));
    EXPECT_EQ(pad.GetControlValue(CT_PAD_SLIDER1_NEGATIVE), 0.5f);
    EXPECT_EQ(pad.GetControlValue(CT_PAD_SLIDER1_POSITIVE), 0.0f);
    EXPECT_TRUE(pad.IsControlDown(CT_PAD_LEFT_TRIGGER)) << "an analogue control is held from half way";
    EXPECT_FALSE(pad.IsControlDown(CT_PAD_SLIDER1_POSITIVE));
}
