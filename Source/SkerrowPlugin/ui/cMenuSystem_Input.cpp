#include "ui/cMenuSystem.h"

#include "MyGameManager.h"
#include "core/cProfile.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "net/cPlatformManager.h"
#include "player/cPlayer.h"
#include "ui/ControlTokens.h"
#include "ui/cMenuControl.h"
#include "ui/cMenuScene.h"

#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VInputMap.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisTextureManager_cl.h"

namespace
{
constexpr float PAD_PRESS_THRESHOLD = 0.5f;
constexpr float VALUE_THRESHOLD = 0.2f;
constexpr float AXIS_THRESHOLD = 0.5f;
constexpr float FIRST_REPEAT_SECONDS = 0.5f;
constexpr float NEXT_REPEAT_SECONDS = 0.1f;
constexpr int HORIZONTAL_TRIGGER = 11;
constexpr int VERTICAL_TRIGGER = 12;
constexpr int READ_TRIGGERS = 13;
constexpr int FIRST_SINGLE_HIT_TRIGGER = 17;
constexpr int FIRST_CAPTURE_KEY = CT_KB_LSHIFT;
constexpr int LAST_CAPTURE_KEY = CT_KB_DE_LT;

const char* const KEYBOARD_GROUPS[4] = {"Player.Control.Win32.Config0", "Player.Control.Win32.Config1",
                                        "Player.Control.Win32.Config2", "Player.Control.Win32.Config3"};
const char* const PAD_GROUPS[4] = {"Player.Control.XBox360.Config0", "Player.Control.XBox360.Config1",
                                   "Player.Control.XBox360.Config2", "Player.Control.XBox360.Config3"};

// One value binding a row: the pad's control and the keyboard's (-1: none).
struct cActionBinding
{
    int mTrigger;
    int mPadControl;
    int mKeyControl;
};
constexpr cActionBinding ACTION_BINDINGS[] = {
    {0, CT_PAD_LEFT, CT_KB_LEFT},
    {1, CT_PAD_RIGHT, CT_KB_RIGHT},
    {2, CT_PAD_UP, CT_KB_UP},
    {3, CT_PAD_DOWN, CT_KB_DOWN},
    {4, CT_PAD_2, CT_KB_ENTER},
    {5, CT_PAD_3, CT_KB_ESC},
    {6, CT_PAD_1, CT_KB_SPACE},
    {7, CT_PAD_LEFT_SHOULDER, CT_KB_PGUP},
    {8, CT_PAD_RIGHT_SHOULDER, CT_KB_PGDN},
    {9, CT_PAD_LEFT_TRIGGER, -1},
    {10, CT_PAD_RIGHT_TRIGGER, -1},
};

// Single hits read from the settings: the keyboard group's key, the pad group's key, and a
// fixed pad control (-1: none).
struct cSingleHitBinding
{
    int mTrigger;
    const char* mKeyName;
    int mKeyDefault;
    const char* mPadName;
    int mPadDefault;
    int mExtraPadControl;
};
constexpr cSingleHitBinding SINGLE_HIT_BINDINGS[] = {
    {17, "PauseMenu", CT_KB_ESC, "Quit", CT_PAD_START, -1},
    {18, "PauseBack", CT_KB_ESC, "PauseBack", CT_PAD_3, CT_PAD_START},
    {19, "PauseQuit", CT_KB_SPACE, "PauseQuit", CT_PAD_2, -1},
    {20, "MinimapView", CT_KB_M, "MinimapView", CT_PAD_BACK, -1},
    {21, "MinimapBack", CT_KB_ESC, "MinimapBack", CT_PAD_3, CT_PAD_BACK},
};

int FirstPressedKey()
{
    VKeyboardPC& keyboard = VInputDeviceManagerPC::Get().GetKeyboard();
    for (int key = FIRST_CAPTURE_KEY; key <= LAST_CAPTURE_KEY; ++key)
        if (keyboard.GetControlValue(key) != 0.0f)
            return key;
    return 0;
}
}

