// The player's input map and its control step: bindings from the profile and the settings,
// trigger reads with the input block, and the steering block the helicopter's driver takes.
#include "player/cPlayer.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "states/cGameState.h"
#include "core/ControlNameToCode.h"
#include "core/cProfile.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "mission/cMission.h"
#include "mission/cRefuel.h"
#include "net/cNetworkManager.h"
#include "player/cBulletTPSGameCamera.h"
#include "player/cPlayerTPSGameCamera.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMenuSystem.h"
#include "ui/cPlayerHud.h"
#include "weapons/cWeapon.h"

#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"
#include "Vision/VisError_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
// Time that UpdateControls adds to mIdleTime per idle step: 20 idle steps make one second.
constexpr float STEP_SECONDS = 0.05f;
constexpr float KEY_DEAD_ZONE = 0.2f;
constexpr float STICK_DEAD_ZONE = 0.1f;
constexpr float BUTTON_DEAD_ZONE = 0.2f;
constexpr float SECONDARY_DEAD_ZONE = 0.1f;
constexpr float WHEEL_SCALE = 300.0f;
constexpr float BOOST_PRESSED = 0.25f;
// A refused boost plays the empty cue only at or below this charge.
constexpr float BOOST_EMPTY_CHARGE = 0.2f;
// Applied once per step: after 10 steps the gunner's aim offsets are down to about 43 percent.
constexpr float SECONDARY_AIM_DECAY = 0.92f;
// A settings key the group does not hold reads as this code: the binding is left out.
constexpr int CODE_MISSING = 74;
constexpr int LAYOUT_COUNT = 4;

// The profile's key slots, with what a player without a profile gets.
enum eRefine
{
    // These numbers index both the profile's RefineControl field and REFINE_DEFAULTS, so a slot
    // can't be moved without changing both.
    REFINE_FORWARD = 0,
    REFINE_BACK = 1,
    REFINE_LEFT = 2,
    REFINE_RIGHT = 3,
    REFINE_AIM_UP = 4,
    REFINE_AIM_DOWN = 5,
    REFINE_TURN_LEFT = 6,
    REFINE_TURN_RIGHT = 7,
    REFINE_UP = 8,
    REFINE_DOWN = 9,
    REFINE_FIRE_PRIMARY = 10,
    REFINE_FIRE_SECONDARY = 11,
    REFINE_TURBO = 12,
    REFINE_CHAFF = 13,
    REFINE_NEXT_WEAPON = 14,
    REFINE_PREV_WEAPON = 15,
    REFINE_ZOOM = 16,
    REFINE_FLIR = 17,
    REFINE_MOUSE_LEFT = 18,
    // From here on the slots hold trigger numbers instead of control codes; BindKeyboard maps them
    // the other way round.
    REFINE_MOUSE_RIGHT = 19,
    REFINE_MOUSE_MIDDLE = 20,
    REFINE_COUNT = 21,
};

// Must stay in eRefine's order. The array size is fixed by REFINE_COUNT, so a forgotten entry
// would compile and read as 0.
constexpr int REFINE_DEFAULTS[REFINE_COUNT] = {
    CT_KB_W,     CT_KB_S,    CT_KB_A,    CT_KB_D,      CT_KB_UP,    CT_KB_DOWN,  CT_KB_LEFT,
    CT_KB_RIGHT, CT_KB_E,    CT_KB_Q,    CT_KB_RSHIFT, CT_KB_RCTRL, CT_KB_LALT,  CT_KB_F,
    CT_KB_1,     CT_KB_2,    CT_KB_SPACE, CT_KB_C,     cPlayer::TRIGGER_FIRE_PRIMARY,
    cPlayer::TRIGGER_FIRE_SECONDARY,     cPlayer::TRIGGER_CHAFF,
};

// The slot is not range-checked, so callers must pass an eRefine value below REFINE_COUNT.
int RefineControl(int slot)
{
    const cProfile* profile = GetProfile();
    return profile ? profile->Get(cProfile::Field::RefineControl, slot) : REFINE_DEFAULTS[slot];
}

// Pairs an action name, as the settings write it, with the input map trigger it drives.
struct cWheelAction
{
    const char* mName;
    int mTrigger;
};

// The triggers are written as plain numbers, so renumbering cPlayer's triggers means changing this
// table as well as the lists in ActivityMask and InitInputMap.
constexpr cWheelAction WHEEL_ACTIONS[] = {
    {"MOVE_FORWARD", 0},   {"MOVE_BACKWARD", 1},          {"MOVE_LEFT", 2},
    {"MOVE_RIGHT", 3},     {"MOVE_UP", 4},                {"MOVE_DOWN", 5},
    {"TURN_LEFT", 6},      {"TURN_RIGHT", 7},             {"FIRE_PRIMARY", 8},
    {"FIRE_SECONDARY", 9}, {"NEXT_WEAPON_SECONDARY", 10}, {"PREV_WEAPON_SECONDARY", 11},
    {"SKIP_GUIDED_HIT", 12}, {"CHAFF", 13},               {"RELOAD", 14},
    {"FLIR", 15},          {"TURBOBOOST", 16},            {"CAMERA_ZOOM", 21},
};

// Ignores case. The -1 for an unknown name is also the value that marks a wheel direction as
// unbound.
int WheelActionTrigger(const char* name)
{
    for (const cWheelAction& action : WHEEL_ACTIONS)
        if (strcasecmp(action.mName, name) == 0)
            return action.mTrigger;
    return -1;
}

// Triggers whose use counts as activity: fire, weapons, camera, boost.
uint64_t ActivityMask()
{
    // Bit n stands for trigger n, in 64 bits because trigger numbers go beyond 31. Moving and
    // turning (0 to 7) are left out, so a stick held over does not keep the input blocked.
    uint64_t mask = 0;
    for (int trigger = 8; trigger <= 16; ++trigger)
        mask |= uint64_t{1} << trigger;
    for (int trigger = 18; trigger <= 21; ++trigger)
        mask |= uint64_t{1} << trigger;
    return mask | (uint64_t{1} << cPlayer::TRIGGER_TIME_BOOST);
}

// May be null, which callers check before use.
cSettingsDatabase* Settings() { return MyGameManager::GlobalManager().GetSettings(); }

// Writes into the caller's buffer and returns it, so the result lives as long as that buffer. Pad
// layout 2 gives "Player.Control.XBox360.Config2", and layout 7 gives
// "Player.Control.XBox360.Config0".
const char* LayoutGroupName(bool pad, int layout, char (&name)[48])
{
    // Only four layouts exist; any other number falls back on the first.
    const int index = layout >= 0 && layout < LAYOUT_COUNT ? layout : 0;
    snprintf(name, sizeof(name), "Player.Control.%s.Config%d", pad ? "XBox360" : "Win32", index);
    return name;
}

