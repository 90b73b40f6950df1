/*
 * Pins down the numbering that pads, mice, keyboards and joysticks share. One lookup turns a
 * control's name into its code and another tells from the code alone which kind of device owns it.
 * The first test runs names through both in turn; the second feeds them codes without an owner and
 * names that must not resolve, and checks that a keyboard refuses those same codes.
 */
#include "Vision/VInputControl.h"

#include "Vision/VKeyboardPC.h"

#include <gtest/gtest.h>

TEST(VInputControl, NamesEveryControlOfEveryDevice)
{
    struct Case
    {
        const char* name;
        int code;
        VInputDeviceKind kind;
    };
    // A device's codes need not form one block: pad controls stand at 0, 10 and 30 and again at 57
    // and 73, with mouse codes between.
    const Case cases[] = {
        {"CT_PAD_UP", 0, VInputDeviceKind::Pad},
        {"CT_PAD_2", 10, VInputDeviceKind::Pad},
        {"CT_PAD_RIGHT_THUMB_STICK_UNTRIGGERABLE_RAW_Y", 30, VInputDeviceKind::Pad},
        {"CT_MOUSE_LEFT_BUTTON", 31, VInputDeviceKind::Mouse},
        {"CT_MOUSE_RAW_CURSOR_Y", 49, VInputDeviceKind::Mouse},
        {"CT_PAD_12", 57, VInputDeviceKind::Pad},
        {"CT_PAD_SLIDER2_POSITIVE", 73, VInputDeviceKind::Pad},
        {"CT_KB_LSHIFT", 76, VInputDeviceKind::Keyboard},
        {"CT_KB_ENTER", 87, VInputDeviceKind::Keyboard},
        {"CT_KB_W", 161, VInputDeviceKind::Keyboard},
        {"CT_KB_KP_PGDN", 174, VInputDeviceKind::Keyboard},
        {"CT_KB_F8", 191, VInputDeviceKind::Keyboard},
        {"CT_KB_LAST_ELEMENT", 222, VInputDeviceKind::Keyboard},
        {"CT_JOYSTICK_UNTRIGGERABLE_RAW_Z_ROTATION", 228, VInputDeviceKind::Joystick},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int code = -1;
        ASSERT_TRUE(VInputControlFromName(c.name, code));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(VInputControlDeviceKind(code), c.kind);
    }
}

TEST(VInputControl, GapsAndStrangersBelongToNoDevice)
{
    for (int code : {-1, 58, 69, 74, 75, 93, 94, 111, 121, 137, 138, 181, 183, 196, 203, 211, 213, 229, 100000})
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(VInputControlDeviceKind(code), VInputDeviceKind::None);
        VKeyboardPC keyboard;
        EXPECT_FALSE(keyboard.SetKeyDown(code, true));
        EXPECT_EQ(keyboard.GetControlValue(code), 0.0f);
    }
    int code = 0;
    // Names match exactly, so lower case or a trailing space is enough to fail.
    for (const char* name : {"CT_KP_KP_PGDN", "ct_kb_a", "CT_KB_A ", "", "NONE"})
        EXPECT_FALSE(VInputControlFromName(name, code)) << name;
    EXPECT_FALSE(VInputControlFromName(nullptr, code));
}
