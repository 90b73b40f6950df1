#include "core/ControlNameToCode.h"

#include <gtest/gtest.h>

namespace
{
TEST(ControlNameToCode, GivesTheEngineCodeOfEachSpelling)
{
    struct Case
    {
        const char* name;
        int code;
    };
    const Case cases[] = {
        {"CT_PAD_UP", 0},
        {"CT_PAD_A", 10},
        {"CT_PAD_2", 10},                 // face buttons by letter and by number
        {"CT_PAD_1", 12},
        {"CT_PAD_RIGHT_TRIGGER", 23},
        {"CT_MOUSE_LEFT_BUTTON", 31},
        {"CT_MOUSE_RAW_CURSOR_Y", 49},
        {"CT_PAD_5", 50},
        {"CT_PAD_12", 57},
        {"CT_PAD_SLIDER1_NEGATIVE", 70},  // the gap 58..69 is unnamed
        {"CT_KB_LSHIFT", 76},
        {"CT_KB_ALTGR", 81},
        {"CT_KB_RMETA", 92},
        {"CT_KB_INS", 95},
        {"CT_KB_GRAVE", 110},
        {"CT_KB_CONSOLE_ENABLE_KEY1", 110},
        {"CT_KB_0", 122},
        {"CT_KB_PAUSE", 136},
        {"CT_KB_A", 139},
        {"CT_KB_W", 161},
        {"CT_KB_Z", 164},
        {"CT_KB_KP_SLASH", 165},
        {"CT_KB_KP_DEL", 170},
        {"CT_KP_KP_PGDN", 174},           // spelt as the data files spell it
        {"CT_KP_KP_PGUP", 180},
        {"CT_KB_F1", 184},
        {"CT_KB_F12", 195},
        {"CT_KB_EQUAL", 204},
        {"CT_KB_EQUAL_SLASH", 210},
        {"CT_KB_DE_SS", 214},
        {"CT_KB_LAST_ELEMENT", 222},
        {"CT_JOYSTICK_UNTRIGGERABLE_RAW_X", 223},
        {"CT_JOYSTICK_UNTRIGGERABLE_RAW_Z_ROTATION", 228},
        {"NONE", 110},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ControlNameToCode(c.name), c.code);
    }
}

TEST(ControlNameToCode, AnswersZeroForNamesNotInTheTable)
{
    const char* const unknown[] = {
        "ct_pad_a",        // names are case-sensitive
        "CT_PAD_A ",
        "CT_KB_KP_PGDN",   // only the CT_KP_KP_ spelling exists
        "CT_KB_F13",
        "None",
        "",
        nullptr,
    };
    for (const char* name : unknown)
    {
        SCOPED_TRACE(name ? name : "(null)");
        EXPECT_EQ(ControlNameToCode(name), 0);
    }
}
}
