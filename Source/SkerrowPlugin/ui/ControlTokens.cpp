/*
 * Turns control names, control codes and #tokens# in text into what a player is shown: the path of
 * a button picture or the name of a key. Pictures are found by name in a fixed table first, then
 * through the control code that the player's layout gives the name in the settings. Text
 * replacement takes another path: it reads key codes from the profile and writes their names into
 * the caller's buffer. Both paths first ask IsKeyboardPlayer which device counts, and that falls
 * back on one keyboard flag shared by all players. The strings returned are literals from the
 * tables here, so callers must not free them.
 */
#include "ui/ControlTokens.h"

#include "MyGameManager.h"
#include "Vision/VInputControl.h"
#include "core/cProfile.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "player/cPlayer.h"
#include "states/cSplitScreenState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// mName is matched in two ways: as a whole by FindIconTexture, and as a part of a longer key by
// FindIconNameInKey. A new name must therefore not turn up by chance inside other keys.
struct cIconRow
{
    const char* mName;
    const char* mTexture;
};
// The control is kept by name and turned into its code at lookup, so the table does not depend on
// the code values.
struct cControlIconRow
{
    const char* mControlName;
    const char* mTexture;
};
// Codes 76 to 210 index KEY_NAMES, which has 211 - 76 = 135 entries; codes 211 to 221 are still
// keys but have no entry. Adding or dropping a name in the middle of that table shifts every name
// after it to the wrong code.
constexpr int FIRST_KEY = 76;
constexpr int FIRST_UNNAMED_KEY = 211;
constexpr int LAST_KEY = 221;
// Upper bound, exclusive, for the slots read from the profile's RefineControl field.
constexpr int BINDING_SLOTS = 31;
// Keyboard and mouse until a pad is used: every player of this build has them, and a player who
// has pressed nothing yet is shown their keys.
bool gKeyboardMode = true;