// A settings key's control: its default when missing or empty; a name the engine does not
// know binds code 0, as the settings always did, but is reported.
int ControlSetting(const cSettingsGroup* group, const char* groupName, const char* key, int defaultCode)
{
    // A missing group reads like an empty key, so every control still gets its default when there
    // is no settings database.
    const char* name = group ? group->GetString(key) : "";
    if (!name[0])
        return defaultCode;
    const int code = ControlNameToCode(name);
    // CT_PAD_UP is the one name for which code 0 is accepted as a proper answer, so it raises no
    // warning.
    if (code == 0 && strcmp(name, "CT_PAD_UP") != 0)
        VisError_cl::Get().Warning("Player controls: %s.%s names no control (\"%s\"); code 0 is bound",
                                   VPrintableText(groupName).c_str(), VPrintableText(key).c_str(),
                                   VPrintableText(name).c_str());
    return code;
}

// A missing or non-finite setting leaves the field as it was, so whatever the caller put there
// acts as the default.
void ReadFloatKey(const cSettingsGroup& group, const char* key, float& field)
{
    float value = field;
    if (group.GetFloat(key, &value) && std::isfinite(value))
        field = value;
}

// Applied to the difference of two opposite inputs, so a near-cancelled pair becomes exactly 0.
// UpdateControls depends on that when it compares turn and pitch with 0.0f before letting the
// mouse in.
float DeadZone(float value) { return std::fabs(value) < cPlayer::INPUT_ACTIVE ? 0.0f : value; }

}

cPlayer::cPlayer() : mHud(std::make_unique<cPlayerHud>()) {}
// Defaulted here, where the headers of the HUD, the cameras and the input map are included,
// because destroying a unique_ptr needs the complete type.
cPlayer::~cPlayer() = default;
cPlayer::cPlayer(cPlayer&&) noexcept = default;
cPlayer& cPlayer::operator=(cPlayer&&) noexcept = default;

// Fills the device and layout numbers that InitInput later hands to InitInputMap, so it has to run
// first for them to count. Without a settings database all fields keep their values.
void cPlayer::ReadControlSettings()
{
    cSettingsDatabase* settings = Settings();
    if (!settings)
        return;
    const int gameMode = MyGameManager::GlobalManager().GetGameMode();
    // Game modes 1 and 2 number their players from 1: the player with index 0 reads
    // DefaultControlDevice1 there, and DefaultControlDevice0 in the other modes.
    const int place = mIndex + (gameMode == 1 || gameMode == 2 ? 1 : 0);
    const cSettingsGroup& control = settings->GetGroup("Player.Control");
    char key[40];
    snprintf(key, sizeof(key), "DefaultControlDevice%d", place);
    const char* device = control.GetString(key);
    // Searched as substrings, so one setting can name several devices: a text with both "Win32"
    // and "XBox360" sets the keyboard and pad bits together. A text with no known name gives 0.
    mDevice = (strstr(device, "Win32") ? DEVICE_KEYBOARD : 0) | (strstr(device, "XBox360") ? DEVICE_PAD : 0) |
              (strstr(device, "PS3") ? DEVICE_PS3 : 0);
    snprintf(key, sizeof(key), "DefaultControlLayout%d", place);
    int layout = mKeyboardLayout;
    if (control.GetInt(key, &layout))
        mKeyboardLayout = layout;
    // The pad layout is not taken from the settings; it starts at the first one.
    mPadLayout = 0;
    ReadFloatKey(control, "MaxControlChange", mMaxControlChange);
    // RateLimit uses this as a distance on both sides of the last value. A negative one would put
    // the lower bound of std::clamp above the upper, which is undefined.
    mMaxControlChange = std::max(mMaxControlChange, 0.0f);
    ReadFloatKey(settings->GetGroup("Global"), "PlayerDead_ReturnToMenuTimer", mDeadReturnTime);
}

// Can be called again at any time to rebuild the bindings. The order matters: settings are read
// first, old bindings are removed, then the keyboard and pad are bound, and last the stored values
// are cleared.
void cPlayer::InitInputMap(int device, int keyboardLayout, int padLayout)
{
    if (cSettingsDatabase* settings = Settings())
    {
        // The damage curves and the helicopter tuning are read again with every rebuild.
        ReadSettings(*settings);

        // The setting is a percentage, so 150 becomes a factor of 1.5. It starts from 100 on each
        // rebuild, so a missing key means a factor of 1, not the previous one.
        float sensitivity = 100.0f;
        ReadFloatKey(settings->GetGroup("Player.Control"), "Sensitivity", sensitivity);
        mSensitivity = sensitivity * 0.01f;

        const cSettingsGroup& mouse = settings->GetGroup("MouseParams");
        ReadFloatKey(mouse, "SensitivityMin", mMouseSteering.mSensitivityMin);
        ReadFloatKey(mouse, "SensitivityMax", mMouseSteering.mSensitivityMax);
        ReadFloatKey(mouse, "MoveWeight", mMouseSteering.mMoveWeight);
        ReadFloatKey(mouse, "TurnMulH", mMouseSteering.mTurnMulH);
        ReadFloatKey(mouse, "TurnMulV", mMouseSteering.mTurnMulV);
        float turnAtMax = mMouseSteering.mTurnAtMax;
        ReadFloatKey(mouse, "TurnAtMaxCurve", turnAtMax);
        // It divides the mouse motion.
        if (turnAtMax > 0.0f)
            mMouseSteering.mTurnAtMax = turnAtMax;
        float points[cControlCurve::POINT_COUNT];
        for (int i = 0; i < cControlCurve::POINT_COUNT; ++i)
            points[i] = mMouseSteering.mMoveToTurnCurve.GetPointPercent(i);
        if (mouse.GetFloatArray11("MoveToTurnCurve", points))
        {
            // A broken point becomes 100 percent by itself, so the rest of the curve is still
            // used.
            for (float& point : points)
                if (!std::isfinite(point))
                    point = 100.0f;
            mMouseSteering.mMoveToTurnCurve = cControlCurve(points);
        }
        // The mouse speed is not part of the settings read here, so the current one is passed
        // again along with the new range.
        SetMouseSensitivity(mMouseSteering.mSensitivityMin, mMouseSteering.mSensitivityMax,
                            mMouseSteering.mMouseSpeed);

    }

    mDevice = device;
    mKeyboardLayout = keyboardLayout;
    mPadLayout = padLayout;
    // The map is created once and reused by later rebuilds, which is why the triggers have to be
    // unmapped by hand below.
    if (!mInputMap)
        mInputMap = std::make_unique<VInputMap>(INPUT_TRIGGERS, INPUT_ALTERNATIVES);
    // Stays at -1 unless BindKeyboard finds a value in its layout group.
    mAutoZoomTime = -1.0f;
    // 29 (time boost) is bound below too: without it each rebuild added one more binding.
    static constexpr int UNMAPPED[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 18, 13, 14,
                                       15, 19, 20, 21, 30, 31, 34, 35, 36, 16, 37, 38, 39, 29};
    // MapTrigger adds to what a trigger already has, which is how one trigger gets several keys.
    // Old bindings left in place would pile up and stay active after a layout change.
    for (int trigger : UNMAPPED)
        mInputMap->UnmapTrigger(trigger);
    // Without this reset, a new layout that leaves the wheel unbound would still have
    // ReadInputValue treat the old triggers as wheel triggers and scale them.
    mWheelUpTrigger = -1;
    mWheelDownTrigger = -1;

    char padGroup[48];
    // Read from the pad's group even when only the keyboard is bound. The default of 1 makes the
    // secondary climb keys work while the activate control is held; 0 or less makes them work
    // while it is released.
    int pushed = 1;
    if (cSettingsDatabase* settings = Settings())
        (void)settings->GetGroup(LayoutGroupName(true, padLayout, padGroup)).GetInt("SecondaryUpActiveIfPushed", &pushed);
    mSecondaryUpActiveIfPushed = pushed > 0;
    mMouseSteering.mEnabled = (device & DEVICE_KEYBOARD) != 0;
    // Both bits may be set. The triggers then carry keyboard and pad bindings side by side.
    if (device & DEVICE_KEYBOARD)
        BindKeyboard(keyboardLayout);
    if (device & DEVICE_PAD)
        BindPad(padLayout);
    mActivityMask = ActivityMask();
    std::fill(std::begin(mInputValues), std::end(mInputValues), 0.0f);
}

