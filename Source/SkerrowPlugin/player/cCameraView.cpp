/*
 * Turns two sets of yaw, pitch and roll into one blended view rotation, and fits a horizontal
 * field of view to the shape of the screen before a player's render context takes it. The
 * functions keep no state between calls. CameraView_SetFov applies its angle unchanged, so a
 * caller that wants the widened one passes it through CameraView_WidenFov first.
 */
#include "player/cCameraView.h"

#include "states/cSplitScreenState.h"

#include "Vision/VisMath_cl.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
VisQuaternion_cl QuaternionOf(const VisVector_cl& angles)
{
    VisQuaternion_cl q;
    q.SetEuler(angles.x, angles.y, angles.z);
    return q;
}

// The screen the view fills: the video mode when it is up, else the main view's size.
void ScreenSize(float& width, float& height)
{
    // With neither a video mode nor a main context this size stands, and the widening factor comes
    // out as 1.
    width = 1280.0f;
    height = 720.0f;
    const VisionApp_cl* app = Vision::GetVisionApp();
    if (app && app->IsEngineInitialized() && app->mVideoConfig.mWidth > 0 && app->mVideoConfig.mHeight > 0)
    {
        width = static_cast<float>(app->mVideoConfig.mWidth);
        height = static_cast<float>(app->mVideoConfig.mHeight);
    }
    else if (const VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext())
    {
        width = static_cast<float>(std::max(1, context->GetViewportWidth()));
        height = static_cast<float>(std::max(1, context->GetViewportHeight()));
    }
}
}

VisMatrix3x3_cl CameraView_BlendRotation(const VisVector_cl& fromAngles, const VisVector_cl& toAngles, float t)
{
    const VisQuaternion_cl a = QuaternionOf(fromAngles);
    VisQuaternion_cl b = QuaternionOf(toAngles);
    float dot = a.Dot(b);
    // q and -q are one turn: take the one on the shorter arc.
    if (dot < 0.0f)
    {
        b = VisQuaternion_cl(-b.x, -b.y, -b.z, -b.w);
        dot = -dot;
    }
    // A t that is not finite counts as 1, the newer angles.
    t = std::clamp(std::isfinite(t) ? t : 1.0f, 0.0f, 1.0f);
    float wa = 1.0f - t, wb = t;
    // Close to parallel, sin(angle) nears zero and the division would blow up, so the plain linear
    // weights stay and Normalize repairs the length. The limit of 0.9995 is a turn of about 3.6
    // degrees.
    if (dot < 0.9995f)
    {
        const float angle = std::acos(std::min(dot, 1.0f));
        const float s = std::sin(angle);
        wa = std::sin((1.0f - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    VisQuaternion_cl q(wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w);
    q.Normalize();
    return q.GetMatrix();
}

float CameraView_WidenFov(float fovDegrees)
{
    if (!std::isfinite(fovDegrees) || !(fovDegrees > 0.0f))
        return fovDegrees;
    float width = 0.0f, height = 0.0f;
    ScreenSize(width, height);
    return CameraView_WidenFovFor(fovDegrees, width, height);
}

float CameraView_WidenFovFor(float fovDegrees, float width, float height)
{
    if (!std::isfinite(fovDegrees) || !(width > 0.0f) || !(height > 0.0f))
        return fovDegrees;
    const float horizontal = width / 1280.0f;
    // At 2560 x 1080 the ratios are 2 and 1.5, so k is 1.33 and 90 degrees become about 106. On a
    // screen narrower than 16:9 the smaller ratio is the horizontal one, k is 1 and the angle
    // stays.
    const float k = horizontal / std::min(height / 720.0f, horizontal);
    const float widened =
        2.0f * VisMath_cl::RadToDeg(std::atan(std::tan(0.5f * VisMath_cl::DegToRad(fovDegrees)) * k));
    return std::isfinite(widened) ? widened : fovDegrees;
}

void CameraView_SetFov(int playerIndex, float fovDegrees)
{
    if (!std::isfinite(fovDegrees) || !(fovDegrees > 0.0f) || !(fovDegrees < 180.0f))
        return;
    if (VisRenderContext_cl* context = cSplitScreenState::GetPlayerView(playerIndex))
        context->SetFieldOfView(fovDegrees, 0.0f);
}

VisMatrix3x3_cl CameraView_LookAt(const VisVector_cl& from, const VisVector_cl& to)
{
    return VisMath_cl::MatrixLookAt(from, to, VisVector_cl(0.0f, 0.0f, 1.0f));
}
