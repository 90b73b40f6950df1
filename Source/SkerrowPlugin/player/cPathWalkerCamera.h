#pragma once
#include "player/cGameCamera.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VisPath_cl.h"

// The mission's path-walker camera ("PathWalkerCamera"): flies along one engine path while
// looking at the point of a second path at the same progress, for scripted fly-bys. A path
// the scene lacks leaves the view where it was.
class cPathWalkerCamera : public cGameCamera
{
public:
    cPathWalkerCamera();

    // Progress and field-of-view change from the start; the paths held while in use.
    void Start(VisPath_cl* cameraPath, VisPath_cl* targetPath, float speedPercent, bool smooth);
    void FrameUpdate() override;
    // Reached the end of its paths.
    bool IsFinished() const override { return mProgress == 1.0f; }
    bool IsScripted() const override { return true; }
    VisVector_cl GetPosition() const override;
    VisVector_cl GetRenderPosition() const override { return GetPosition(); }
    VisMatrix3x3_cl GetRotationMatrix() const override;
    VisVector_cl GetDirection() const override { return GetRotationMatrix().GetColumn(0); }

    // One frame: the paths advanced by that many seconds, the field of view by one step.
    void Advance(float seconds);
    float GetProgress() const { return mProgress; }
    float GetFovProgress() const { return mFovProgress; }
    // The field of view of the last frame, before the screen's widening.
    float GetFov() const { return mFov; }
    bool HasPaths() const { return mCameraPath && mTargetPath; }
    void SetFovChange(float startFov, float endFov, float ratePercent);
    void Release();

    float mSpeed = 1.0f;
    bool mSmooth = true;
    float mStartFov = 90.0f;
    float mEndFov = 90.0f;
    float mFovRate = 1.0f;

private:
    float mProgress = 0.0f;
    VSmartPtr<VisPath_cl> mCameraPath;
    VSmartPtr<VisPath_cl> mTargetPath;
    float mFovProgress = 0.0f;
    float mFov = 90.0f;
};
