/*
 * Opens an SDL window with a GL context and translates SDL's events into the engine's key, mouse
 * and pad controls. Create must succeed before the other calls have an effect; without a window
 * they do nothing or report failure. PollEvents looks keys and buttons up in the constant tables
 * and finds a controller's pad through the instance id stored when it was opened. A set mWindow
 * also means that SDL is running, and Destroy relies on this to decide whether to shut SDL down.
 */
#include "Render/cSdlWindow.h"

#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace
{
struct cKeyCode
{
    SDL_Scancode mScancode;
    int mControl;
};

// Keys by position, as the game's controls are laid out on a US board.
constexpr cKeyCode KEY_CODES[] = {
    {SDL_SCANCODE_RETURN, CT_KB_ENTER}, {SDL_SCANCODE_ESCAPE, CT_KB_ESC}, {SDL_SCANCODE_SPACE, CT_KB_SPACE},
    {SDL_SCANCODE_TAB, CT_KB_TAB}, {SDL_SCANCODE_BACKSPACE, CT_KB_BACKSP}, {SDL_SCANCODE_UP, CT_KB_UP},
    {SDL_SCANCODE_DOWN, CT_KB_DOWN}, {SDL_SCANCODE_LEFT, CT_KB_LEFT}, {SDL_SCANCODE_RIGHT, CT_KB_RIGHT},
    {SDL_SCANCODE_LSHIFT, CT_KB_LSHIFT}, {SDL_SCANCODE_RSHIFT, CT_KB_RSHIFT}, {SDL_SCANCODE_LCTRL, CT_KB_LCTRL},
    {SDL_SCANCODE_RCTRL, CT_KB_RCTRL}, {SDL_SCANCODE_LALT, CT_KB_LALT}, {SDL_SCANCODE_RALT, CT_KB_RALT},
    {SDL_SCANCODE_INSERT, CT_KB_INS}, {SDL_SCANCODE_DELETE, CT_KB_DEL}, {SDL_SCANCODE_HOME, CT_KB_HOME},
    {SDL_SCANCODE_END, CT_KB_END}, {SDL_SCANCODE_PAGEUP, CT_KB_PGUP}, {SDL_SCANCODE_PAGEDOWN, CT_KB_PGDN},
    {SDL_SCANCODE_COMMA, CT_KB_COMMA}, {SDL_SCANCODE_PERIOD, CT_KB_PERIOD}, {SDL_SCANCODE_MINUS, CT_KB_MINUS},
    {SDL_SCANCODE_GRAVE, CT_KB_GRAVE}, {SDL_SCANCODE_EQUALS, CT_KB_EQUAL},
    {SDL_SCANCODE_LEFTBRACKET, CT_KB_EQUAL_LSQBRK}, {SDL_SCANCODE_RIGHTBRACKET, CT_KB_EQUAL_RSQBRK},
    {SDL_SCANCODE_SEMICOLON, CT_KB_EQUAL_SEMICL}, {SDL_SCANCODE_APOSTROPHE, CT_KB_EQUAL_APOSTR},
    {SDL_SCANCODE_BACKSLASH, CT_KB_EQUAL_BACKSL}, {SDL_SCANCODE_SLASH, CT_KB_EQUAL_SLASH},
    {SDL_SCANCODE_CAPSLOCK, CT_KB_CAPS}, {SDL_SCANCODE_SCROLLLOCK, CT_KB_SCROLL},
    {SDL_SCANCODE_NUMLOCKCLEAR, CT_KB_NUM}, {SDL_SCANCODE_PRINTSCREEN, CT_KB_PRSCR}, {SDL_SCANCODE_PAUSE, CT_KB_PAUSE},
    {SDL_SCANCODE_KP_DIVIDE, CT_KB_KP_SLASH}, {SDL_SCANCODE_KP_MULTIPLY, CT_KB_KP_MUL},
    {SDL_SCANCODE_KP_MINUS, CT_KB_KP_MINUS}, {SDL_SCANCODE_KP_PLUS, CT_KB_KP_PLUS},
    {SDL_SCANCODE_KP_ENTER, CT_KB_KP_ENTER}, {SDL_SCANCODE_KP_PERIOD, CT_KB_KP_PERIOD},
};

// Runs of keys whose codes follow each other on both sides.
struct cKeyRun
{
    SDL_Scancode mFirstScancode;
    int mFirstControl;
    int mCount;
};
// The digit runs hold nine keys, not ten, because SDL puts 0 after 9; ControlOfScancode treats
// both zeros apart.
constexpr cKeyRun KEY_RUNS[] = {
    {SDL_SCANCODE_A, CT_KB_A, 26},
    {SDL_SCANCODE_1, CT_KB_1, 9},
    {SDL_SCANCODE_F1, CT_KB_F1, 12},
    {SDL_SCANCODE_KP_1, CT_KB_KP_1, 9},
};

// Gives the engine's control for a key, or -1 for a key the game has no code for. Within a run the
// offset carries over: SDL_SCANCODE_C lies 2 past SDL_SCANCODE_A, so it gives CT_KB_A + 2.
int ControlOfScancode(SDL_Scancode scancode)
{
    if (scancode == SDL_SCANCODE_0)
        return CT_KB_0;
    if (scancode == SDL_SCANCODE_KP_0)
        return CT_KB_KP_0;
    for (const cKeyRun& run : KEY_RUNS)
        if (scancode >= run.mFirstScancode && scancode < run.mFirstScancode + run.mCount)
            return run.mFirstControl + (scancode - run.mFirstScancode);
    for (const cKeyCode& key : KEY_CODES)
        if (key.mScancode == scancode)
            return key.mControl;
    return -1;
}

// Keeps a loaded library mapped until the process ends, whoever closes it.
int KeepLoaded(dl_phdr_info* info, size_t, void*)
{
    // The main program is listed with an empty name and is skipped. RTLD_NOLOAD finds a library
    // only if it is already loaded, and RTLD_NODELETE marks it to stay; the dlclose gives back
    // just the reference taken here, and the mark remains.
    if (info->dlpi_name && info->dlpi_name[0] != '\0')
        if (void* handle = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(handle);
    // Zero tells dl_iterate_phdr to go on to the next library.
    return 0;
}

struct cPadButton
{
    SDL_GameControllerButton mButton;
    int mControl;
};
constexpr cPadButton PAD_BUTTONS[] = {
    {SDL_CONTROLLER_BUTTON_A, CT_PAD_A}, {SDL_CONTROLLER_BUTTON_B, CT_PAD_B}, {SDL_CONTROLLER_BUTTON_X, CT_PAD_X},
    {SDL_CONTROLLER_BUTTON_Y, CT_PAD_Y}, {SDL_CONTROLLER_BUTTON_BACK, CT_PAD_BACK},
    {SDL_CONTROLLER_BUTTON_START, CT_PAD_START}, {SDL_CONTROLLER_BUTTON_LEFTSTICK, CT_PAD_LEFT_THUMB},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, CT_PAD_RIGHT_THUMB}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, CT_PAD_LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, CT_PAD_RIGHT_SHOULDER}, {SDL_CONTROLLER_BUTTON_DPAD_UP, CT_PAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, CT_PAD_DOWN}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT, CT_PAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, CT_PAD_RIGHT},
};

