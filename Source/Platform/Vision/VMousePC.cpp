/*
 * Turns mouse events into control values. Motion and wheel add up in member fields until
 * BeginFrame clears them, while the cursor position and the buttons carry over from frame to
 * frame. Each event that is accepted marks the frame as changed and republishes the fields through
 * PublishMotion, so the controls are current as soon as the call returns.
 */
#include "Vision/VMousePC.h"

#include <algorithm>
#include <cmath>

namespace
{
float ClampPixels(float value) { return std::clamp(value, -VMousePC::MAX_PIXELS, VMousePC::MAX_PIXELS); }
}

void VMousePC::MoveBy(float dx, float dy)
{
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return;
    // The step is clamped before the sum and the sum again after it, so the total stays finite:
    // 900000 plus a step of 5000000 becomes 1900000, then 1000000.
    mDeltaX = ClampPixels(mDeltaX + ClampPixels(dx));
    mDeltaY = ClampPixels(mDeltaY + ClampPixels(dy));
    mCursorX = ClampPixels(mCursorX + ClampPixels(dx));
    mCursorY = ClampPixels(mCursorY + ClampPixels(dy));
    mChangedThisFrame = true;
    PublishMotion();
}

bool VMousePC::SetButtonDown(int button, bool down)
{
    if (button != CT_MOUSE_LEFT_BUTTON && button != CT_MOUSE_MIDDLE_BUTTON && button != CT_MOUSE_RIGHT_BUTTON)
        return false;
    SetControlValue(button, down ? 1.0f : 0.0f);
    mChangedThisFrame = true;
    PublishMotion();
    return true;
}

void VMousePC::TurnWheel(float notches)
{
    if (!std::isfinite(notches))
        return;
    mWheelNotches = ClampPixels(mWheelNotches + ClampPixels(notches));
    mChangedThisFrame = true;
    PublishMotion();
}

void VMousePC::BeginFrame()
{
    mDeltaX = 0.0f;
    mDeltaY = 0.0f;
    mWheelNotches = 0.0f;
    mChangedThisFrame = false;
    PublishMotion();
}

void VMousePC::Reset()
{
    mDeltaX = 0.0f;
    mDeltaY = 0.0f;
    mWheelNotches = 0.0f;
    mCursorX = 0.0f;
    mCursorY = 0.0f;
    mChangedThisFrame = false;
    // The base reset comes before publishing, so the motion controls end up matching the cleared
    // fields whatever it does.
    IVInputDevice::Reset();
    PublishMotion();
}

void VMousePC::PublishMotion()
{
    // A signed delta is split into two non-negative controls: -250 pixels gives 0 on the positive
    // side and 0.25 on the negative, while the raw control keeps -250.
    SetControlValue(CT_MOUSE_DELTA_POS_X, std::max(0.0f, mDeltaX) * DELTA_PER_PIXEL);
    SetControlValue(CT_MOUSE_DELTA_NEG_X, std::max(0.0f, -mDeltaX) * DELTA_PER_PIXEL);
    SetControlValue(CT_MOUSE_DELTA_POS_Y, std::max(0.0f, mDeltaY) * DELTA_PER_PIXEL);
    SetControlValue(CT_MOUSE_DELTA_NEG_Y, std::max(0.0f, -mDeltaY) * DELTA_PER_PIXEL);
    SetControlValue(CT_MOUSE_UNTRIGGERABLE_RAW_DELTA_X, mDeltaX);
    SetControlValue(CT_MOUSE_UNTRIGGERABLE_RAW_DELTA_Y, mDeltaY);
    SetControlValue(CT_MOUSE_WHEEL, mWheelNotches);
    SetControlValue(CT_MOUSE_WHEEL_UP, std::max(0.0f, mWheelNotches));
    SetControlValue(CT_MOUSE_WHEEL_DOWN, std::max(0.0f, -mWheelNotches));
    SetControlValue(CT_MOUSE_X, mCursorX);
    SetControlValue(CT_MOUSE_Y, mCursorY);
    SetControlValue(CT_MOUSE_UNTRIGGERABLE_RAW_X, mCursorX);
    SetControlValue(CT_MOUSE_UNTRIGGERABLE_RAW_Y, mCursorY);
    SetControlValue(CT_MOUSE_RAW_CURSOR_X, mCursorX);
    SetControlValue(CT_MOUSE_RAW_CURSOR_Y, mCursorY);
    SetControlValue(CT_MOUSE_DATA_CHANGED, mChangedThisFrame ? 1.0f : 0.0f);
}