// Speaker portraits (found by a name inside a line's key), markers and device pictures.
const cIconRow ICON_TABLE[] = {
    {"avatar", "data\\gui\\subtitle\\char1.dds"},
    {"_MAX_", "data\\gui\\subtitle\\max.dds"},
    {"_CRANKLE_", "data\\gui\\subtitle\\crankle.dds"},
    {"_MAXYOUNG_", "data\\gui\\subtitle\\max_young.dds"},
    {"_LIN_", "data\\gui\\subtitle\\lin.dds"},
    {"_TORBEL_", "data\\gui\\subtitle\\torbel.dds"},
    {"_VESSA_", "data\\gui\\subtitle\\vessa.dds"},
    {"_HECTOR_", "data\\gui\\subtitle\\hector.dds"},
    {"_HECTOREVIL_", "data\\gui\\subtitle\\hector_evil.dds"},
    {"_MARKET_PILOT_", "data\\gui\\subtitle\\char9.dds"},
    {"_MARKETPICKUPS_PILOT_", "data\\gui\\subtitle\\char9.dds"},
    {"_MARKETHELIDOWN_PILOT_", "data\\gui\\subtitle\\char9.dds"},
    {"_GRIZZLY_", "data\\gui\\subtitle\\char9.dds"},
    {"IRA1_CS4_PILOT_", "data\\gui\\subtitle\\char9.dds"},
    {"_MARKETRESCUE_PILOT_", "data\\gui\\subtitle\\char9.dds"},
    {"_APC_", "data\\gui\\subtitle\\char1.dds"},
    {"_DRIVER_", "data\\gui\\subtitle\\char1.dds"},
    {"_GROUND_", "data\\gui\\subtitle\\char1.dds"},
    {"_SOLDIER_", "data\\gui\\subtitle\\char1.dds"},
    {"_BHPILOT_", "data\\gui\\subtitle\\char4.dds"},
    {"_CATFISH_", "data\\gui\\subtitle\\char4.dds"},
    {"_CSBUNKER_PILOT_", "data\\gui\\subtitle\\char7.dds"},
    {"_CS2_PILOT_", "data\\gui\\subtitle\\char7.dds"},
    {"_BOMBDONE_PILOT_", "data\\gui\\subtitle\\char7.dds"},
    {"_CS2_C130PILOT_", "data\\gui\\subtitle\\char7.dds"},
    {"_EAGLE5_", "data\\gui\\subtitle\\char7.dds"},
    {"_EAGLE1_", "data\\gui\\subtitle\\char7.dds"},
    {"_EAGLE2_", "data\\gui\\subtitle\\char7.dds"},
    {"_EAGLE3_", "data\\gui\\subtitle\\char7.dds"},
    {"_FIGHTERSCHECKIN_PILOT_", "data\\gui\\subtitle\\char7.dds"},
    {"_FIRSTSTRIKE_PILOT_", "data\\gui\\subtitle\\char7.dds"},
    {"_HARR_", "data\\gui\\subtitle\\char7.dds"},
    {"_HELIATTACK_PILOT_", "data\\gui\\subtitle\\char7_red.dds"},
    {"_B1_", "data\\gui\\subtitle\\char5.dds"},
    {"_B2_", "data\\gui\\subtitle\\char5.dds"},
    {"_BTEAM_", "data\\gui\\subtitle\\char5.dds"},
    {"_CS1_DELTA_", "data\\gui\\subtitle\\char5.dds"},
    {"_BLEAD_", "data\\gui\\subtitle\\char2.dds"},
    {"_JONES_", "data\\gui\\subtitle\\char2.dds"},
    {"_COMM_", "data\\gui\\subtitle\\char3.dds"},
    {"_MULLAH_", "data\\gui\\subtitle\\char3_red.dds"},
    {"_SCI_", "data\\gui\\subtitle\\char8.dds"},
    {"_LOCATION_", "data\\gui\\subtitle\\globe.dds"},
    {"infantry_marker", "data\\gui\\marker\\umarker_rd_tri_s.dds"},
    {"vehicle_marker", "data\\gui\\marker\\umarker_rd_sqr_s.dds"},
    {"infantry_heavymarker", "data\\gui\\marker\\umarker_rd_tri_b.dds"},
    {"vehicle_heavymarker", "data\\gui\\marker\\umarker_rd_sqr_b.dds"},
    {"heli_marker", "data\\gui\\marker\\umarker_rd_hex_s.dds"},
    {"secretOndo", "data\\menu\\asset\\ondo_icon.dds"},
    {"secretBox", "data\\menu\\asset\\secretbox_icon.dds"},
    {"Dpad", "data\\gui\\buttons\\button_pc_mouse_wheel.dds"},
    {"Aim", "data\\gui\\buttons\\button_pc_mouse.dds"},
    {"Move", "data\\gui\\buttons\\button_pc_wasd.dds"},
    {"RefuelHUp", "data\\gui\\buttons\\button_pc_w.dds"},
    {"RefuelHDown", "data\\gui\\buttons\\button_pc_s.dds"},
    {"RefuelVLeft", "data\\gui\\buttons\\button_pc_a.dds"},
    {"RefuelVRight", "data\\gui\\buttons\\button_pc_d.dds"},
    {"DpadCONTROLLER", "data\\gui\\buttons\\button_x_leftright.dds"},
    {"AimCONTROLLER", "data\\gui\\buttons\\button_x_stickr_.dds"},
    {"MoveCONTROLLER", "data\\gui\\buttons\\button_x_stickl_.dds"},
    {"RefuelHUpCONTROLLER", "data\\gui\\buttons\\button_x_stickl_up.dds"},
    {"RefuelHDownCONTROLLER", "data\\gui\\buttons\\button_x_stickl_down.dds"},
    {"RefuelVLeftCONTROLLER", "data\\gui\\buttons\\button_x_stickl_left.dds"},
    {"RefuelVRightCONTROLLER", "data\\gui\\buttons\\button_x_stickl_right.dds"},
};
// Only the controls listed have a picture. Among the letter keys these are Q, W, E, F, A, S, D, C
// and V, so an action bound to another letter gets null from FindControlIconTexture.
const cControlIconRow CONTROL_ICONS[] = {
    {"CT_PAD_UP", "data\\gui\\buttons\\button_x_up.dds"},
    {"CT_PAD_DOWN", "data\\gui\\buttons\\button_x_down.dds"},
    {"CT_PAD_LEFT", "data\\gui\\buttons\\button_x_left.dds"},
    {"CT_PAD_RIGHT", "data\\gui\\buttons\\button_x_right.dds"},
    {"CT_PAD_START", "data\\gui\\buttons\\button_x_start.dds"},
    {"CT_PAD_BACK", "data\\gui\\buttons\\button_x_back.dds"},
    {"CT_PAD_LEFT_THUMB", "data\\gui\\buttons\\button_x_stickl_push.dds"},
    {"CT_PAD_RIGHT_THUMB", "data\\gui\\buttons\\button_x_stickr_push.dds"},
    {"CT_PAD_LEFT_SHOULDER", "data\\gui\\buttons\\button_x_lb.dds"},
    {"CT_PAD_RIGHT_SHOULDER", "data\\gui\\buttons\\button_x_rb.dds"},
    {"CT_PAD_A", "data\\gui\\buttons\\button_x_a.dds"},
    {"CT_PAD_B", "data\\gui\\buttons\\button_x_b.dds"},
    {"CT_PAD_X", "data\\gui\\buttons\\button_x_x.dds"},
    {"CT_PAD_Y", "data\\gui\\buttons\\button_x_y.dds"},
    {"CT_PAD_LEFT_THUMB_STICK_UP", "data\\gui\\buttons\\button_x_stickl_up.dds"},
    {"CT_PAD_LEFT_THUMB_STICK_DOWN", "data\\gui\\buttons\\button_x_stickl_down.dds"},
    {"CT_PAD_LEFT_THUMB_STICK_LEFT", "data\\gui\\buttons\\button_x_stickl_left.dds"},
    {"CT_PAD_LEFT_THUMB_STICK_RIGHT", "data\\gui\\buttons\\button_x_stickl_right.dds"},
    {"CT_PAD_RIGHT_THUMB_STICK_UP", "data\\gui\\buttons\\button_x_stickr_up.dds"},
    {"CT_PAD_RIGHT_THUMB_STICK_DOWN", "data\\gui\\buttons\\button_x_stickr_down.dds"},
    {"CT_PAD_RIGHT_THUMB_STICK_LEFT", "data\\gui\\buttons\\button_x_stickr_left.dds"},
    {"CT_PAD_RIGHT_THUMB_STICK_RIGHT", "data\\gui\\buttons\\button_x_stickr_right.dds"},
    {"CT_PAD_LEFT_TRIGGER", "data\\gui\\buttons\\button_x_lt.dds"},
    {"CT_PAD_RIGHT_TRIGGER", "data\\gui\\buttons\\button_x_rt.dds"},
    {"CT_PAD_LEFT_THUMB_STICK_CHANGED", "data\\gui\\buttons\\button_x_stickl_.dds"},
    {"CT_PAD_LEFT_THUMB_STICK_UNTRIGGERABLE_RAW_X", "data\\gui\\buttons\\button_x_stickl_.dds"},
    {"CT_PAD_LEFT_THUMB_STICK_UNTRIGGERABLE_RAW_Y", "data\\gui\\buttons\\button_x_stickl_.dds"},
    {"CT_PAD_RIGHT_THUMB_STICK_CHANGED", "data\\gui\\buttons\\button_x_stickr_.dds"},
    {"CT_PAD_RIGHT_THUMB_STICK_UNTRIGGERABLE_RAW_X", "data\\gui\\buttons\\button_x_stickr_.dds"},
    {"CT_PAD_RIGHT_THUMB_STICK_UNTRIGGERABLE_RAW_Y", "data\\gui\\buttons\\button_x_stickr_.dds"},
    {"CT_KB_Q", "data\\gui\\buttons\\button_pc_q.dds"},
    {"CT_KB_W", "data\\gui\\buttons\\button_pc_w.dds"},
    {"CT_KB_E", "data\\gui\\buttons\\button_pc_e.dds"},
    {"CT_KB_F", "data\\gui\\buttons\\button_pc_f.dds"},
    {"CT_KB_A", "data\\gui\\buttons\\button_pc_a.dds"},
    {"CT_KB_S", "data\\gui\\buttons\\button_pc_s.dds"},
    {"CT_KB_D", "data\\gui\\buttons\\button_pc_d.dds"},
    {"CT_KB_C", "data\\gui\\buttons\\button_pc_c.dds"},
    {"CT_KB_V", "data\\gui\\buttons\\button_pc_v.dds"},
    {"CT_KB_LEFT", "data\\gui\\buttons\\button_pc_left.dds"},
    {"CT_KB_RIGHT", "data\\gui\\buttons\\button_pc_right.dds"},
    {"CT_KB_UP", "data\\gui\\buttons\\button_pc_up.dds"},
    {"CT_KB_DOWN", "data\\gui\\buttons\\button_pc_down.dds"},
    {"CT_KB_SPACE", "data\\gui\\buttons\\button_pc_space.dds"},
    {"CT_KB_TAB", "data\\gui\\buttons\\button_pc_tab.dds"},
    {"CT_KB_LSHIFT", "data\\gui\\buttons\\button_pc_shift.dds"},
    {"CT_KB_RSHIFT", "data\\gui\\buttons\\button_pc_shift.dds"},
    {"CT_KB_LCTRL", "data\\gui\\buttons\\button_pc_ctrl.dds"},
    {"CT_KB_RCTRL", "data\\gui\\buttons\\button_pc_ctrl.dds"},
    {"CT_KB_LALT", "data\\gui\\buttons\\button_pc_alt.dds"},
    {"CT_KB_RALT", "data\\gui\\buttons\\button_pc_alt.dds"},
    {"CT_KB_ENTER", "data\\gui\\buttons\\button_pc_enter.dds"},
    {"CT_KB_ESC", "data\\gui\\buttons\\button_pc_esc.dds"},
    {"CT_MOUSE_LEFT_BUTTON", "data\\gui\\buttons\\button_pc_mouse_leftbutton.dds"},
    {"CT_MOUSE_RIGHT_BUTTON", "data\\gui\\buttons\\button_pc_mouse_rightbutton.dds"},
};
// Keyboard control codes from 76 on; the codes between without a name read "UNSUPPORTED".
const char16_t* const KEY_NAMES[FIRST_UNNAMED_KEY - FIRST_KEY] = {
    u"L SHIFT",
    u"R SHIFT",
    u"L CTRL",
    u"R CTRL",
    u"L ALT",
    u"R ALT",
    u"BACKSP",
    u"TAB",
    u"L WIN",
    u"R WIN",
    u"W APPS",
    u"ENTER",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"INS",
    u"DEL",
    u"HOME",
    u"END",
    u"PGUP",
    u"PGDN",
    u"ESC",
    u"UP",
    u"DOWN",
    u"LEFT",
    u"RIGHT",
    u"SPACE",
    u" , - COMMA",
    u" . - PERIOD",
    u" - - MINUS",
    u" ` - GRAVE",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"0",
    u"1",
    u"2",
    u"3",
    u"4",
    u"5",
    u"6",
    u"7",
    u"8",
    u"9",
    u"CAPS LOCK",
    u"SCROLL LOCK",
    u"NUM LOCK",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"A",
    u"B",
    u"C",
    u"D",
    u"E",
    u"F",
    u"G",
    u"H",
    u"I",
    u"J",
    u"K",
    u"L",
    u"M",
    u"N",
    u"O",
    u"P",
    u"Q",
    u"R",
    u"S",
    u"T",
    u"U",
    u"V",
    u"W",
    u"X",
    u"Y",
    u"Z",
    u"/ - SLASH (NUMPAD)",
    u"* - MUL (NUMAPD)",
    u"- - MINUS (NUMPAD)",
    u"+ - PLUS (NUMPAD)",
    u"ENTER (NUMPAD)",
    u". / DEL (NUMPAD)",
    u"0 (NUMPAD)",
    u"1 (NUMPAD)",
    u"2 (NUMPAD)",
    u"3 (NUMPAD)",
    u"4 (NUMPAD)",
    u"5 (NUMPAD)",
    u"6 (NUMPAD)",
    u"7 (NUMPAD)",
    u"8 (NUMPAD)",
    u"9 (NUMPAD)",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"F1",
    u"F2",
    u"F3",
    u"F4",
    u"F5",
    u"F6",
    u"F7",
    u"F8",
    u"F9",
    u"F10",
    u"F11",
    u"F12",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"UNSUPPORTED",
    u"= - EQUAL",
    u"[ - L BRACKET",
    u"] - R BRACKET",
    u"; - SEMICOLON",
    u" ' - APOSTROPHE",
    u"\\ - BACKSLASH",
    u"/ - SLASH",
};