float AxisValue(SDL_GameController* controller, SDL_GameControllerAxis axis)
{
    // SDL's axes run from -32768 to 32767, so a full push one way gives exactly 1 and the other
    // way a hair past -1 (about -1.00003). Triggers start at 0 and give 0..1.
    return static_cast<float>(SDL_GameControllerGetAxis(controller, axis)) / 32767.0f;
}
}

cSdlWindow::~cSdlWindow() { Destroy(); }

bool cSdlWindow::Create(const char* title, int width, int height, const char*& reason)
{
    // A second Create starts over from nothing, closing the earlier window first.
    Destroy();
    // SDL's message lives in its own buffer, which the clean-up below may reuse.
    auto fail = [this, &reason]() {
        // This path serves failures after mWindow is set, when Destroy also shuts SDL down. The
        // earlier failures below call SDL_Quit themselves, since Destroy skips it without a
        // window.
        snprintf(mError, sizeof(mError), "%s", SDL_GetError());
        reason = mError;
        Destroy();
        return false;
    };
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
    {
        snprintf(mError, sizeof(mError), "%s", SDL_GetError());
        reason = mError;
        SDL_Quit();
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a player asking for a
    // window would sit before an empty screen. Only a driver chosen on purpose is taken.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0);
    // With SDL_VIDEODRIVER set to dummy, for example, the window is accepted though nobody sees
    // it.
    if (invisible && !getenv("SDL_VIDEODRIVER"))
    {
        snprintf(mError, sizeof(mError), "no display to open a window on");
        reason = mError;
        SDL_Quit();
        return false;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window)
    {
        snprintf(mError, sizeof(mError), "%s", SDL_GetError());
        reason = mError;
        SDL_Quit();
        return false;
    }
    // Stored before the context is made, so that a failure there lets Destroy take down the window
    // and SDL.
    mWindow = window;
    mContext = SDL_GL_CreateContext(window);
    if (!mContext)
        return fail();
    // The frame pacing is the engine's own: a blocking swap would add a second one.
    SDL_GL_SetSwapInterval(0);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        OpenController(i);
    return true;
}

void cSdlWindow::MakeCurrent()
{
    if (mWindow && mContext)
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(mWindow), static_cast<SDL_GLContext>(mContext));
}

