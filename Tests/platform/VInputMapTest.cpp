/*
 * Tests how a map turns device state into one number per trigger. A test binds controls to
 * numbered triggers, changes the keyboard, mouse or pad, and reads the trigger back; the map needs
 * no update call in between. A read can have a side effect: a binding made with Once spends the
 * press it reports, so the order and number of GetTrigger calls matter below. Bindings fill a
 * trigger's alternatives from 0 upwards, and a refused one returns -1.
 */
#include "Vision/VInputMap.h"

#include "Vision/VKeyboardPC.h"
#include "Vision/VMousePC.h"
#include "Vision/VPadPC.h"

#include <gtest/gtest.h>

namespace
{
// One keyboard, mouse and pad, and a map of 4 triggers with 3 alternatives each.
class VInputMapFixture : public ::testing::Test
{
protected:
    void Key(int key, bool down) { ASSERT_TRUE(mKeyboard.SetKeyDown(key, down)); }
    // Starts a frame on the devices alone; the map has no frame step here. Mouse motion and wheel
    // turns are cleared by this, while held keys stay down.
    void NextFrame()
    {
        mKeyboard.BeginFrame();
        mMouse.BeginFrame();
        mPad.BeginFrame();
    }

    VKeyboardPC mKeyboard;
    VMousePC mMouse;
    VPadPC mPad;
    VInputMap mMap{4, 3};
};
}

TEST_F(VInputMapFixture, SingleHitFiresOncePerPressWhileAValueBindingReadsTheWholeHold)
{
    ASSERT_EQ(mMap.MapTrigger(0, mKeyboard, CT_KB_ENTER, VInputOptions::Once()), 0);
    ASSERT_EQ(mMap.MapTrigger(1, mKeyboard, CT_KB_ENTER), 0);
    EXPECT_EQ(mMap.GetTrigger(0), 0.0f);

    Key(CT_KB_ENTER, true);
    EXPECT_EQ(mMap.GetTrigger(0), 1.0f);
    EXPECT_EQ(mMap.GetTrigger(0), 0.0f) << "a second read of the same press, as in a second step of the frame";
    EXPECT_EQ(mMap.GetTrigger(1), 1.0f);
    EXPECT_EQ(mMap.GetTrigger(1), 1.0f);
    NextFrame();
    EXPECT_EQ(mMap.GetTrigger(0), 0.0f) << "held, not pressed again";
    EXPECT_EQ(mMap.GetTrigger(1), 1.0f);

    Key(CT_KB_ENTER, false);
    EXPECT_EQ(mMap.GetTrigger(0), 0.0f);
    EXPECT_EQ(mMap.GetTrigger(1), 0.0f);
    Key(CT_KB_ENTER, true);
    EXPECT_EQ(mMap.GetTrigger(0), 1.0f) << "the next press";
}

TEST_F(VInputMapFixture, SingleHitIgnoresAKeyHeldWhenTheBindingIsMade)
{
    // The order is the point: the binding disregards a press that is already there, so the key
    // must go up and down again before it counts.
    Key(CT_KB_SPACE, true);  // still held from the screen before
    mMap.MapTrigger(0, mKeyboard, CT_KB_SPACE, VInputOptions::Once());
    EXPECT_EQ(mMap.GetTrigger(0), 0.0f);
    Key(CT_KB_SPACE, false);
    EXPECT_EQ(mMap.GetTrigger(0), 0.0f);
    Key(CT_KB_SPACE, true);
    EXPECT_EQ(mMap.GetTrigger(0), 1.0f);
}

TEST_F(VInputMapFixture, SingleHitCountsAPressBetweenReadsOnlyWhileStillHeld)
{
    mMap.MapTrigger(0, mKeyboard, CT_KB_F, VInputOptions::Once());
    mMap.MapTrigger(1, mKeyboard, CT_KB_F, VInputOptions::Once());  // Chaff and Reload share a key

    Key(CT_KB_F, true);
    Key(CT_KB_F, false);
    EXPECT_EQ(mMap.GetTrigger(0), 0.0f) << "released before the read: dropped, not kept for later";
    Key(CT_KB_F, true);
    EXPECT_EQ(mMap.GetTrigger(0), 1.0f);

    // The key is down at the read before and at the read after, so comparing those two states
    // would show no change; the press itself has to be noticed.
    Key(CT_KB_F, false);
    Key(CT_KB_F, true);
    EXPECT_EQ(mMap.GetTrigger(0), 1.0f) << "released and pressed again between two reads";
    EXPECT_EQ(mMap.GetTrigger(1), 1.0f) << "each binding sees the press";
}

