#pragma once

#include "Vision/IVInputDevice.h"

// A game pad: digital buttons read 0 or 1; each stick direction, trigger and slider
// side reads 0 to 1. Stick y is positive up.
class VPadPC : public IVInputDevice
{
public:
    static constexpr int STICK_LEFT = 0;
    static constexpr int STICK_RIGHT = 1;
    static constexpr int SLIDER_1 = 0;
    static constexpr int SLIDER_2 = 1;

    VInputDeviceKind GetKind() const override { return VInputDeviceKind::Pad; }

    // Digital buttons only (d-pad, start, back, thumbs, shoulders, face and numbered
    // buttons); false, and nothing changes, for any other control.
    [[nodiscard]] bool SetButtonDown(int button, bool down);
    static bool IsButton(int control);

    // Positions are clamped to their range and a non-finite one counts as centred.
    // False for an unknown stick, side or slider.
    [[nodiscard]] bool SetStick(int stick, float x, float y);
    [[nodiscard]] bool SetTrigger(int side, float value);   // side: STICK_LEFT or STICK_RIGHT
    [[nodiscard]] bool SetSlider(int slider, float value);  // -1 .. 1

    void BeginFrame() override;
    void Reset() override;

    // The two rumble motors, 0 to 65535 each (values outside are clamped). The pad keeps
    // what it was last told and how often, so a headless run can show the rumble.
    void SetVibration(int lowMotor, int highMotor);
    int GetLowMotor() const { return mLowMotor; }
    int GetHighMotor() const { return mHighMotor; }
    int GetVibrationSetCount() const { return mVibrationSets; }

private:
    void PublishSticks();

    int mLowMotor = 0;
    int mHighMotor = 0;
    int mVibrationSets = 0;

    float mStickX[2] = {};
    float mStickY[2] = {};
    float mFrameStartX[2] = {};     // where the sticks stood when the frame began
    float mFrameStartY[2] = {};
};