// Expects InitInputMap to have created and emptied the map. Flight, fire and weapon keys come from
// the profile's slots, the remaining ones from the layout's settings group or from fixed keys.
void cPlayer::BindKeyboard(int layout)
{
    VInputDeviceManagerPC& devices = VInputDeviceManagerPC::Get();
    VKeyboardPC& keys = devices.GetKeyboard();
    VMousePC& mouse = devices.GetMouse();
    char groupName[48];
    LayoutGroupName(false, layout, groupName);
    cSettingsDatabase* settings = Settings();
    const cSettingsGroup* group = settings ? &settings->GetGroup(groupName) : nullptr;
    // Two kinds of binding: this one reports a value for as long as the key is down, while hit
    // reports a press once, so holding the key does not step weapons or modes repeatedly.
    const VInputOptions key = VInputOptions::Value(KEY_DEAD_ZONE);
    const VInputOptions hit = VInputOptions::Once();
    VInputMap& map = *mInputMap;

    // Each pair is a trigger and the profile slot that holds its key. The layout's settings group
    // has no say over these.
    static constexpr int AXES[][2] = {
        {TRIGGER_FORWARD, REFINE_FORWARD}, {TRIGGER_BACK, REFINE_BACK},       {TRIGGER_LEFT, REFINE_LEFT},
        {TRIGGER_RIGHT, REFINE_RIGHT},     {TRIGGER_UP, REFINE_UP},           {TRIGGER_DOWN, REFINE_DOWN},
        {TRIGGER_AIM_UP, REFINE_AIM_UP},   {TRIGGER_AIM_DOWN, REFINE_AIM_DOWN}, {TRIGGER_TURN_LEFT, REFINE_TURN_LEFT},
        {TRIGGER_TURN_RIGHT, REFINE_TURN_RIGHT}, {TRIGGER_FIRE_PRIMARY, REFINE_FIRE_PRIMARY},
        {TRIGGER_FIRE_SECONDARY, REFINE_FIRE_SECONDARY},
    };
    for (const auto& [trigger, slot] : AXES)
        (void)map.MapTrigger(trigger, keys, RefineControl(slot), key);
    (void)map.MapTrigger(TRIGGER_NEXT_WEAPON_SECONDARY, keys, RefineControl(REFINE_NEXT_WEAPON), hit);
    (void)map.MapTrigger(TRIGGER_PREV_WEAPON_SECONDARY, keys, RefineControl(REFINE_PREV_WEAPON), hit);
    // The skip keys are fixed and overlap with other bindings: Enter is also the default for
    // changing target and for starting the game.
    for (int control : {CT_KB_ENTER, CT_KB_SPACE, CT_KB_ESC})
        (void)map.MapTrigger(TRIGGER_SKIP_GUIDED_HIT, keys, control, hit);
    for (int control : {CT_MOUSE_LEFT_BUTTON, CT_MOUSE_RIGHT_BUTTON, CT_MOUSE_MIDDLE_BUTTON})
        (void)map.MapTrigger(TRIGGER_SKIP_GUIDED_HIT, mouse, control, hit);
    (void)map.MapTrigger(TRIGGER_CHANGE_TARGET, keys, ControlSetting(group, groupName, "ChangeTarget", CT_KB_ENTER),
                         hit);
    // Chaff and reload share a key, and so do the vision mode and the camera change.
    (void)map.MapTrigger(TRIGGER_CHAFF, keys, RefineControl(REFINE_CHAFF), hit);
    (void)map.MapTrigger(TRIGGER_RELOAD, keys, RefineControl(REFINE_CHAFF), hit);
    (void)map.MapTrigger(TRIGGER_FLIR, keys, RefineControl(REFINE_FLIR), hit);
    (void)map.MapTrigger(TRIGGER_CHANGE_CAMERA, keys, RefineControl(REFINE_FLIR), hit);
    (void)map.MapTrigger(TRIGGER_ZOOM, keys, RefineControl(REFINE_ZOOM), key);
    (void)map.MapTrigger(TRIGGER_TURBO_BOOST, keys, RefineControl(REFINE_TURBO), key);
    // The secondary climb controls default to CONTROL_CODE_NONE, so they get a key only where the
    // layout names one.
    const VInputOptions secondary = VInputOptions::Value(SECONDARY_DEAD_ZONE);
    (void)map.MapTrigger(TRIGGER_SECONDARY_UP_ACTIVATE, keys,
                         ControlSetting(group, groupName, "SecondaryUpActivate", CONTROL_CODE_NONE), secondary);
    (void)map.MapTrigger(TRIGGER_SECONDARY_UP, keys, ControlSetting(group, groupName, "SecondaryUp", CONTROL_CODE_NONE),
                         secondary);
    (void)map.MapTrigger(TRIGGER_SECONDARY_DOWN, keys,
                         ControlSetting(group, groupName, "SecondaryDown", CONTROL_CODE_NONE), secondary);
    (void)map.MapTrigger(TRIGGER_TIME_BOOST, keys, ControlSetting(group, groupName, "TimeBoost", CT_KB_X), key);
    if (group)
        ReadFloatKey(*group, "AutoZoomTime", mAutoZoomTime);

    // The mouse buttons name the trigger they drive, not a control.
    static constexpr int BUTTONS[][2] = {{CT_MOUSE_LEFT_BUTTON, REFINE_MOUSE_LEFT},
                                         {CT_MOUSE_RIGHT_BUTTON, REFINE_MOUSE_RIGHT},
                                         {CT_MOUSE_MIDDLE_BUTTON, REFINE_MOUSE_MIDDLE}};
    // Here the slot supplies the trigger and the button is the fixed part, the reverse of the AXES
    // loop. With the defaults, the left button joins right Shift on TRIGGER_FIRE_PRIMARY.
    for (const auto& [button, slot] : BUTTONS)
        (void)map.MapTrigger(RefineControl(slot), mouse, button, VInputOptions::Value(BUTTON_DEAD_ZONE));

    // The wheel drives actions by name; a name the game does not know binds nothing.
    const struct
    {
        const char* mKey;
        int* mTrigger;
    } wheels[] = {{"MouseWheelUp", &mWheelUpTrigger}, {"MouseWheelDown", &mWheelDownTrigger}};
    // For example, MouseWheelUp set to "flir" gives trigger 15, which is stored in mWheelUpTrigger
    // so that ReadInputValue knows to treat that trigger as a wheel.
    for (const auto& wheel : wheels)
    {
        const char* action = group ? group->GetString(wheel.mKey) : "";
        if (!action[0])
            continue;
        const int trigger = WheelActionTrigger(action);
        if (trigger < 0)
        {
            VisError_cl::Get().Warning("Player controls: %s.%s names no action (\"%s\"); the wheel is not bound",
                                       VPrintableText(groupName).c_str(), VPrintableText(wheel.mKey).c_str(),
                                       VPrintableText(action).c_str());
            continue;
        }
        *wheel.mTrigger = trigger;
        (void)map.MapTriggerAxis(trigger, mouse, CT_MOUSE_WHEEL_UP, CT_MOUSE_WHEEL_DOWN, VInputOptions::Value(0.0f));
    }
    (void)map.MapTrigger(TRIGGER_START_GAME, keys, ControlSetting(group, groupName, "StartGame", CT_KB_ENTER), hit);
}