TEST_F(VInputMapFixture, ATriggerReadsItsStrongestAlternative)
{
    // The briefing prompt: Space, Enter or the pad's A, whichever comes.
    EXPECT_EQ(mMap.MapTrigger(0, mKeyboard, CT_KB_SPACE, VInputOptions::Once()), 0);
    EXPECT_EQ(mMap.MapTrigger(0, mKeyboard, CT_KB_ENTER, VInputOptions::Once()), 1);
    EXPECT_EQ(mMap.MapTrigger(0, mPad, CT_PAD_A, VInputOptions::Once()), 2);
    ASSERT_TRUE(mPad.SetButtonDown(CT_PAD_A, true));
    EXPECT_EQ(mMap.GetTrigger(0), 1.0f);
    // The pad's A is still held but its press was spent by the last read, so this 1 comes from
    // Enter's new press; the read after it finds both spent.
    Key(CT_KB_ENTER, true);
    EXPECT_EQ(mMap.GetTrigger(0), 1.0f);
    EXPECT_EQ(mMap.GetTrigger(0), 0.0f);

    // Forward on the keyboard or the stick: full key beats a light stick; a stronger
    // pull the other way beats a weaker push.
    const VInputOptions stickDeadZone = VInputOptions::Value(0.1f);
    // The first control counts as negative and the second as positive: stick y at 0.3 reads 0 down
    // and 0.3 up, giving 0.3.
    mMap.MapTriggerAxis(1, mPad, CT_PAD_RIGHT_THUMB_STICK_DOWN, CT_PAD_RIGHT_THUMB_STICK_UP, stickDeadZone);
    mMap.MapTrigger(1, mKeyboard, CT_KB_W, VInputOptions::Value(0.2f));
    ASSERT_TRUE(mPad.SetStick(VPadPC::STICK_RIGHT, 0.0f, 0.3f));
    EXPECT_FLOAT_EQ(mMap.GetTrigger(1), 0.3f);
    Key(CT_KB_W, true);
    EXPECT_EQ(mMap.GetTrigger(1), 1.0f);
    Key(CT_KB_W, false);
    // W is up and reads 0, so strength is judged by size without sign: 0.8 beats 0, where a plain
    // maximum would return 0.
    ASSERT_TRUE(mPad.SetStick(VPadPC::STICK_RIGHT, 0.0f, -0.8f));
    EXPECT_FLOAT_EQ(mMap.GetTrigger(1), -0.8f);
}

TEST_F(VInputMapFixture, AxisThresholdsZeroSmallValuesAndPassTheRestUnscaled)
{
    const VInputOptions stickDeadZone = VInputOptions::Value(0.1f);
    mMap.MapTriggerAxis(0, mPad, CT_PAD_LEFT_THUMB_STICK_LEFT, CT_PAD_LEFT_THUMB_STICK_RIGHT, stickDeadZone);
    mMap.MapTriggerAxis(1, mMouse, CT_MOUSE_DELTA_NEG_X, CT_MOUSE_DELTA_POS_X);
    mMap.MapTrigger(2, mMouse, CT_MOUSE_LEFT_BUTTON, VInputOptions::Value(0.2f));

    // A value equal to the threshold still counts as zero. Past it the value goes through as it
    // is: 0.11 stays 0.11 and is not stretched to (0.11 - 0.1) / 0.9 = 0.011.
    struct Case
    {
        float stickX;
        float expected;
    };
    // A stick at 45 degrees reads 0.707 per axis, not less: the game squares the circle.
    const Case cases[] = {
        {0.05f, 0.0f}, {0.1f, 0.0f}, {-0.1f, 0.0f}, {0.11f, 0.11f}, {0.7071f, 0.7071f}, {-1.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stickX);
        ASSERT_TRUE(mPad.SetStick(VPadPC::STICK_LEFT, c.stickX, 0.0f));
        EXPECT_FLOAT_EQ(mMap.GetTrigger(0), c.expected);
    }

    mMouse.MoveBy(-40.0f, 0.0f);
    mMouse.MoveBy(10.0f, 0.0f);
    EXPECT_FLOAT_EQ(mMap.GetTrigger(1), -30.0f * VMousePC::DELTA_PER_PIXEL);
    NextFrame();
    EXPECT_EQ(mMap.GetTrigger(1), 0.0f) << "no motion in the new frame";

    EXPECT_EQ(mMap.GetTrigger(2), 0.0f);
    ASSERT_TRUE(mMouse.SetButtonDown(CT_MOUSE_LEFT_BUTTON, true));
    EXPECT_EQ(mMap.GetTrigger(2), 1.0f);
}

