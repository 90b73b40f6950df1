/*
 * Turns pad input into control values. Buttons, triggers and sliders are written straight through,
 * but stick positions are also stored, because the changed controls compare them with where the
 * sticks stood at the last BeginFrame. Vibration goes the other way and is only recorded. Setters
 * that take a control, stick, side or slider refuse an unknown one before touching any state.
 */
#include "Vision/VPadPC.h"

#include <algorithm>
#include <cmath>

namespace
{
// The finite test must come first, since std::clamp would pass a NaN through. For a trigger, 0
// means released.
float Clamped(float value, float low, float high) { return std::isfinite(value) ? std::clamp(value, low, high) : 0.0f; }
}

bool VPadPC::IsButton(int control)
{
    // Relies on the control constants of each range being contiguous; a constant inserted inside a
    // range would count as a button.
    return (control >= CT_PAD_UP && control <= CT_PAD_Y) || (control >= CT_PAD_5 && control <= CT_PAD_12);
}

bool VPadPC::SetButtonDown(int button, bool down)
{
    if (!IsButton(button))
        return false;
    SetControlValue(button, down ? 1.0f : 0.0f);
    // Found by scanning rather than from this one event, so releasing one button while another is
    // held leaves CT_PAD_ANY_KEY at 1.
    bool anyDown = false;
    for (int control = 0; control < VINPUT_CONTROL_COUNT && !anyDown; ++control)
        anyDown = IsButton(control) && IsControlDown(control);
    SetControlValue(CT_PAD_ANY_KEY, anyDown ? 1.0f : 0.0f);
    return true;
}

bool VPadPC::SetStick(int stick, float x, float y)
{
    if (stick != STICK_LEFT && stick != STICK_RIGHT)
        return false;
    mStickX[stick] = Clamped(x, -1.0f, 1.0f);
    mStickY[stick] = Clamped(y, -1.0f, 1.0f);
    PublishSticks();
    return true;
}

bool VPadPC::SetTrigger(int side, float value)
{
    if (side != STICK_LEFT && side != STICK_RIGHT)
        return false;
    SetControlValue(side == STICK_LEFT ? CT_PAD_LEFT_TRIGGER : CT_PAD_RIGHT_TRIGGER, Clamped(value, 0.0f, 1.0f));
    return true;
}

bool VPadPC::SetSlider(int slider, float value)
{
    if (slider != SLIDER_1 && slider != SLIDER_2)
        return false;
    const float position = Clamped(value, -1.0f, 1.0f);
    const int negative = slider == SLIDER_1 ? CT_PAD_SLIDER1_NEGATIVE : CT_PAD_SLIDER2_NEGATIVE;
    const int positive = slider == SLIDER_1 ? CT_PAD_SLIDER1_POSITIVE : CT_PAD_SLIDER2_POSITIVE;
    // Each side gets its own non-negative half: a position of -0.4 writes 0.4 to the negative
    // control and 0 to the positive one.
    SetControlValue(negative, std::max(0.0f, -position));
    SetControlValue(positive, std::max(0.0f, position));
    return true;
}

void VPadPC::BeginFrame()
{
    for (int stick = 0; stick < 2; ++stick)
    {
        // The current position becomes the new reference, so publishing clears the changed
        // controls while a held stick keeps its direction values.
        mFrameStartX[stick] = mStickX[stick];
        mFrameStartY[stick] = mStickY[stick];
    }
    PublishSticks();
}

void VPadPC::SetVibration(int lowMotor, int highMotor)
{
    mLowMotor = std::clamp(lowMotor, 0, 65535);
    mHighMotor = std::clamp(highMotor, 0, 65535);
    ++mVibrationSets;
}

void VPadPC::Reset()
{
    mLowMotor = mHighMotor = mVibrationSets = 0;
    for (int stick = 0; stick < 2; ++stick)
        mStickX[stick] = mStickY[stick] = mFrameStartX[stick] = mFrameStartY[stick] = 0.0f;
    IVInputDevice::Reset();
    PublishSticks();
}

void VPadPC::PublishSticks()
{
    struct cStickControls
    {
        int up, down, left, right, rawX, rawY, changed;
    };
    // Indexed by stick, so the rows must follow the order of STICK_LEFT and STICK_RIGHT.
    static constexpr cStickControls STICKS[2] = {
        {CT_PAD_LEFT_THUMB_STICK_UP, CT_PAD_LEFT_THUMB_STICK_DOWN, CT_PAD_LEFT_THUMB_STICK_LEFT,
         CT_PAD_LEFT_THUMB_STICK_RIGHT, CT_PAD_LEFT_THUMB_STICK_UNTRIGGERABLE_RAW_X,
         CT_PAD_LEFT_THUMB_STICK_UNTRIGGERABLE_RAW_Y, CT_PAD_LEFT_THUMB_STICK_CHANGED},
        {CT_PAD_RIGHT_THUMB_STICK_UP, CT_PAD_RIGHT_THUMB_STICK_DOWN, CT_PAD_RIGHT_THUMB_STICK_LEFT,
         CT_PAD_RIGHT_THUMB_STICK_RIGHT, CT_PAD_RIGHT_THUMB_STICK_UNTRIGGERABLE_RAW_X,
         CT_PAD_RIGHT_THUMB_STICK_UNTRIGGERABLE_RAW_Y, CT_PAD_RIGHT_THUMB_STICK_CHANGED},
    };
    for (int stick = 0; stick < 2; ++stick)
    {
        const cStickControls& c = STICKS[stick];
        const float x = mStickX[stick];
        const float y = mStickY[stick];
        SetControlValue(c.up, std::max(0.0f, y));
        SetControlValue(c.down, std::max(0.0f, -y));
        SetControlValue(c.left, std::max(0.0f, -x));
        SetControlValue(c.right, std::max(0.0f, x));
        SetControlValue(c.rawX, x);
        SetControlValue(c.rawY, y);
        // Compares positions, not events: a stick pushed from 0 to 0.5 and back to 0 within one
        // frame reads as unchanged.
        const bool moved = x != mFrameStartX[stick] || y != mFrameStartY[stick];
        SetControlValue(c.changed, moved ? 1.0f : 0.0f);
    }
}