// Without a pad at mPadIndex nothing is bound and the rest of the rebuild goes on. Controls that
// the layout's group does not name get the defaults given here.
void cPlayer::BindPad(int layout)
{
    VPadPC* pad = VInputDeviceManagerPC::Get().GetPad(mPadIndex);
    if (!pad)
        return;
    char groupName[48];
    LayoutGroupName(true, layout, groupName);
    char keyboardName[48];
    LayoutGroupName(false, layout, keyboardName);
    cSettingsDatabase* settings = Settings();
    const cSettingsGroup* group = settings ? &settings->GetGroup(groupName) : nullptr;
    const cSettingsGroup* keyboardGroup = settings ? &settings->GetGroup(keyboardName) : nullptr;
    const VInputOptions stick = VInputOptions::Value(STICK_DEAD_ZONE);
    const VInputOptions button = VInputOptions::Value(BUTTON_DEAD_ZONE);
    const VInputOptions hit = VInputOptions::Once();
    VInputMap& map = *mInputMap;
    auto bind = [&](int trigger, const char* key, int defaultCode, const VInputOptions& options) {
        (void)map.MapTrigger(trigger, *pad, ControlSetting(group, groupName, key, defaultCode), options);
    };

    // Look-around lives in the keyboard group of the same number, and only where it is set.
    const int lookAround = ControlSetting(keyboardGroup, keyboardName, "LookAround", CODE_MISSING);
    // CODE_MISSING was passed as the default, so getting it back means the key is not set and the
    // trigger stays unbound.
    if (lookAround != CODE_MISSING)
        (void)map.MapTrigger(TRIGGER_LOOK_AROUND, *pad, lookAround, button);
    bind(TRIGGER_FORWARD, "Forward", CT_PAD_RIGHT_THUMB_STICK_UP, stick);
    bind(TRIGGER_BACK, "Back", CT_PAD_RIGHT_THUMB_STICK_DOWN, stick);
    bind(TRIGGER_LEFT, "Left", CT_PAD_LEFT_THUMB_STICK_LEFT, stick);
    bind(TRIGGER_RIGHT, "Right", CT_PAD_LEFT_THUMB_STICK_RIGHT, stick);
    bind(TRIGGER_UP, "Up", CT_PAD_LEFT_THUMB_STICK_UP, stick);
    bind(TRIGGER_DOWN, "Down", CT_PAD_LEFT_THUMB_STICK_DOWN, stick);
    // By default aiming up and down uses the same left stick directions as climbing.
    // UpdateControls then sees equal pitch and vertical values and uses its "same" case to sort
    // them out.
    bind(TRIGGER_AIM_UP, "AimUp", CT_PAD_LEFT_THUMB_STICK_UP, stick);
    bind(TRIGGER_AIM_DOWN, "AimDown", CT_PAD_LEFT_THUMB_STICK_DOWN, stick);
    bind(TRIGGER_TURN_LEFT, "TurnLeft", CT_PAD_RIGHT_THUMB_STICK_LEFT, stick);
    bind(TRIGGER_TURN_RIGHT, "TurnRight", CT_PAD_RIGHT_THUMB_STICK_RIGHT, stick);
    bind(TRIGGER_FIRE_PRIMARY, "FirePrimary", CT_PAD_RIGHT_TRIGGER, button);
    bind(TRIGGER_FIRE_SECONDARY, "FireSecondary", CT_PAD_LEFT_TRIGGER, button);
    // An optional second control for the same trigger; the one bound just above keeps working
    // beside it.
    const int secondFire = ControlSetting(group, groupName, "FireSecondary2", CODE_MISSING);
    if (secondFire != CODE_MISSING)
        (void)map.MapTrigger(TRIGGER_FIRE_SECONDARY, *pad, secondFire, button);
    bind(TRIGGER_NEXT_WEAPON_SECONDARY, "NextWeaponSecondary", CT_PAD_RIGHT, hit);
    bind(TRIGGER_PREV_WEAPON_SECONDARY, "PrevWeaponSecondary", CT_PAD_LEFT, hit);
    // These buttons skip a guided hit in every layout, whatever else they are bound to.
    for (int control : {CT_PAD_A, CT_PAD_B, CT_PAD_X, CT_PAD_Y, CT_PAD_LEFT_SHOULDER, CT_PAD_RIGHT_SHOULDER})
        (void)map.MapTrigger(TRIGGER_SKIP_GUIDED_HIT, *pad, control, hit);
    bind(TRIGGER_CHANGE_TARGET, "ChangeTarget", CT_PAD_A, hit);
    bind(TRIGGER_CHAFF, "Chaff", CT_PAD_X, hit);
    bind(TRIGGER_RELOAD, "Reload", CT_PAD_Y, hit);
    bind(TRIGGER_FLIR, "Flir", CT_PAD_B, hit);
    const VInputOptions secondary = VInputOptions::Value(SECONDARY_DEAD_ZONE);
    bind(TRIGGER_SECONDARY_UP_ACTIVATE, "SecondaryUpActivate", CONTROL_CODE_NONE, secondary);
    bind(TRIGGER_SECONDARY_UP, "SecondaryUp", CONTROL_CODE_NONE, secondary);
    bind(TRIGGER_SECONDARY_DOWN, "SecondaryDown", CONTROL_CODE_NONE, secondary);
    bind(TRIGGER_CHANGE_CAMERA, "ChangeCamera", CT_PAD_Y, hit);
    // Shares the left trigger with secondary fire by default, so one pull does both.
    bind(TRIGGER_ZOOM, "Zoom", CT_PAD_LEFT_TRIGGER, button);
    bind(TRIGGER_TURBO_BOOST, "TurboBoost", CT_PAD_LEFT_THUMB, button);
    bind(TRIGGER_TIME_BOOST, "TimeBoost", CT_MOUSE_LEFT_BUTTON, button);
    bind(TRIGGER_START_GAME, "StartGame", CT_PAD_A, hit);
    (void)map.MapTrigger(TRIGGER_BUTTON_A, *pad, CT_PAD_A, hit);
    (void)map.MapTrigger(TRIGGER_BUTTON_Y, *pad, CT_PAD_Y, hit);
}

