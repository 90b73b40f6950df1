#pragma once
#include "player/cGameCamera.h"

#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

class VPadPC;

// The mission's free camera ("FreeGameCamera"): a pad-driven debug and photo camera that flies
// freely, or orbits the driving player's unit, from where the view was when it was turned on.
class cFreeGameCamera : public cGameCamera
{
public:
    static constexpr float MIN_FOV = 10.0f;
    static constexpr float MAX_FOV = 170.0f;
    static constexpr float MIN_ORBIT = 1.0f;
    static constexpr float MAX_ORBIT = 20000.0f;
    static constexpr float ORBIT_OFFSET_LENGTH = 1000.0f;
    static constexpr float TOGGLE_COOLDOWN_MS = 300.0f;

    cFreeGameCamera();

    // Taken over from the engine's current view, without roll.
    void Reset() override;
    void FrameUpdate() override;
    VisVector_cl GetPosition() const override { return mPosition; }
    VisVector_cl GetRenderPosition() const override { return mPosition; }
    VisMatrix3x3_cl GetRotationMatrix() const override { return mRotation; }
    VisVector_cl GetDirection() const override { return mRotation.GetColumn(0); }

    // One frame of pad input over that many milliseconds.
    void Move(const VPadPC& pad, float ms);
    float GetFov() const { return mFov; }
    bool IsOrbiting() const { return mOrbit; }
    float GetOrbitDistance() const { return mOrbitDistance; }
    void SetPose(const VisVector_cl& position, const VisMatrix3x3_cl& rotation);

private:
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisMatrix3x3_cl mRotation;
    float mFov = 90.0f;
    float mToggleCooldown = -1.0f;
    bool mOrbit = false;
    float mOrbitDistance = -1.0f;
    VisVector_cl mOrbitOffset{0.0f, 0.0f, 0.0f, 0.0f};

    // ---- The read-out of where the camera is, for placing scripted views.
public:
    static constexpr int READOUT_LINES = 4;
    static constexpr int READOUT_CHARS = 64;
    // Line 0 position, 1 the point 200 ahead, 2 ten times the forward axis, 3 the field of
    // view, with the screen height it is drawn at; false for a line outside 0..3.
    bool FormatReadoutLine(int line, char (&text)[READOUT_CHARS], float& y) const;
    // Draws the four lines while the overlay is shown.
    void DrawReadout() const;
};