// The lookup goes from name to code only. It could not be reversed, since a code such as 18
// belongs to both ChangeTarget and PauseBack.
struct cAction
{
    const char* mName;
    int mCode;
};
// Several pause-map names share codes with play-map names.
const cAction ACTIONS[] = {
    {"Forward", 0},        {"Back", 1},           {"Left", 2},
    {"Right", 3},          {"Up", 4},             {"Down", 5},
    {"AimUp", 30},         {"AimDown", 31},       {"TurnLeft", 6},
    {"TurnRight", 7},      {"FirePrimary", 8},    {"FireSecondary", 9},
    {"NextWeaponSecondary", 10}, {"PrevWeaponSecondary", 11}, {"ChangeTarget", 18},
    {"Chaff", 13},         {"Reload", 14},        {"Flir", 15},
    {"ChangeCamera", 19},  {"LookAround", 20},    {"Zoom", 21},
    {"TimeBoost_Pad", 29}, {"SecondaryUpActivate", 34}, {"SecondaryUp", 35},
    {"SecondaryDown", 36}, {"PauseMenu", 17},     {"PauseBack", 18},
    {"PauseQuit", 19},     {"MinimapView", 20},   {"MinimapBack", 21},
    {"StartGame", 37},
};

// mSlot is an index into the profile's RefineControl field, not a code from ACTIONS. The two
// numberings differ: Up is slot 8 here but action 4, and Zoom is slot 16 but action 21.
struct cTokenSlot
{
    const char16_t* mToken;
    int mSlot;
};
// The refuel tokens have no slots of their own: RefuelHUp and RefuelHDown share 8 and 9 with Up
// and Down, RefuelVLeft and RefuelVRight share 6 and 7 with the turns. The # on both sides is part
// of the match, so #Up# is not found inside #RefuelHUp#.
const cTokenSlot TOKEN_SLOTS[] = {
    {u"#Forward#", 0},      {u"#Back#", 1},          {u"#Left#", 2},          {u"#Right#", 3},
    {u"#TurnLeft#", 6},     {u"#TurnRight#", 7},     {u"#Up#", 8},            {u"#Down#", 9},
    {u"#FirePrimary#", 10}, {u"#FireSecondary#", 11}, {u"#Zoom#", 16},        {u"#Chaff#", 13},
    {u"#TurboBoost#", 12},  {u"#Flir#", 17},         {u"#RefuelHUp#", 8},     {u"#RefuelHDown#", 9},
    {u"#RefuelVLeft#", 6},  {u"#RefuelVRight#", 7},
};