// Puts the input into its starting state. A device or layout of -1 means none was chosen, and then
// the keyboard with its first layout is bound.
void cPlayer::InitInput()
{
    if (mDevice == -1 || mKeyboardLayout == -1 || mPadLayout == -1)
        InitInputMap(DEVICE_KEYBOARD, 0, 0);
    else
        InitInputMap(mDevice, mKeyboardLayout, mPadLayout);
    // Keeps a button still held from before, such as the one that started the game, from firing at
    // once. StepInput lifts the block after a step without masked activity.
    mInputBlocked = true;
    mIdleThisStep = false;
    mIdleTime = 0.0f;
    std::fill(std::begin(mSteer), std::end(mSteer), 0.0f);
    std::fill(std::begin(mSteerFiltered), std::end(mSteerFiltered), 0.0f);
    mMouseSteering.mSmoothedX = mMouseSteering.mSmoothedY = 0.0f;
    mBoostCueArmed = true;
    mFiringPrimary = mFiringSecondary = false;
    mFollowedBullet.Set(nullptr);
}

// The reads of this file go through here, because a read also has side effects: it notes activity,
// ends idleness and records the value for the key watches. Dropping a read whose result seems
// unused would change those. A trigger out of range reads 0.
float cPlayer::ReadInputValue(int trigger)
{
    if (trigger < 0 || trigger >= INPUT_TRIGGERS)
        return 0.0f;
    float value = Vision::IsConsoleActive() || !mInputMap ? 0.0f : mInputMap->GetTrigger(trigger);
    if (trigger == mWheelUpTrigger || trigger == mWheelDownTrigger)
    {
        // With both directions on one trigger, either way of turning the wheel counts, so only the
        // size matters. With two triggers each keeps one sign, so a single turn does not set off
        // both actions.
        if (mWheelUpTrigger == mWheelDownTrigger)
            value = std::fabs(value);
        else if ((trigger == mWheelUpTrigger && value > 0.0f) || (trigger == mWheelDownTrigger && value < 0.0f))
            value = 0.0f;
        value *= WHEEL_SCALE;
    }
    // Noted before the block is applied. StepInput needs to see a button that is still held while
    // its value is being withheld.
    if (value != 0.0f && (mActivityMask & (uint64_t{1} << trigger)) != 0)
        mActivitySeen = true;
    // Blocked reads return before the idle test, so a blocked step counts as idle.
    if (mInputBlocked)
    {
        mInputValues[trigger] = 0.0f;
        return 0.0f;
    }
    if (value > INPUT_ACTIVE)
        mIdleThisStep = false;
    mInputValues[trigger] = value;
    return value;
}

// An explicitly assigned role wins. Otherwise, outside game mode 1 the player with index 0 has
// every role and the others none; in mode 1 the role follows from the unit's seats, and a player
// sitting in both gets both bits.
int cPlayer::GetControlRole() const
{
    if (mRole != 0)
        return mRole;
    if (MyGameManager::GlobalManager().GetGameMode() != 1)
        return mIndex == 0 ? ROLE_ALL : 0;
    const auto* unit = dynamic_cast<const cAiUnit*>(mControlledUnit.Get());
    if (!unit)
        return 0;
    return (unit->mLocalControllers[0] == this ? ROLE_DRIVER : 0) |
           (unit->mLocalControllers[1] == this ? ROLE_GUNNER : 0);
}

cRefTargetEntity* cPlayer::GetFollowedBullet() const { return mFollowedBullet.Get(); }

// Moves the stored value toward the input by at most mMaxControlChange per call. With a limit of
// 0.1 and a stored 0.5, an input of 1 gives 0.6, then 0.7 on the next step. It must be called once
// per axis and step, or the axis would move faster.
float cPlayer::RateLimit(int axis, float value)
{
    const float previous = mSteerFiltered[axis];
    const float limited = std::clamp(value, previous - mMaxControlChange, previous + mMaxControlChange);
    mSteerFiltered[axis] = limited;
    return limited;
}