void cMenuSystem::BuildInputMap(int layout)
{
    mInputLayout = layout;
    VInputDeviceManagerPC& devices = VInputDeviceManagerPC::Get();
    const cPlatformManager* platform = cPlatformManager::Instance();
    VPadPC* pad = devices.GetPad(platform ? platform->GetActiveUserIndex() : 0);
    IVInputDevice& keyboard = devices.GetKeyboard();
    if (!mInputMap)
    {
        mInputMap = std::make_unique<VInputMap>(INPUT_TRIGGERS, INPUT_ALTERNATIVES);
        const VInputOptions value = VInputOptions::Value(VALUE_THRESHOLD);
        const VInputOptions axis = VInputOptions::Value(AXIS_THRESHOLD);
        for (const cActionBinding& binding : ACTION_BINDINGS)
        {
            if (pad)
                (void)mInputMap->MapTrigger(binding.mTrigger, *pad, binding.mPadControl, value);
            if (binding.mKeyControl >= 0)
                (void)mInputMap->MapTrigger(binding.mTrigger, keyboard, binding.mKeyControl, value);
        }
        if (pad)
        {
            (void)mInputMap->MapTriggerAxis(HORIZONTAL_TRIGGER, *pad, CT_PAD_LEFT_THUMB_STICK_LEFT,
                                            CT_PAD_LEFT_THUMB_STICK_RIGHT, axis);
            (void)mInputMap->MapTriggerAxis(HORIZONTAL_TRIGGER, *pad, CT_PAD_RIGHT_THUMB_STICK_LEFT,
                                            CT_PAD_RIGHT_THUMB_STICK_RIGHT, axis);
            (void)mInputMap->MapTriggerAxis(VERTICAL_TRIGGER, *pad, CT_PAD_LEFT_THUMB_STICK_UP,
                                            CT_PAD_LEFT_THUMB_STICK_DOWN, axis);
            (void)mInputMap->MapTriggerAxis(VERTICAL_TRIGGER, *pad, CT_PAD_RIGHT_THUMB_STICK_UP,
                                            CT_PAD_RIGHT_THUMB_STICK_DOWN, axis);
        }
        (void)mInputMap->MapTrigger(14, keyboard, CT_KB_P, VInputOptions::Once());
        (void)mInputMap->MapTrigger(15, keyboard, CT_KB_ESC, VInputOptions::Once());
        (void)mInputMap->MapTrigger(22, keyboard, CT_KB_H, VInputOptions::Once());
        if (pad)
            (void)mInputMap->MapTrigger(22, *pad, CT_PAD_2, VInputOptions::Once());
    }
    // The layout's own keys replace the last layout's; a layout outside 0-3 takes the defaults.
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    const bool known = layout >= 0 && layout < 4;
    for (const cSingleHitBinding& binding : SINGLE_HIT_BINDINGS)
    {
        mInputMap->UnmapTrigger(binding.mTrigger);
        int key = binding.mKeyDefault;
        int padKey = binding.mPadDefault;
        if (settings && known)
        {
            key = settings->GetGroup(KEYBOARD_GROUPS[layout]).GetControlCode(binding.mKeyName, key);
            padKey = settings->GetGroup(PAD_GROUPS[layout]).GetControlCode(binding.mPadName, padKey);
        }
        (void)mInputMap->MapTrigger(binding.mTrigger, keyboard, static_cast<unsigned int>(key), VInputOptions::Once());
        if (pad)
        {
            (void)mInputMap->MapTrigger(binding.mTrigger, *pad, static_cast<unsigned int>(padKey), VInputOptions::Once());
            if (binding.mExtraPadControl >= 0)
                (void)mInputMap->MapTrigger(binding.mTrigger, *pad, binding.mExtraPadControl, VInputOptions::Once());
        }
    }
}

void cMenuSystem::ClearInputs()
{
    for (int action = 0; action < ACTION_COUNT; ++action)
    {
        mActionHoldTime[action] = -2.0f;
        mActionRepeatDelay[action] = FIRST_REPEAT_SECONDS;
    }
    mMouseClicked = false;
}

float cMenuSystem::GetActionHoldTime(int action) const
{
    return action >= 0 && action < ACTION_COUNT ? mActionHoldTime[action] : -2.0f;
}

bool cMenuSystem::IsActionReady(int action) const
{
    const float hold = GetActionHoldTime(action);
    return hold >= -1.0f && hold <= 0.0f;
}

void cMenuSystem::StartActionRepeat(int action)
{
    if (action >= 0 && action < ACTION_COUNT)
        mActionHoldTime[action] = mActionRepeatDelay[action];
}

void cMenuSystem::PlaySound(int sound)
{
    if (sound >= 0 && sound < SOUND_COUNT)
        mSounds[sound].Play();
}