// Names whose pad picture is a row of its own.
const char* const DEVICE_NAMES[] = {"Dpad", "Aim", "Move", "RefuelHUp", "RefuelHDown", "RefuelVLeft", "RefuelVRight"};

const cPlayer* MainLocalPlayer() { return MyGameManager::GlobalManager().GetPlayer(0); }
}

// The match is exact and case-sensitive. Null for an unlisted name is an ordinary result:
// FindTokenIconTexture takes it as the sign to look at the player's bindings instead.
const char* FindIconTexture(const char* name)
{
    if (!name)
        return nullptr;
    for (const cIconRow& row : ICON_TABLE)
        if (std::strcmp(row.mName, name) == 0)
            return row.mTexture;
    return nullptr;
}

// Returns the table's name rather than the picture; FindIconTexture turns that name into the path.
// A key such as "M1_HECTOR_03" yields "_HECTOR_", while one with "_HECTOREVIL_" does not match
// that row, because the closing underscore is part of the name.
const char* FindIconNameInKey(const char* key)
{
    if (!key || !key[0])
        return nullptr;
    // The first row found in the key wins, so the table's order counts when one name contains
    // another: "AimCONTROLLER" as a key yields "Aim", whose row comes earlier.
    for (const cIconRow& row : ICON_TABLE)
        if (std::strstr(key, row.mName))
            return row.mName;
    return nullptr;
}

