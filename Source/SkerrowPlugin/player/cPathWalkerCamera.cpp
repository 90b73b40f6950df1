/*
 * Moves the engine's main camera along one path while turning it towards the point at the same
 * progress on a second path. Start takes the paths and resets both progress values; FrameUpdate
 * works out the frame's time, and Advance places the view and eases the field of view. The pose is
 * not kept here: the getters read it back from the engine, so they report whatever the main camera
 * was last given.
 */
#include "player/cPathWalkerCamera.h"

#include "MyGameManager.h"
#include "player/cCameraView.h"

#include "Vision/IVTimer.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float STEP = 0.05f;
// Sums of per-frame shares fall a rounding short of 1: that close counts as the end.
constexpr float END_SNAP = 1e-5f;

// The snap matters because IsFinished compares with exactly 1: a sum that stops at 0.999995 is
// returned as 1.
float Advanced(float progress, float change)
{
    const float next = std::clamp(progress + change, 0.0f, 1.0f);
    return next > 1.0f - END_SNAP ? 1.0f : next;
}

bool IsFinite3(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}

cPathWalkerCamera::cPathWalkerCamera() : cGameCamera("PathWalkerCamera", nullptr) {}

void cPathWalkerCamera::Start(VisPath_cl* cameraPath, VisPath_cl* targetPath, float speedPercent, bool smooth)
{
    mCameraPath = cameraPath;
    mTargetPath = targetPath;
    mProgress = 0.0f;
    mFovProgress = 0.0f;
    // A NaN speed would spread into the progress for good; 0 holds the camera at the start of its
    // path instead.
    mSpeed = std::isfinite(speedPercent) ? speedPercent : 0.0f;
    mSmooth = smooth;
}

void cPathWalkerCamera::SetFovChange(float startFov, float endFov, float ratePercent)
{
    // Each value is judged alone: one that is not finite leaves the earlier setting in place.
    if (std::isfinite(startFov))
        mStartFov = startFov;
    if (std::isfinite(endFov))
        mEndFov = endFov;
    if (std::isfinite(ratePercent))
        mFovRate = ratePercent;
}

void cPathWalkerCamera::Release()
{
    mCameraPath = nullptr;
    mTargetPath = nullptr;
}

VisVector_cl cPathWalkerCamera::GetPosition() const
{
    const VisVector_cl& position = Vision::GetMainCameraPosition();
    return VisVector_cl(position.x, position.y, position.z, 1.0f);
}

VisMatrix3x3_cl cPathWalkerCamera::GetRotationMatrix() const { return Vision::GetMainCameraRotation(); }

void cPathWalkerCamera::Advance(float seconds)
{
    // Speed is in percent of the path per second: 10 over 0.5 s adds 0.05. Progress runs even
    // without paths, so IsFinished can still come true.
    if (std::isfinite(seconds) && seconds > 0.0f)
        mProgress = Advanced(mProgress, mSpeed * 0.01f * seconds);
    // A path the scene lacked: the view stays where it was.
    if (HasPaths())
    {
        VisVector_cl position, target;
        // Both points must be found before the view is touched, so a failed path never leaves it
        // half placed.
        const bool placed = mSmooth ? mCameraPath->EvalPointSmooth(mProgress, position) && mTargetPath->EvalPointSmooth(mProgress, target)
                                    : mCameraPath->EvalPoint(mProgress, position) && mTargetPath->EvalPoint(mProgress, target);
        if (placed && IsFinite3(position) && IsFinite3(target))
        {
            position.w = target.w = 1.0f;
            Vision::SetMainCameraRotation(CameraView_LookAt(position, target));
            Vision::SetMainCameraPosition(position);
        }
    }
    // The field of view runs on the fixed step, once a frame.
    mFovProgress = Advanced(mFovProgress, mFovRate * 0.01f * STEP);
    // Eases in and out: from 90 to 50 at u = 0.25 the weight is 0.15625, which gives 83.75.
    const float u = mFovProgress;
    mFov = mStartFov + (mEndFov - mStartFov) * (3.0f * u * u - 2.0f * u * u * u);
}

void cPathWalkerCamera::FrameUpdate()
{
    const MyGameManager& game = MyGameManager::GlobalManager();
    // In the editor the engine timer's difference replaces this one, if there is a timer.
    float seconds = game.GetRenderTime() - game.GetPrevRenderTime();
    if (Vision::IsInEditor())
        if (const IVTimer* timer = Vision::GetTimer())
            seconds = timer->GetTimeDifference();
    Advance(seconds);
    if (!Vision::IsInEditor())
        CameraView_SetFov(0, CameraView_WidenFov(mFov));
}