void cMenuSystem::AdvanceActionTimers()
{
    if (mFrameTime == 0.0f)
        return;
    for (int action = 0; action < ACTION_COUNT; ++action)
    {
        float& hold = mActionHoldTime[action];
        if (hold > -1.0f)
        {
            hold -= mFrameTime;
            if (hold < -1.0f)
            {
                hold = -1.0f;
                mActionRepeatDelay[action] = FIRST_REPEAT_SECONDS;
                continue;
            }
        }
        // Held past its first repeat, an action repeats quickly.
        mActionRepeatDelay[action] = hold > -0.5f ? NEXT_REPEAT_SECONDS : FIRST_REPEAT_SECONDS;
    }
}

void cMenuSystem::ReadTriggers(bool consoleOpen)
{
    float values[READ_TRIGGERS] = {};
    if (!consoleOpen)
        for (int trigger = 0; trigger < READ_TRIGGERS; ++trigger)
            values[trigger] = mInputMap->GetTrigger(trigger);
    const float horizontal = values[HORIZONTAL_TRIGGER];
    const float vertical = values[VERTICAL_TRIGGER];
    for (int action = NAV_LEFT; action <= NAV_RIGHT_TRIGGER; ++action)
    {
        bool pressed = values[action] > 0.0f;
        if (action == NAV_LEFT)
            pressed = pressed || horizontal < 0.0f;
        else if (action == NAV_RIGHT)
            pressed = pressed || horizontal > 0.0f;
        else if (action == NAV_UP)
            pressed = pressed || vertical < 0.0f;
        else if (action == NAV_DOWN)
            pressed = pressed || vertical > 0.0f;
        // A statement may have changed the scene: read it again for every action.
        if (pressed && mCurrentScene)
            mCurrentScene->Navigate(action);
        else
            mActionHoldTime[action] = -1.0f;
    }
}

void cMenuSystem::OnNavigate(int nav, const VString& statement)
{
    const VString text = statement;
    if (mFrameTime == 0.0f)
    {
        (void)ExecuteScript(text.AsChar(), "SetNav");
        return;
    }
    if (nav < 0 || nav >= ACTION_COUNT || !IsActionReady(nav))
        return;
    cMenuScene* scene = mCurrentScene;
    cMenuControl* control = scene ? scene->GetControl() : nullptr;
    (void)ExecuteScript(text.AsChar(), "SetNav");
    mActionHoldTime[nav] = mActionRepeatDelay[nav];
    const bool changed = mCurrentScene != scene || (mCurrentScene && mCurrentScene->GetControl() != control);
    switch (nav)
    {
    case NAV_LEFT:
    case NAV_RIGHT:
    case NAV_MODE:
    case NAV_CLICK: PlaySound(SOUND_LEFT_RIGHT); break;
    case NAV_UP:
    case NAV_DOWN:
        if (changed)
            PlaySound(SOUND_UP_DOWN);
        break;
    case NAV_NEXT: PlaySound(SOUND_NEXT); break;
    case NAV_PREV: PlaySound(SOUND_PREV); break;
    default: PlaySound(SOUND_UP_DOWN); break;
    }
}

void cMenuSystem::SetCurrentControlPress(int control)
{
    // Each capture writes two neighbouring slots of the profile's key bindings.
    if (control < 0 || control >= CAPTURE_SLOTS)
    {
        VisError_cl::Get().Warning("Menu: key binding slot %d is not one of 0-%d; no key is captured", control,
                                   CAPTURE_SLOTS - 1);
        mCaptureControl = -1;
        return;
    }
    mCaptureControl = static_cast<short>(control);
    mCaptureState = 0;
}

void cMenuSystem::UpdateKeyCapture()
{
    if (mCaptureControl < 0 || mCaptureControl >= CAPTURE_SLOTS)
        return;
    const int key = FirstPressedKey();
    cProfile* profile = GetProfile();
    switch (mCaptureState)
    {
    case 0:
        if (key == 0)
            mCaptureState = 1;
        break;
    case 1:
        if (key == 0)
            break;
        if (profile)
            (void)profile->Set(cProfile::Field::RefineControl, static_cast<int16_t>(key), mCaptureControl);
        mCaptureState = 2;
        (void)ExecuteScript("KeyboardPressMenu_SecondControl()");
        break;
    case 2:
        if (key == 0)
            mCaptureState = 3;
        break;
    default:
        if (key == 0)
            break;
        if (profile)
            (void)profile->Set(cProfile::Field::RefineControl, static_cast<int16_t>(key), mCaptureControl + 1);
        mCaptureState = 0;
        (void)ExecuteScript("KeyboardPressMenu_End()");
        break;
    }
}