bool cSdlWindow::SetVerticalSync(bool on)
{
    if (!mWindow || !mContext)
        return false;
    // The swap interval belongs to the current context, so this one must be current before it is
    // set.
    MakeCurrent();
    return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
}

void cSdlWindow::Swap()
{
    if (mWindow)
        SDL_GL_SwapWindow(static_cast<SDL_Window*>(mWindow));
}

void cSdlWindow::GetDrawableSize(int& width, int& height) const
{
    // Without a window the caller gets 0 by 0, not stale values.
    width = height = 0;
    if (mWindow)
        SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(mWindow), &width, &height);
}

void cSdlWindow::OpenController(int deviceIndex)
{
    // A joystick that SDL has no controller mapping for is ignored.
    if (!SDL_IsGameController(deviceIndex))
        return;
    // The first free slot becomes the pad's number in the engine. With all MAX_PADS slots taken
    // the device is left unopened.
    for (int pad = 0; pad < MAX_PADS; ++pad)
        if (!mControllers[pad])
        {
            SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
            if (!controller)
                return;
            mControllers[pad] = controller;
            // The device index only serves to open a controller and shifts as others come and go.
            // Later events name the instance id, which stays the same while the device is
            // connected, so that is what is kept.
            mControllerIds[pad] = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            return;
        }
}

int cSdlWindow::PadOfInstance(int instanceId) const
{
    for (int pad = 0; pad < MAX_PADS; ++pad)
        if (mControllers[pad] && mControllerIds[pad] == instanceId)
            return pad;
    return -1;
}