TEST_F(VInputMapFixture, WheelUpReadsNegativeOnAnAxisFromUpToDown)
{
    // The players bind the wheel with "up" as the first (negative) control.
    mMap.MapTriggerAxis(0, mMouse, CT_MOUSE_WHEEL_UP, CT_MOUSE_WHEEL_DOWN);
    // Two notches up give the first control 2, so the axis reads 0 - 2 = -2; one notch down gives
    // the second control 1 and reads +1.
    mMouse.TurnWheel(2.0f);
    EXPECT_EQ(mMap.GetTrigger(0), -2.0f);
    NextFrame();
    mMouse.TurnWheel(-1.0f);
    EXPECT_EQ(mMap.GetTrigger(0), 1.0f);
}

TEST_F(VInputMapFixture, RefusesBindingsItCannotKeep)
{
    struct Case
    {
        const char* what;
        int trigger;
        IVInputDevice* device;
        unsigned int control;
        // -1 asks for the first free alternative; with 3 per trigger the valid explicit ones are 0
        // to 2.
        int alternative;
    };
    // The last row ends in 0xBF = 191, the code of F8, so it is the top byte 0x12 alone that gets
    // it refused.
    const Case cases[] = {
        {"trigger -1", -1, &mKeyboard, CT_KB_A, -1},
        {"trigger past the end", 4, &mKeyboard, CT_KB_A, -1},
        {"alternative past the end", 0, &mKeyboard, CT_KB_A, 3},
        {"a pad control on the keyboard", 0, &mKeyboard, CT_PAD_A, -1},
        {"a key on the pad", 0, &mPad, CT_KB_GRAVE, -1},
        {"a key on the mouse", 0, &mMouse, CT_KB_A, -1},
        {"an unnamed code", 0, &mKeyboard, 120, -1},
        {"past the code space", 0, &mKeyboard, 229, -1},
        {"a joystick control", 0, &mPad, CT_JOYSTICK_UNTRIGGERABLE_RAW_X, -1},
        {"an unknown top byte", 0, &mKeyboard, 0x120000BFu, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VInputOptions options;
        options.mAlternative = c.alternative;
        EXPECT_EQ(mMap.MapTrigger(c.trigger, *c.device, c.control, options), -1);
    }
    EXPECT_EQ(mMap.MapTriggerAxis(0, mPad, CT_KB_A, CT_PAD_A), -1) << "the negative control is checked too";
    EXPECT_FALSE(mMap.IsMapped(0));
    EXPECT_EQ(mMap.GetTrigger(-1), 0.0f);
    EXPECT_EQ(mMap.GetTrigger(4), 0.0f);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mMap.MapTrigger(3, mKeyboard, CT_KB_1 + i), i);
    EXPECT_EQ(mMap.MapTrigger(3, mKeyboard, CT_KB_4), -1) << "every alternative taken";
}

TEST_F(VInputMapFixture, TakesAControlTaggedInItsTopByte)
{
    // The program's screenshot key comes as 0xFF0000BF: F8 with 0xFF on top.
    ASSERT_EQ(mMap.MapTrigger(0, mKeyboard, 0xFF0000BFu, VInputOptions::Once()), 0);
    // The plain F8 code is pressed here, so the binding must have dropped the top byte to match
    // it.
    Key(CT_KB_F8, true);
    EXPECT_EQ(mMap.GetTrigger(0), 1.0f);
}

TEST_F(VInputMapFixture, UnmappingFreesEveryAlternativeAndAnExplicitOneIsReplaced)
{
    mMap.MapTrigger(0, mKeyboard, CT_KB_A);
    mMap.MapTrigger(0, mKeyboard, CT_KB_B);
    // A sits in alternative 0 and B in 1. Naming 0 overwrites A, and B keeps its place.
    EXPECT_EQ(mMap.MapTrigger(0, mKeyboard, CT_KB_C, VInputOptions::Value(0.0f, 0)), 0);
    Key(CT_KB_A, true);
    EXPECT_EQ(mMap.GetTrigger(0), 0.0f) << "A was replaced by C";
    Key(CT_KB_B, true);
    EXPECT_EQ(mMap.GetTrigger(0), 1.0f);

    // A and B are still held here, so the 0 read next comes from the missing bindings and not from
    // the keys.
    mMap.UnmapTrigger(0);
    EXPECT_FALSE(mMap.IsMapped(0));
    EXPECT_EQ(mMap.GetTrigger(0), 0.0f);
    EXPECT_EQ(mMap.MapTrigger(0, mKeyboard, CT_KB_D), 0) << "the first alternative is free again";
}
