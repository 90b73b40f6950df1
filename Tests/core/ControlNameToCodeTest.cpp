/*
 * Pins down the mapping from control names to integer codes with three table-driven tests. The
 * first walks a sample of spellings taken from the whole range of codes, the second feeds inputs
 * that must answer 0, and the third holds the whole table and ties its length to
 * CONTROL_NAME_COUNT. The tests share no state and can run in any order. Since 0 is also the code
 * of CT_PAD_UP, a caller cannot tell an unknown name from that button by the answer alone.
 */
#include "core/ControlNameToCode.h"

#include <gtest/gtest.h>

namespace
{
// Samples names near the ends of the number blocks, so a shift inside a block shows up here. For
// instance CT_KB_A is 139 and CT_KB_W, 22 letters on, is 161; CT_KB_F1 is 184 and CT_KB_F12, 11
// keys on, is 195.
TEST(ControlNameToCode, GivesTheEngineCodeOfEachSpelling)
{
    struct Case
    {
        // Passed to the lookup unchanged, and also used as the label of the case when an
        // expectation fails.
        const char* name;
        int code;
    };
    // Several names may share one code: CT_KB_GRAVE, CT_KB_CONSOLE_ENABLE_KEY1 and NONE all give
    // 110, so a code cannot be turned back into a single name. NONE has no row in the whole-table
    // test below, so it stands outside the number of names counted there.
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
        // The expectation sits in a loop, so the trace is what tells which spelling gave the wrong
        // number.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ControlNameToCode(c.name), c.code);
    }
}

// A name has to match exactly: another case, a trailing blank or a key number without an entry is
// not found. Null and the empty string are valid input and get the same 0, so a caller needs no
// check of its own before the lookup.
TEST(ControlNameToCode, AnswersZeroForNamesNotInTheTable)
{
    // Some entries are one step away from a known name. "None" differs from "NONE", which gives
    // 110, just by case, and "CT_KB_F13" is one past CT_KB_F12, which gives 195.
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
        // The last entry is a null pointer, so the label gets a substitute text; the lookup below
        // still receives the null itself.
        SCOPED_TRACE(name ? name : "(null)");
        EXPECT_EQ(ControlNameToCode(name), 0);
    }
}

