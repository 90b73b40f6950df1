#pragma once

#include "Vision/IVInputDevice.h"

// The keyboard: each CT_KB_ key reads 1 while held.
class VKeyboardPC : public IVInputDevice
{
public:
    VInputDeviceKind GetKind() const override { return VInputDeviceKind::Keyboard; }

    // False, and nothing changes, for a code that is no key.
    [[nodiscard]] bool SetKeyDown(int key, bool down);
    bool IsKeyPressed(int key) const { return IsControlDown(key); }
};