void cSdlWindow::PollEvents(VInputDeviceManagerPC& devices, bool& closed)
{
    if (!mWindow)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        switch (event.type)
        {
        case SDL_QUIT:
            // The flag is only ever raised here, so the caller must set it to false beforehand.
            // The loop still handles the events left in the queue.
            closed = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                closed = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // The repeats the system sends while a key is held are dropped, so the keyboard sees
            // one press and one release.
            if (event.key.repeat == 0)
                if (const int control = ControlOfScancode(event.key.keysym.scancode); control >= 0)
                    (void)devices.GetKeyboard().SetKeyDown(control, event.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            // The mouse takes the movement since the last event, not a position in the window.
            devices.GetMouse().MoveBy(static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        {
            // Other buttons, such as the side ones, map to -1 and are dropped.
            const int button = event.button.button == SDL_BUTTON_LEFT     ? CT_MOUSE_LEFT_BUTTON
                               : event.button.button == SDL_BUTTON_MIDDLE ? CT_MOUSE_MIDDLE_BUTTON
                               : event.button.button == SDL_BUTTON_RIGHT  ? CT_MOUSE_RIGHT_BUTTON
                                                                          : -1;
            if (button >= 0)
                (void)devices.GetMouse().SetButtonDown(button, event.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL:
            devices.GetMouse().TurnWheel(static_cast<float>(event.wheel.y));
            break;
        case SDL_CONTROLLERDEVICEADDED:
            OpenController(event.cdevice.which);
            // For an added device this field is the device index; for a removed one, just below,
            // it is the instance id, hence the different lookups.
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (const int pad = PadOfInstance(event.cdevice.which); pad >= 0)
            {
                SDL_GameControllerClose(static_cast<SDL_GameController*>(mControllers[pad]));
                // Clearing the slot lets the next controller take this pad, and events still
                // carrying the old id no longer match it.
                mControllers[pad] = nullptr;
                mControllerIds[pad] = -1;
                if (VPadPC* device = devices.GetPad(pad))
                    device->Reset();
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        {
            const int pad = PadOfInstance(event.cbutton.which);
            VPadPC* device = devices.GetPad(pad);
            // A button missing from the table has no effect.
            for (const cPadButton& mapping : PAD_BUTTONS)
                if (device && mapping.mButton == event.cbutton.button)
                    (void)device->SetButtonDown(mapping.mControl, event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
        {
            const int pad = PadOfInstance(event.caxis.which);
            VPadPC* device = devices.GetPad(pad);
            if (!device)
                break;
            SDL_GameController* controller = static_cast<SDL_GameController*>(mControllers[pad]);
            // Sticks are read whole, so a diagonal never mixes an old and a new half; the
            // engine's y is up, SDL's down.
            (void)device->SetStick(VPadPC::STICK_LEFT, AxisValue(controller, SDL_CONTROLLER_AXIS_LEFTX),
                                   -AxisValue(controller, SDL_CONTROLLER_AXIS_LEFTY));
            (void)device->SetStick(VPadPC::STICK_RIGHT, AxisValue(controller, SDL_CONTROLLER_AXIS_RIGHTX),
                                   -AxisValue(controller, SDL_CONTROLLER_AXIS_RIGHTY));
            (void)device->SetTrigger(VPadPC::STICK_LEFT, AxisValue(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
            (void)device->SetTrigger(VPadPC::STICK_RIGHT, AxisValue(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
            break;
        }
        default:
            break;
        }
    }
}

void cSdlWindow::Destroy()
{
    // SDL_Quit unloads the GL driver and D-Bus it loaded, though both still hold memory of their
    // own: kept mapped to the end, they still reach it, and a leak check at exit does not take
    // it for the game's (an unloaded library's frames cannot even be named).
    if (mWindow)
        (void)dl_iterate_phdr(&KeepLoaded, nullptr);
    // Everything opened through SDL is closed before SDL_Quit: the controllers first, then the
    // context, then the window it was made for.
    for (int pad = 0; pad < MAX_PADS; ++pad)
        if (mControllers[pad])
        {
            SDL_GameControllerClose(static_cast<SDL_GameController*>(mControllers[pad]));
            mControllers[pad] = nullptr;
            mControllerIds[pad] = -1;
        }
    if (mContext)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mContext));
    if (mWindow)
    {
        SDL_DestroyWindow(static_cast<SDL_Window*>(mWindow));
        // Balances the SDL_Init of a Create that got as far as a window. Destroying an object that
        // never had one leaves SDL untouched.
        SDL_Quit();
    }
    // With both pointers cleared, a second Destroy, such as the destructor's after an explicit
    // one, does nothing.
    mContext = nullptr;
    mWindow = nullptr;
}