void cMenuSystem::SetSigninActive(bool active)
{
    mSigninActive = active;
    ClearInputs();
    if (!active)
        (void)ExecuteScript("SubSigninCanceled();");
}

void cMenuSystem::ReadMousePosition()
{
    float width = 0.0f, height = 0.0f;
    const float scale = GetVirtualScale(width, height);
    const VMousePC& mouse = VInputDeviceManagerPC::Get().GetMouse();
    mMouseX = mouse.GetCursorX() / scale;
    mMouseY = mouse.GetCursorY() / scale;
}

void cMenuSystem::UpdateMouse()
{
    const VMousePC& mouse = VInputDeviceManagerPC::Get().GetMouse();
    const bool down = mouse.IsControlDown(CT_MOUSE_LEFT_BUTTON);
    // A pointer the player never touched would only cover the corner it rests in.
    mPointerShown = mPointerShown || down || mouse.IsControlDown(CT_MOUSE_RIGHT_BUTTON) ||
                    mouse.IsControlDown(CT_MOUSE_MIDDLE_BUTTON) || mouse.GetCursorX() != mPointerHomeX ||
                    mouse.GetCursorY() != mPointerHomeY;
    // One click a press: the button must come up before it clicks again.
    if (mMouseWasDown || !down)
    {
        mMouseClicked = false;
        mActionHoldTime[NAV_CLICK] = -1.0f;
    }
    else if (!mMouseClicked && IsActionReady(NAV_CLICK))
        mMouseClicked = true;
    mMouseWasDown = down;
    ReadMousePosition();
    if (!mPointerShown)
        return;
    float width = 0.0f, height = 0.0f;
    const float scale = GetVirtualScale(width, height);
    const VTextureObject* cursor = VisTextureManager_cl::GlobalManager().Load2DTexture(CURSOR_TEXTURE);
    if (cursor && cursor->HasSize())
        (void)VisDrawList_cl::Frame().AddQuad(mMouseX * scale, mMouseY * scale,
                                              static_cast<float>(cursor->GetWidth()) * scale,
                                              static_cast<float>(cursor->GetHeight()) * scale, CURSOR_TEXTURE, 0.0f,
                                              0.0f, 1.0f, 1.0f, VColorRef(255, 255, 255, 255));
}

void cMenuSystem::CheckController()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    const cPlayer* first = game.GetPlayer(0);
    const cPlayer* second = game.GetPlayer(1);
    const cPlatformManager* platform = cPlatformManager::Instance();
    const int pads[3] = {first ? first->GetPadIndex() : -1, second ? second->GetPadIndex() : -1,
                         platform ? platform->GetActiveUserIndex() : -1};
    bool disconnected = mControllerDisconnected;
    for (int pad : pads)
        if (pad >= 0)
            disconnected = VInputDeviceManagerPC::Get().GetPad(pad) == nullptr;
    if (disconnected == mControllerDisconnected)
        return;
    mControllerChanged = true;
    mControllerDisconnected = disconnected;
    (void)ExecuteScript("ChangeLanguage()");
}

void cMenuSystem::FollowLastInputDevice()
{
    // A key or mouse button means keyboard play, a pad button or stick pad play; with none
    // pressed the mode stays.
    VInputDeviceManagerPC& devices = VInputDeviceManagerPC::Get();
    bool keyboard = false;
    bool pad = false;
    for (int control = 0; control < VINPUT_CONTROL_COUNT && !keyboard && !pad; ++control)
    {
        switch (VInputControlDeviceKind(control))
        {
        case VInputDeviceKind::Keyboard: keyboard = devices.GetKeyboard().IsControlDown(control); break;
        case VInputDeviceKind::Mouse: keyboard = devices.GetMouse().IsControlDown(control); break;
        case VInputDeviceKind::Pad:
            for (int index = 0; index < VInputDeviceManagerPC::PAD_COUNT && !pad; ++index)
                pad = devices.GetPad(index)->GetControlValue(control) > PAD_PRESS_THRESHOLD;
            break;
        default: break;
        }
    }
    if ((keyboard || pad) && keyboard != IsKeyboardMode())
    {
        SetKeyboardMode(keyboard);
        mInputDeviceChanged = true;
    }
}
