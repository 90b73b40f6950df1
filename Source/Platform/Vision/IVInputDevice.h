#pragma once

#include "Vision/VInputControl.h"

#include <cstdint>

// One input device's state for the current frame: a value per control it serves.
// Input is fed from outside (a real device, an input script, a test) between frames;
// BeginFrame closes the previous frame's motion. Main thread only.
class IVInputDevice
{
public:
    virtual ~IVInputDevice() = default;

    virtual VInputDeviceKind GetKind() const = 0;
    bool HasControl(int control) const { return VInputControlDeviceKind(control) == GetKind(); }

    // Buttons read 0 or 1, stick and trigger directions 0 to 1; a magnitude at or below
    // the dead zone reads 0. Controls the device does not serve read 0.
    float GetControlValue(int control, float deadZone = 0.0f) const;
    // A control counts as held from half its range; each change to held is one press.
    bool IsControlDown(int control) const;
    uint32_t GetPressCount(int control) const;

    // Starts a frame: per-frame values (mouse motion, wheel, change flags) start afresh.
    virtual void BeginFrame() {}
    // Everything released and centred, as a device just plugged in.
    virtual void Reset();

protected:
    // Ignores codes outside the code space and non-finite values (they read 0).
    void SetControlValue(int control, float value);

private:
    float mValues[VINPUT_CONTROL_COUNT] = {};
    bool mDown[VINPUT_CONTROL_COUNT] = {};
    uint32_t mPressCounts[VINPUT_CONTROL_COUNT] = {};
};