int GetIconTableSize() { return static_cast<int>(sizeof(ICON_TABLE) / sizeof(ICON_TABLE[0])); }

// Each row's name is resolved to a code on every call until one matches. A row whose name cannot
// be resolved is skipped, and where two rows give the same code the earlier one supplies the
// picture.
const char* FindControlIconTexture(int controlCode)
{
    for (const cControlIconRow& row : CONTROL_ICONS)
    {
        int code = -1;
        if (VInputControlFromName(row.mControlName, code) && code == controlCode)
            return row.mTexture;
    }
    return nullptr;
}

// Null means the code lies outside the keyboard range, while "UNSUPPORTED" means a key without a
// name. ReplaceControlTokens tells them apart: null leaves the token in the text, "UNSUPPORTED" is
// written into it.
const char16_t* GetKeyDisplayName(int controlCode)
{
    if (controlCode < FIRST_KEY || controlCode > LAST_KEY)
        return nullptr;
    // Code 87 gives index 11, "ENTER"; code 210 gives 134, the last entry. From 211 on the table
    // must not be indexed.
    return controlCode < FIRST_UNNAMED_KEY ? KEY_NAMES[controlCode - FIRST_KEY] : u"UNSUPPORTED";
}

// Callers must test for -1, not for zero, because 0 is the valid code of "Forward".
int FindActionByName(const char* name)
{
    if (!name)
        return -1;
    for (const cAction& action : ACTIONS)
        if (std::strcmp(action.mName, name) == 0)
            return action.mCode;
    return -1;
}