// Turns one step's input into mSteer: 0 move, 1 side, 2 climb, 3 the helicopter's turn, 4 and 5
// the turn and pitch of the aim, 6 and 7 primary and secondary fire. The inputs are gathered and
// shaped first, then shared out by role, then scaled, and the fire entries are acted on last.
void cPlayer::UpdateControls()
{
    mMouseTurnH = mMouseTurnV = 0.0f;
    if (!mInputMap || Vision::IsConsoleActive())
        return;
    // Cleared before the overlay test, so a hidden overlay leaves the helicopter with no steering
    // at all.
    std::fill(std::begin(mSteer), std::end(mSteer), 0.0f);
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    if (overlay && overlay->IsHidden())
        return;

    auto* unit = dynamic_cast<cAiUnit*>(mControlledUnit.Get());
    const int role = GetControlRole();
    const bool driver = (role & ROLE_DRIVER) != 0;
    const bool gunner = (role & ROLE_GUNNER) != 0;
    bool controllable = unit != nullptr;
    // A followed bullet has the view: the helicopter takes no steering then.
    bool guided = GetFollowedBullet() != nullptr;
    bool cameraChange = false;
    // The driver camera's gunner views (its view kinds 2 and 3) leave the weapons to the gunner.
    cPlayerTPSGameCamera* driverCamera = GetDriverCamera();
    const cCameraSettings* view = driverCamera ? driverCamera->GetSetting(driverCamera->GetCurrentSetting()) : nullptr;
    const bool gunnerView = view && (view->mViewKind == 2 || view->mViewKind == 3);
    // Also keeps the camera key from being read, so it does nothing while a bullet is followed.
    if (guided)
        controllable = false;
    else if (controllable)
        cameraChange = ReadInputValue(TRIGGER_CHANGE_CAMERA) > INPUT_ACTIVE && IsCameraChangeAllowed();
    const int actionMode = unit ? unit->GetActionMode() : 0;

    // Gives positive minus negative, so left is the positive direction for side and turn. Both
    // triggers are read in a fixed order, and both end up recorded for the key watches.
    auto axis = [this](int positive, int negative) {
        const float plus = ReadInputValue(positive);
        return DeadZone(plus - ReadInputValue(negative));
    };
    float move = axis(TRIGGER_FORWARD, TRIGGER_BACK);
    float side = axis(TRIGGER_LEFT, TRIGGER_RIGHT);
    float vertical = axis(TRIGGER_UP, TRIGGER_DOWN);
    float turn = axis(TRIGGER_TURN_LEFT, TRIGGER_TURN_RIGHT);
    float pitch = axis(TRIGGER_AIM_UP, TRIGGER_AIM_DOWN);

    float mouseH = 0.0f;
    float mouseV = 0.0f;
    if (mMouseSteering.mEnabled)
    {
        const MyGameManager& game = MyGameManager::GlobalManager();
        cMouseSteering& mouse = mMouseSteering;
        const float dx = std::isfinite(game.mStepInputX) ? game.mStepInputX : 0.0f;
        const float dy = std::isfinite(game.mStepInputY) ? game.mStepInputY : 0.0f;
        // Blends the new motion with the smoothed one. With a weight of 0.25 and a steady input of
        // 8, the result goes from 0 to 2, then to 3.5, and on toward 8.
        mouse.mSmoothedX = mouse.mMoveWeight * dx + (1.0f - mouse.mMoveWeight) * mouse.mSmoothedX;
        mouse.mSmoothedY = mouse.mMoveWeight * dy + (1.0f - mouse.mMoveWeight) * mouse.mSmoothedY;
        // The smoothed motion is measured in units of mTurnAtMax. The curve is read at 1 at most,
        // but the factor in front is not capped: with mTurnAtMax at 10, a motion of 20 reads the
        // curve at 1 and still doubles the result.
        const float k = 1.0f / mouse.mTurnAtMax;
        mouseH = mouse.mTurnMulH * mouse.mSmoothedX * k *
                 mouse.mMoveToTurnCurve.Evaluate(std::min(std::fabs(mouse.mSmoothedX) * k, 1.0f));
        mouseV = mouse.mTurnMulV * mouse.mSmoothedY * k *
                 mouse.mMoveToTurnCurve.Evaluate(std::min(std::fabs(mouse.mSmoothedY) * k, 1.0f));
        if (!std::isfinite(mouseH) || !std::isfinite(mouseV))
        {
            // The smoothed values feed into the next step, so a non-finite one would never go away
            // by itself.
            mouse.mSmoothedX = mouse.mSmoothedY = 0.0f;
            mouseH = mouseV = 0.0f;
        }
    }
    const cProfile* profile = GetProfile();
    // Applied to the keys and sticks as well as to the mouse, and only to pitch.
    const float invert = profile && profile->Get(cProfile::Field::InvertY) != 0 ? -1.0f : 1.0f;
    // Keys and sticks win over the mouse.
    pitch *= invert;
    if (pitch == 0.0f && invert * mouseV != 0.0f)
        pitch = invert * mouseV;
    if (turn == 0.0f && mouseH != 0.0f)
        turn = mouseH;

    const bool activatePushed = ReadInputValue(TRIGGER_SECONDARY_UP_ACTIVATE) > INPUT_ACTIVE;
    // The secondary controls are active when the button state equals the layout's flag. With the
    // flag set that means while it is held; with the flag clear, while it is not.
    if (activatePushed == mSecondaryUpActiveIfPushed && (actionMode == 0 || actionMode == 9))
    {
        const float up = ReadInputValue(TRIGGER_SECONDARY_UP);
        // Replaces the normal climb input. Pitch is zeroed so that the same stick does not aim as
        // well.
        vertical = up - ReadInputValue(TRIGGER_SECONDARY_DOWN);
        pitch = 0.0f;
        mSecondaryUpActive = true;
        if (!mSecondaryUpActiveIfPushed)
        {
            // Only in the mode that needs no button: the gunner's aim drifts back to the middle a
            // little each step.
            mGunnerAimYaw *= SECONDARY_AIM_DECAY;
            mGunnerAimPitch *= SECONDARY_AIM_DECAY;
        }
    }
    else
        mSecondaryUpActive = false;
    // Taken before the climb input can be changed below. It is true when one stick drives both
    // climb and pitch, and also when both are 0.
    const bool same = pitch == vertical;
    // Look-around takes the turn and climb inputs for the view; the gunner's aim offsets
    // slow the helicopter's turn toward the edge they press against.
    const cAimLimitFactors limits = ComputeAimLimitFactors(driverCamera, unit, guided);
    const bool lookAround = controllable && driverCamera && driverCamera->IsLookEnabled() &&
                            ReadInputValue(TRIGGER_LOOK_AROUND) > INPUT_ACTIVE;
    const bool aiming = std::fabs(turn) > INPUT_ACTIVE || std::fabs(pitch) > INPUT_ACTIVE;
    HandLookOffsets(driverCamera, limits, lookAround, aiming, turn, vertical);

    // Fire is on or off from here on; how far a trigger is pulled no longer matters.
    const float fire1 = std::fabs(ReadInputValue(TRIGGER_FIRE_PRIMARY)) >= INPUT_ACTIVE ? 1.0f : 0.0f;
    const float fire2 = std::fabs(ReadInputValue(TRIGGER_FIRE_SECONDARY)) >= INPUT_ACTIVE ? 1.0f : 0.0f;

    // A stick pushed diagonally reaches the corner of the square, not the circle.
    if (move != 0.0f && side != 0.0f)
    {
        // A full diagonal of (0.71, 0.71) has length 1 and a larger part of 0.71, so the scale is
        // about 1.41 and both become 1. Two keys at (1, 1) go to 1.41 each, which the clamp below
        // cuts back to 1.
        const float length = std::sqrt(move * move + side * side);
        const float scale = length / std::max(std::fabs(move), std::fabs(side));
        move *= scale;
        side *= scale;
    }
    if (guided)
    {
        // Climb input takes precedence over aim pitch for steering the bullet, and either fire
        // trigger counts as fire.
        SteerFollowedBullet(turn, vertical != 0.0f ? -vertical : -pitch, fire1 != 0.0f || fire2 != 0.0f);
        // The bullet has used up these inputs. The rate limits below still run on the zeros, so
        // the helicopter's movement eases out instead of stopping dead.
        turn = pitch = vertical = side = move = 0.0f;
    }
    if (!controllable)
        turn = vertical = side = move = 0.0f;

    if (driver)
    {
        mSteer[0] = RateLimit(0, std::clamp(move, -1.0f, 1.0f));
        mSteer[1] = RateLimit(1, std::clamp(side, -1.0f, 1.0f));
        const float climb = RateLimit(2, std::clamp(vertical, -1.0f, 1.0f));
        // With both seats, one turn input moves the aim and the helicopter together, and the
        // helicopter's part is scaled by the aim limits. Climb is scaled the same way only when
        // the stick also pitches the aim.
        if (gunner)
        {
            mSteer[5] = pitch;
            mSteer[2] = climb * (same ? (vertical >= 0.0f ? limits.mPitchNeg : limits.mPitchPos) : 1.0f);
            mSteer[4] = turn;
            mSteer[3] = turn * (turn >= 0.0f ? limits.mYawNeg : limits.mYawPos);
        }
        else
        {
            mSteer[2] = climb;
            // A stick shared by climb and pitch only climbs for a driver without the gunner's
            // seat.
            mSteer[5] = same ? 0.0f : pitch;
            mSteer[4] = 0.0f;
            mSteer[3] = turn;
        }
        // The unit's own cooldown and overheat decide whether a chaff goes out.
        if (!guided && std::fabs(ReadInputValue(TRIGGER_CHAFF)) > INPUT_ACTIVE && unit)
            unit->LaunchChaff();
        // Called even without a unit, so that a boost sound still playing gets stopped.
        UpdateBoost(unit, ReadInputValue(TRIGGER_TURBO_BOOST) > BOOST_PRESSED);
    }

    if (guided)
    {
        // Null when the bullet is followed without its view; looking around then has nothing to
        // act on.
        cBulletTPSGameCamera* camera = mBulletViewActive ? GetBulletCamera() : nullptr;
        // The bullet view looks around within its mode's ranges.
        if (camera)
            camera->SetLookOffset(ReadInputValue(TRIGGER_TURN_LEFT) - ReadInputValue(TRIGGER_TURN_RIGHT),
                                  ReadInputValue(TRIGGER_AIM_DOWN) - ReadInputValue(TRIGGER_AIM_UP));
        if (std::fabs(ReadInputValue(TRIGGER_SKIP_GUIDED_HIT)) > INPUT_ACTIVE)
        {
            // The view refuses a skip until the bullet has flown its skip time; a bullet followed
            // without a view is simply let go.
            if (cBulletTPSGameCamera* viewing = IsGunnerCameraActive() ? GetBulletCamera() : camera)
                guided = !viewing->EndBulletView(false);
            else
            {
                mFollowedBullet.Clear();
                guided = false;
            }
        }
    }

    // The camera key asks the driver camera for its next fitting setting; the step blends to it.
    const bool weaponsHere = (!gunnerView || gunner) && !guided;
    if (cameraChange && driverCamera && ((driver && !guided) || weaponsHere))
        driverCamera->SelectCameraSetting(-1, false);

    // Runs after the driver's part on purpose: it replaces the aim entries 4 and 5 set there.
    // Where it is skipped, the fire entries stay 0, and ApplyFireGate stops any group still
    // firing.
    if ((!gunnerView || gunner) && !guided)
    {
        mSteer[5] = pitch;
        mSteer[4] = turn;
        mSteer[7] = fire2;
        mSteer[6] = fire1;
        if (unit)
        {
            MarkEmptyWeapons(*unit, fire1 != 0.0f, fire2 != 0.0f);
            SelectSecondaryWeapon(*unit);
        }
        // Lock cycling is the aiming's; read so the mission's key watches see it.
        (void)ReadInputValue(TRIGGER_CHANGE_TARGET);
    }
    // Sensitivity covers the turn and the aim but not moving, strafing or climbing. It comes after
    // both roles have written their entries, so each is scaled once.
    for (int index : {3, 4, 5})
        mSteer[index] *= mSensitivity;

    if (!guided)
    {
        // Despite the names, mMouseTurnH carries the pitch entry and mMouseTurnV the turn entry,
        // both with the sensitivity already in them.
        mMouseTurnH = mSteer[5];
        mMouseTurnV = driver ? mSteer[3] : mSteer[4];
        if (driver)
            mMouseTurnH *= mMouseTurnH >= 0.0f ? limits.mPitchPos : limits.mPitchNeg;
        // The view turns no faster than the helicopter is let turn.
        if (const auto* heli = dynamic_cast<const cHeliAI*>(unit))
            if (const cHeliDriver* heliDriver = heli->GetHeliDriver();
                heliDriver && std::isfinite(heliDriver->mTurnFactor))
                mMouseTurnV *= heliDriver->mTurnFactor;
        // The coupled hose is steered with the movement keys only.
        if (const cRefuel* refuel = cRefuel::Find(); refuel && refuel->IsActive())
            mMouseTurnH = mMouseTurnV = 0.0f;
        if (gunner)
        {
            // Zooming in starts the zoom lock of the aiming (the view's zoom is the camera's).
            const int mode = MyGameManager::GlobalManager().GetGameMode();
            // During play in game modes 1 and 2 the zoom works only from a gunner view; otherwise
            // it is open to any view with a zoom range.
            const bool zoomAllowed = !cGameState::IsPlayState() || (mode != 1 && mode != 2) || gunnerView;
            // Without a driver camera the zoom lock still arms; the view has nothing to narrow.
            const bool hasRange = !driverCamera || driverCamera->HasZoomRange();
            if (zoomAllowed && hasRange && std::fabs(ReadInputValue(TRIGGER_ZOOM)) > INPUT_ACTIVE)
            {
                if (driverCamera)
                    driverCamera->ZoomIn();
                // Set only from 0, so holding the key does not restart the lock. Letting go puts
                // it back to 0 below.
                if (mZoomState == 0 && !gunnerView)
                    mZoomState = 2;
            }
            else
            {
                if (driverCamera)
                    driverCamera->ZoomOut();
                mZoomState = 0;
            }
            if (controllable && ReadInputValue(TRIGGER_FLIR) > INPUT_ACTIVE)
                CycleFlirMode();
        }
    }

    // The driver's control scale weakens the stick while the helicopter is knocked about.
    if (auto* heli = dynamic_cast<cHeliAI*>(unit))
        if (const cHeliDriver* heliDriver = heli->GetHeliDriver())
            for (int index = 0; index < 4; ++index)
                mSteer[index] *= heliDriver->GetControlScale();

    // From here the steering is final. ApplyFireGate has to come after everything that writes
    // entries 6 and 7.
    StepDeadTimer();
    ApplyFireGate(unit);

    // StepInput sets the flag before this call, and any unblocked read above INPUT_ACTIVE clears
    // it. A single active read therefore starts the idle time again from 0.
    if (mIdleThisStep)
    {
        if (!(overlay && overlay->IsHidden()))
            mIdleTime += STEP_SECONDS;
    }
    else
        mIdleTime = 0.0f;
}