// Guards the table in both directions: a changed code fails in the loop, while a name added to or
// taken from the table without the same change here fails on the count.
TEST(ControlNameToCode, KnowsEveryNameOfTheSettingsTableAndNoOther)
{
    struct Row
    {
        const char* name;
        // Codes are not consecutive. Besides 58..69 the rows skip 74..75, 93..94, 111..121,
        // 137..138, 181..183, 196..203 and 211..213, so a code cannot be worked out from a row's
        // position.
        int code;
    };
    // The settings files' whole table, as the bindings in the data use it.
    const Row rows[] = {
        {"CT_PAD_UP", 0}, {"CT_PAD_DOWN", 1}, {"CT_PAD_LEFT", 2}, {"CT_PAD_RIGHT", 3}, {"CT_PAD_START", 4},
        {"CT_PAD_BACK", 5}, {"CT_PAD_LEFT_THUMB", 6}, {"CT_PAD_RIGHT_THUMB", 7}, {"CT_PAD_LEFT_SHOULDER", 8},
        {"CT_PAD_RIGHT_SHOULDER", 9}, {"CT_PAD_A", 10}, {"CT_PAD_2", 10}, {"CT_PAD_B", 11}, {"CT_PAD_3", 11},
        {"CT_PAD_X", 12}, {"CT_PAD_1", 12}, {"CT_PAD_Y", 13}, {"CT_PAD_4", 13}, {"CT_PAD_LEFT_THUMB_STICK_UP", 14},
        {"CT_PAD_LEFT_THUMB_STICK_DOWN", 15}, {"CT_PAD_LEFT_THUMB_STICK_LEFT", 16},
        {"CT_PAD_LEFT_THUMB_STICK_RIGHT", 17}, {"CT_PAD_RIGHT_THUMB_STICK_UP", 18},
        {"CT_PAD_RIGHT_THUMB_STICK_DOWN", 19}, {"CT_PAD_RIGHT_THUMB_STICK_LEFT", 20},
        {"CT_PAD_RIGHT_THUMB_STICK_RIGHT", 21}, {"CT_PAD_LEFT_TRIGGER", 22}, {"CT_PAD_RIGHT_TRIGGER", 23},
        {"CT_PAD_ANY_KEY", 24}, {"CT_PAD_RIGHT_THUMB_STICK_CHANGED", 25}, {"CT_PAD_LEFT_THUMB_STICK_CHANGED", 26},
        {"CT_PAD_LEFT_THUMB_STICK_UNTRIGGERABLE_RAW_X", 27}, {"CT_PAD_LEFT_THUMB_STICK_UNTRIGGERABLE_RAW_Y", 28},
        {"CT_PAD_RIGHT_THUMB_STICK_UNTRIGGERABLE_RAW_X", 29}, {"CT_PAD_RIGHT_THUMB_STICK_UNTRIGGERABLE_RAW_Y", 30},
        {"CT_MOUSE_LEFT_BUTTON", 31}, {"CT_MOUSE_MIDDLE_BUTTON", 32}, {"CT_MOUSE_RIGHT_BUTTON", 33},
        {"CT_MOUSE_WHEEL_UP", 34}, {"CT_MOUSE_WHEEL_DOWN", 35}, {"CT_MOUSE_WHEEL", 36}, {"CT_MOUSE_DELTA_POS_X", 37},
        {"CT_MOUSE_DELTA_POS_Y", 38}, {"CT_MOUSE_DELTA_NEG_X", 39}, {"CT_MOUSE_DELTA_NEG_Y", 40},
        {"CT_MOUSE_UNTRIGGERABLE_RAW_DELTA_X", 41}, {"CT_MOUSE_UNTRIGGERABLE_RAW_DELTA_Y", 42}, {"CT_MOUSE_X", 43},
        {"CT_MOUSE_Y", 44}, {"CT_MOUSE_UNTRIGGERABLE_RAW_X", 45}, {"CT_MOUSE_UNTRIGGERABLE_RAW_Y", 46},
        {"CT_MOUSE_DATA_CHANGED", 47}, {"CT_MOUSE_RAW_CURSOR_X", 48}, {"CT_MOUSE_RAW_CURSOR_Y", 49}, {"CT_PAD_5", 50},
        {"CT_PAD_6", 51}, {"CT_PAD_7", 52}, {"CT_PAD_8", 53}, {"CT_PAD_9", 54}, {"CT_PAD_10", 55}, {"CT_PAD_11", 56},
        {"CT_PAD_12", 57}, {"CT_PAD_SLIDER1_NEGATIVE", 70}, {"CT_PAD_SLIDER1_POSITIVE", 71},
        {"CT_PAD_SLIDER2_NEGATIVE", 72}, {"CT_PAD_SLIDER2_POSITIVE", 73}, {"CT_KB_LSHIFT", 76}, {"CT_KB_RSHIFT", 77},
        {"CT_KB_LCTRL", 78}, {"CT_KB_RCTRL", 79}, {"CT_KB_LALT", 80}, {"CT_KB_RALT", 81}, {"CT_KB_ALTGR", 81},
        {"CT_KB_BACKSP", 82}, {"CT_KB_TAB", 83}, {"CT_KB_LWIN", 84}, {"CT_KB_RWIN", 85}, {"CT_KB_APPS", 86},
        {"CT_KB_ENTER", 87}, {"CT_KB_LCOM", 88}, {"CT_KB_RCOM", 89}, {"CT_KB_MAC", 90}, {"CT_KB_LMETA", 91},
        {"CT_KB_RMETA", 92}, {"CT_KB_INS", 95}, {"CT_KB_DEL", 96}, {"CT_KB_HOME", 97}, {"CT_KB_END", 98},
        {"CT_KB_PGUP", 99}, {"CT_KB_PGDN", 100}, {"CT_KB_ESC", 101}, {"CT_KB_UP", 102}, {"CT_KB_DOWN", 103},
        {"CT_KB_LEFT", 104}, {"CT_KB_RIGHT", 105}, {"CT_KB_SPACE", 106}, {"CT_KB_COMMA", 107}, {"CT_KB_PERIOD", 108},
        {"CT_KB_MINUS", 109}, {"CT_KB_GRAVE", 110}, {"CT_KB_CONSOLE_ENABLE_KEY1", 110}, {"CT_KB_0", 122},
        {"CT_KB_1", 123}, {"CT_KB_2", 124}, {"CT_KB_3", 125}, {"CT_KB_4", 126}, {"CT_KB_5", 127}, {"CT_KB_6", 128},
        {"CT_KB_7", 129}, {"CT_KB_8", 130}, {"CT_KB_9", 131}, {"CT_KB_CAPS", 132}, {"CT_KB_SCROLL", 133},
        {"CT_KB_NUM", 134}, {"CT_KB_PRSCR", 135}, {"CT_KB_PAUSE", 136}, {"CT_KB_A", 139}, {"CT_KB_B", 140},
        {"CT_KB_C", 141}, {"CT_KB_D", 142}, {"CT_KB_E", 143}, {"CT_KB_F", 144}, {"CT_KB_G", 145}, {"CT_KB_H", 146},
        {"CT_KB_I", 147}, {"CT_KB_J", 148}, {"CT_KB_K", 149}, {"CT_KB_L", 150}, {"CT_KB_M", 151}, {"CT_KB_N", 152},
        {"CT_KB_O", 153}, {"CT_KB_P", 154}, {"CT_KB_Q", 155}, {"CT_KB_R", 156}, {"CT_KB_S", 157}, {"CT_KB_T", 158},
        {"CT_KB_U", 159}, {"CT_KB_V", 160}, {"CT_KB_W", 161}, {"CT_KB_X", 162}, {"CT_KB_Y", 163}, {"CT_KB_Z", 164},
        {"CT_KB_KP_SLASH", 165}, {"CT_KB_KP_MUL", 166}, {"CT_KB_KP_MINUS", 167}, {"CT_KB_KP_PLUS", 168},
        {"CT_KB_KP_ENTER", 169}, {"CT_KB_KP_PERIOD", 170}, {"CT_KB_KP_DEL", 170}, {"CT_KB_KP_0", 171},
        {"CT_KB_KP_INS", 171}, {"CT_KB_KP_1", 172}, {"CT_KB_KP_END", 172}, {"CT_KB_KP_2", 173},
        {"CT_KB_KP_DOWN", 173}, {"CT_KB_KP_3", 174}, {"CT_KP_KP_PGDN", 174}, {"CT_KB_KP_4", 175},
        {"CT_KB_KP_LEFT", 175}, {"CT_KB_KP_5", 176}, {"CT_KB_KP_6", 177}, {"CT_KB_KP_RIGHT", 177},
        {"CT_KB_KP_7", 178}, {"CT_KB_KP_HOME", 178}, {"CT_KB_KP_8", 179}, {"CT_KB_KP_UP", 179}, {"CT_KB_KP_9", 180},
        {"CT_KP_KP_PGUP", 180}, {"CT_KB_F1", 184}, {"CT_KB_F2", 185}, {"CT_KB_F3", 186}, {"CT_KB_F4", 187},
        {"CT_KB_F5", 188}, {"CT_KB_F6", 189}, {"CT_KB_F7", 190}, {"CT_KB_F8", 191}, {"CT_KB_F9", 192},
        {"CT_KB_F10", 193}, {"CT_KB_F11", 194}, {"CT_KB_F12", 195}, {"CT_KB_EQUAL", 204}, {"CT_KB_EQUAL_LSQBRK", 205},
        {"CT_KB_EQUAL_RSQBRK", 206}, {"CT_KB_EQUAL_SEMICL", 207}, {"CT_KB_EQUAL_APOSTR", 208},
        {"CT_KB_EQUAL_BACKSL", 209}, {"CT_KB_EQUAL_SLASH", 210}, {"CT_KB_DE_SS", 214}, {"CT_KB_DE_ACCENT", 215},
        {"CT_KB_DE_UE", 216}, {"CT_KB_DE_PLUS", 217}, {"CT_KB_DE_OE", 218}, {"CT_KB_DE_AE", 219},
        {"CT_KB_DE_HASH", 220}, {"CT_KB_DE_LT", 221}, {"CT_KB_DE_CIRC", 222}, {"CT_KB_CONSOLE_ENABLE_KEY2", 222},
        {"CT_KB_LAST_ELEMENT", 222}, {"CT_JOYSTICK_UNTRIGGERABLE_RAW_X", 223},
        {"CT_JOYSTICK_UNTRIGGERABLE_RAW_Y", 224}, {"CT_JOYSTICK_UNTRIGGERABLE_RAW_Z", 225},
        {"CT_JOYSTICK_UNTRIGGERABLE_RAW_X_ROTATION", 226}, {"CT_JOYSTICK_UNTRIGGERABLE_RAW_Y_ROTATION", 227},
        {"CT_JOYSTICK_UNTRIGGERABLE_RAW_Z_ROTATION", 228},
    };
    // Aliases count as rows of their own: CT_PAD_A and CT_PAD_2 are two entries though both give
    // 10. Being an ASSERT, a wrong count ends the test before the lookups, so adding a name means
    // adding its row here and keeping CONTROL_NAME_COUNT in step.
    ASSERT_EQ(static_cast<int>(sizeof(rows) / sizeof(rows[0])), CONTROL_NAME_COUNT);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ControlNameToCode(row.name), row.code);
    }
    // The engine spells two keypad keys differently; the settings files do not know those names.
    EXPECT_EQ(ControlNameToCode("CT_KB_KP_PGUP"), 0);
}
}
