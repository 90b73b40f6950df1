/*
 * Stores one value per control code and derives a held flag and a press count from it on each
 * write. The readers only look these up, so a press released before anyone reads the flag still
 * shows in the count.
 */
#include "Vision/IVInputDevice.h"

#include <cmath>

namespace
{
constexpr float HELD_FROM = 0.5f;

bool IsCode(int control) { return control >= 0 && control < VINPUT_CONTROL_COUNT; }
}

float IVInputDevice::GetControlValue(int control, float deadZone) const
{
    if (!IsCode(control))
        return 0.0f;
    const float value = mValues[control];
    return std::fabs(value) <= deadZone ? 0.0f : value;
}

bool IVInputDevice::IsControlDown(int control) const { return IsCode(control) && mDown[control]; }

uint32_t IVInputDevice::GetPressCount(int control) const { return IsCode(control) ? mPressCounts[control] : 0u; }

void IVInputDevice::Reset()
{
    // Press counts survive: a binding made before the reset must not see a new press.
    for (int control = 0; control < VINPUT_CONTROL_COUNT; ++control)
        SetControlValue(control, 0.0f);
}

void IVInputDevice::SetControlValue(int control, float value)
{
    if (!IsCode(control))
        return;
    if (!std::isfinite(value))
        value = 0.0f;
    mValues[control] = value;
    const bool down = std::fabs(value) >= HELD_FROM;
    // Only the change from up to down counts: 0.4, 0.6, 0.9, 0.3, 0.5 in turn make two presses.
    if (down && !mDown[control])
        ++mPressCounts[control];
    mDown[control] = down;
}