bool IsKeyboardMode() { return gKeyboardMode; }

// Changes the answer for every player whose device is not settled by a split screen.
void SetKeyboardMode(bool on) { gKeyboardMode = on; }

bool IsKeyboardPlayer(const cPlayer* player)
{
    // On a split screen each player holds one device of his own; alone, a player may use
    // either, and the last one used counts.
    const cSplitScreenState* split = cSplitScreenState::Instance();
    // The player's own device is asked only while the views are split. A null player, or a device
    // that is neither keyboard nor pad, falls through to the shared flag.
    if (player && split && split->IsSplitView())
    {
        if (player->GetDevice() == cPlayer::DEVICE_KEYBOARD)
            return true;
        if (player->GetDevice() == cPlayer::DEVICE_PAD)
            return false;
    }
    return IsKeyboardMode();
}

// Tries three sources in turn: the fixed picture table, the two fire controls, then the control
// the player's layout gives the name. Null means there is no picture to show, be it for an empty
// name, missing settings, an unbound name or a control without a picture.
const char* FindTokenIconTexture(const char* name, const cPlayer* player)
{
    if (!name || !name[0])
        return nullptr;
    if (!player)
        player = MainLocalPlayer();
    const bool keyboard = IsKeyboardPlayer(player);
    // Declared outside the loop because lookup may point into it until the table search below.
    char padName[160];
    const char* lookup = name;
    // For a pad player "Aim" is looked up as "AimCONTROLLER". Only names from DEVICE_NAMES get the
    // ending, and the longest, "RefuelVRightCONTROLLER", has 22 characters, well within the
    // buffer.
    if (!keyboard)
        for (const char* device : DEVICE_NAMES)
            if (std::strcmp(device, name) == 0)
            {
                std::snprintf(padName, sizeof(padName), "%sCONTROLLER", name);
                lookup = padName;
                break;
            }
    // The table comes before the bindings, so a name listed there shows a fixed picture:
    // "RefuelHUp" on the keyboard shows W whatever key the layout holds.
    if (const char* texture = FindIconTexture(lookup))
        return texture;

    int code = -1;
    // The fire controls do not go through the settings; their pictures depend on the device alone.
    if (std::strcmp(name, "FirePrimary") == 0 || std::strcmp(name, "FireSecondary") == 0)
    {
        // The fifth letter, just after "Fire", tells the two names apart: 'P' for primary, 'S' for
        // secondary.
        const bool primary = name[4] == 'P';
        const char* control = keyboard ? (primary ? "CT_MOUSE_LEFT_BUTTON" : "CT_MOUSE_RIGHT_BUTTON")
                                       : (primary ? "CT_PAD_RIGHT_TRIGGER" : "CT_PAD_RIGHT_SHOULDER");
        if (!VInputControlFromName(control, code))
            return nullptr;
        return FindControlIconTexture(code);
    }
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    // Without any player, not even player 0, layout 0 is used. The number picks one of the groups
    // Config0 to Config3, hence the range check that follows.
    const int layout = player ? (keyboard ? player->GetKeyboardLayout() : player->GetPadLayout()) : 0;
    if (!settings || layout < 0 || layout > 3)
        return nullptr;
    char group[64];
    if (keyboard)
    {
        std::snprintf(group, sizeof(group), "Player.Control.Win32.Config%d", layout);
        code = settings->GetGroup(group).GetControlCode(name, -1);
    }
    // Reached with -1 by every pad player, and by a keyboard player whose group gave no code for
    // the name. In the second case the keyboard layout's number also picks the pad group: layout 2
    // tries Win32.Config2, then XBox360.Config2.
    if (code == -1)
    {
        std::snprintf(group, sizeof(group), "Player.Control.XBox360.Config%d", layout);
        code = settings->GetGroup(group).GetControlCode(name, -1);
    }
    return code == -1 ? nullptr : FindControlIconTexture(code);
}

