#pragma once

#include "Vision/VKeyboardPC.h"
#include "Vision/VMousePC.h"
#include "Vision/VPadPC.h"

// The devices the engine reads: one keyboard, one mouse and four pads. The
// application frame starts each device's frame before the scene update.
class VInputDeviceManagerPC
{
public:
    static constexpr int PAD_COUNT = 4;

    // The process-wide devices the game binds its input maps to.
    static VInputDeviceManagerPC& Get();

    VKeyboardPC& GetKeyboard() { return mKeyboard; }
    VMousePC& GetMouse() { return mMouse; }
    // Null outside 0 .. PAD_COUNT - 1.
    VPadPC* GetPad(int index);

    void BeginFrame();
    void Reset();

private:
    VKeyboardPC mKeyboard;
    VMousePC mMouse;
    VPadPC mPads[PAD_COUNT];
};
