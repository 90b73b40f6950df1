#pragma once

#include "Vision/IVInputDevice.h"

// The mouse. Motion and wheel are counted per frame: what arrives between two
// BeginFrame calls is the motion of the frame that follows the first.
class VMousePC : public IVInputDevice
{
public:
    // The delta controls read motion in thousandths of a pixel count, so that a hand's
    // usual movement per fixed step stays within the game's steering range.
    static constexpr float DELTA_PER_PIXEL = 0.001f;
    // Motion and cursor positions are kept within this many pixels either way.
    static constexpr float MAX_PIXELS = 1000000.0f;

    VInputDeviceKind GetKind() const override { return VInputDeviceKind::Mouse; }

    // Pixels, x to the right and y down the screen; the cursor moves along. Non-finite
    // motion is dropped.
    void MoveBy(float dx, float dy);
    // False for a control that is not one of the three buttons.
    [[nodiscard]] bool SetButtonDown(int button, bool down);
    // Notches; positive turns the wheel away from the player (up).
    void TurnWheel(float notches);

    float GetWheelDelta() const { return mWheelNotches; }
    float GetCursorX() const { return mCursorX; }
    float GetCursorY() const { return mCursorY; }

    void BeginFrame() override;
    void Reset() override;

private:
    void PublishMotion();

    float mDeltaX = 0.0f;           // pixels this frame
    float mDeltaY = 0.0f;
    float mWheelNotches = 0.0f;     // this frame
    float mCursorX = 0.0f;
    float mCursorY = 0.0f;
    bool mChangedThisFrame = false;
};