// Works in place on zero-terminated text; capacity counts char16_t units including the terminator.
// For a pad player, or without a profile, the text is left as it is, tokens included.
void ReplaceControlTokens(char16_t* text, int capacity, const cPlayer* player)
{
    // Capacity must be at least 1, since capacity - 1 is turned into an unsigned size further
    // down; 0 would become a huge limit.
    if (!text || capacity < 1 || !IsKeyboardPlayer(player ? player : MainLocalPlayer()))
        return;
    const cProfile* profile = GetProfile();
    if (!profile)
        return;
    // Each pass works on the result of the one before, so several different tokens in one text are
    // all handled.
    for (const cTokenSlot& token : TOKEN_SLOTS)
    {
        if (token.mSlot < 0 || token.mSlot >= BINDING_SLOTS)
            continue;
        // The profile holds a control code per slot, so the name shown follows the player's own
        // binding rather than the layouts in the settings.
        const char16_t* name = GetKeyDisplayName(profile->Get(cProfile::Field::RefineControl, token.mSlot));
        if (!name)
            continue;   // a binding without a key name keeps its token
        const std::u16string from(token.mToken);
        std::u16string replaced(text);
        const size_t nameLength = std::char_traits<char16_t>::length(name);
        // The search goes on behind the inserted name, so inserted text is not searched again and
        // the loop must end. In "Use #Flir#!" with the name "F" the token is found at 4, the text
        // becomes "Use F!" and the search resumes at 5.
        for (size_t at = replaced.find(from); at != std::u16string::npos; at = replaced.find(from, at + nameLength))
            replaced.replace(at, from.size(), name);
        // What does not fit the caller's buffer is cut.
        const size_t kept = std::min(replaced.size(), static_cast<size_t>(capacity - 1));
        // One unit is held back for the terminator: with capacity 8, a result of 10 characters
        // keeps 7 and the zero goes to index 7. The copy also runs when the token was not found,
        // and then writes back the same text if it fits.
        std::copy(replaced.begin(), replaced.begin() + static_cast<std::ptrdiff_t>(kept), text);
        text[kept] = 0;
    }
}