// Handles the primary and secondary group alike, except that only the secondary has the
// out-of-rockets cue. A group without a selected weapon is passed over.
void cPlayer::MarkEmptyWeapons(cAiUnit& unit, bool firePrimary, bool fireSecondary)
{
    // Fire on an empty weapon shows on this HUD; fire on a loaded one restarts the driver's no-fire timer.
    cPlayerHud* driverHud = unit.mLocalControllers[0] ? unit.mLocalControllers[0]->GetHud() : nullptr;
    const cUnitWeapons& weapons = unit.GetWeapons();
    // A weapon set outside the gunner slots falls back on slot 0, which keeps the array reads in
    // range.
    const int slot = mWeaponSet >= 0 && mWeaponSet < GUNNER_SLOT_COUNT ? mWeaponSet : 0;
    const struct
    {
        bool mFire;
        cWeapon* mWeapon;
        bool mPrimary;
    } groups[] = {{firePrimary, weapons.GetSet(true).mSelectedWeapons[slot], true},
                  {fireSecondary, weapons.GetSet(false).mSelectedWeapons[slot], false}};
    for (const auto& group : groups)
    {
        if (!group.mWeapon)
            continue;
        const bool empty = !group.mWeapon->HasInfiniteAmmo() && group.mWeapon->GetCurrentPackCount() == 0;
        // Fire let go on an empty launcher arms the cue, so holding fire on it sounds once.
        if (!group.mFire)
        {
            // Rockets that run out while fire is held make no sound at first, because the cue was
            // last disarmed with the launcher loaded. Letting go arms it, and the next press plays
            // it once.
            if (!group.mPrimary)
                mOutOfRocketsCueArmed = empty;
            continue;
        }
        if (empty && mHud && group.mPrimary)
            mHud->SetPrimaryEmpty(true);
        else if (empty && !group.mPrimary)
        {
            if (mHud)
                mHud->SetSecondaryEmpty(true);
            if (mOutOfRocketsCueArmed)
            {
                mOutOfRocketsCueArmed = false;
                PlayOutOfRocketsCue();
            }
        }
        else if (!empty && driverHud)
            driverHud->ClearNoFireTimer();
    }
}

// Steps through the secondary groups. Nothing happens while the unit forbids secondary weapons.
void cPlayer::SelectSecondaryWeapon(cAiUnit& unit)
{
    cUnitWeapons& weapons = unit.GetWeapons();
    if (!weapons.AreSecondaryWeaponsAllowed())
        return;
    // While the weapon panel slides to the last step, further steps wait.
    if (mHud && !mHud->IsWeaponSlideDone())
        return;
    // Kept for the comparison at the end: the sound plays only if the group really changed, while
    // the panel slides on any key press.
    const int before = weapons.GetSet(false).mSelectedGroups[mWeaponSet];
    const bool next = std::fabs(ReadInputValue(TRIGGER_NEXT_WEAPON_SECONDARY)) > INPUT_ACTIVE;
    const bool previous = std::fabs(ReadInputValue(TRIGGER_PREV_WEAPON_SECONDARY)) > INPUT_ACTIVE;
    if (next)
        weapons.SelectNextSecondaryGroup(mWeaponSet);
    if (previous)
        weapons.SelectPreviousSecondaryGroup(mWeaponSet);
    if ((next || previous) && mHud)
        mHud->StartWeaponSlide();
    if (weapons.GetSet(false).mSelectedGroups[mWeaponSet] != before)
        (void)PlaySettingsSound("Sound", "WeaponSwitch", mWeaponSwitchSound);
}

// Asks the helicopter for turbo and goes by what the driver then reports, not by the key. Without
// a helicopter driver only the sound is stopped.
void cPlayer::UpdateBoost(cAiUnit* unit, bool pressed)
{
    auto* heli = dynamic_cast<cHeliAI*>(unit);
    cHeliDriver* heliDriver = heli ? heli->GetHeliDriver() : nullptr;
    if (!heliDriver)
    {
        mBoostSound.Stop();
        return;
    }
    // Read before the request, so that the start sound and voice play only on the step the turbo
    // comes on.
    const bool wasOn = heliDriver->IsTurboOn();
    heliDriver->RequestTurbo(pressed);
    if (heliDriver->IsTurboOn())
    {
        if (!wasOn)
        {
            (void)PlaySettingsSound("Sound", "Boost", mBoostSound);
            if (cGuiOverlay* overlay = cGuiOverlay::Instance())
                overlay->PlayVoiceEvent(0);
        }
        mBoostCueArmed = true;
        return;
    }
    // Withdraws a request that was refused or let go.
    heliDriver->RequestTurbo(false);
    mBoostSound.Stop();
    if (!pressed)
    {
        mBoostCueArmed = true;
        return;
    }
    const float charge = heliDriver->GetTurboCharge();
    // The empty cue sounds once per press: it is armed again by letting go or by a boost that
    // works. A press refused with more charge than this stays silent.
    if (charge <= BOOST_EMPTY_CHARGE && mBoostCueArmed)
    {
        mBoostCueArmed = false;
        if (!mBoostEmptySound.IsPlaying())
            (void)PlaySettingsSound("Sound", "BoostEmpty", mBoostEmptySound);
    }
}

// Acts only once the dead time has passed its limit; the time itself is advanced elsewhere.
void cPlayer::StepDeadTimer()
{
    if (mDeadTime <= mDeadReturnTime)
        return;
    // Back on the limit, the test above fails until the time is moved on again, so the lose menu
    // is not asked for on every call.
    mDeadTime = mDeadReturnTime;
    // A network game goes on for the peers still flying; their result ends it.
    const cNetworkManager* network = cNetworkManager::Instance();
    if ((network && network->GetPlayerCount() > 1) || cGameState::IsChangePending())
        return;
    if (cMenuSystem* menus = cMenuSystem::MainMenu())
        menus->StartLoseMenu();
}

// Carries out the fire entries. A unit that is dead, inactive or barred from firing has them
// zeroed first, so the loop below treats it like a released trigger and stops its weapons.
void cPlayer::ApplyFireGate(cAiUnit* unit)
{
    if (!unit || !unit->IsAlive() || !unit->IsActive() || !unit->IsControlFireEnabled())
        mSteer[6] = mSteer[7] = 0.0f;
    // Without a unit there is nothing to stop, so only the memory of firing is cleared.
    if (!unit)
    {
        mFiringPrimary = mFiringSecondary = false;
        return;
    }
    const struct
    {
        bool mPrimary;
        float mValue;
        bool* mFiring;
    } groups[] = {{true, mSteer[6], &mFiringPrimary}, {false, mSteer[7], &mFiringSecondary}};
    for (const auto& group : groups)
    {
        // Firing is requested again on every step the trigger is held. Stopping is sent once, on
        // the step it is let go, which is what the remembered flags are for.
        if (group.mValue != 0.0f)
            unit->FireWeaponGroup(group.mPrimary, -1, mWeaponSet);
        else if (*group.mFiring)
            unit->GetWeapons().StopSetFiring(group.mPrimary);
        *group.mFiring = group.mValue != 0.0f;
    }
}

// The input step: resets the per-step flags and values, runs UpdateControls, reads the HUD
// switches, then decides about the block from what those reads have seen.
void cPlayer::StepInput()
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    // Set again on every step after the mission has ended, so the release at the bottom never gets
    // to take effect.
    if (mission && mission->GetEndState() != cMission::END_RUNNING)
        mInputBlocked = true;
    mActivitySeen = false;
    // Assumed idle until a read proves otherwise, so it must be set before UpdateControls.
    mIdleThisStep = true;
    // What no read touched this step reads 0 to the key watches.
    std::fill(std::begin(mInputValues), std::end(mInputValues), 0.0f);
    UpdateControls();
    // Two controls no shipped layout binds: a hit switches the HUD, or its always-show flag.
    static constexpr int TRIGGER_HUD_SHOWN = 23;
    static constexpr int TRIGGER_HUD_ALWAYS_SHOWN = 24;
    // Read after UpdateControls has settled the idle time, so these two switches do not count
    // against idleness.
    if (mHud && ReadInputValue(TRIGGER_HUD_SHOWN) > INPUT_ACTIVE)
        mHud->SetShown(!mHud->GetShownFlag());
    if (mHud && ReadInputValue(TRIGGER_HUD_ALWAYS_SHOWN) > INPUT_ACTIVE)
        mHud->SetAlwaysShow(!mHud->IsAlwaysShow());
    // The block goes only after a whole step without masked activity and takes effect from the
    // next one. A fire button held since InitInput must be let go before it can fire.
    if (mInputBlocked && !mActivitySeen)
        mInputBlocked = false;
    // Keeps the step's result for readers outside, because the working flag is cleared right
    // after.
    mMaskedActivityThisStep = mActivitySeen;
    mActivitySeen = false;
}
