/*
 * Steps the zoom between 0 (out) and 1 (in) and derives from it the field of view ratio and a turn
 * that holds the aimed point under the crosshair. ZoomIn and ZoomOut change mZoom first and then
 * refresh that turn, which reads the ratio from the new value. During a setting change the zoom
 * values are blended between the current and next setting, while HasZoomRange and the aim limits
 * read the current one alone.
 */
#include "player/cPlayerTPSGameCamera.h"
#include "player/cCameraView.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "player/cPlayer.h"
#include "core/MathUtils.h"

#include "Vision/VisMath_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
float HalfTan(float fovDegrees) { return std::tan(VisMath_cl::DegToRad(fovDegrees) * 0.5f); }
} // namespace

float cPlayerTPSGameCamera::BlendedSettingValue(float cCameraSettings::*field) const
{
    const float from = Current().mValues.*field;
    if (mCurrent == mNextSetting)
        return from;
    const float to = mSettings[ValidIndex(mNextSetting)].mValues.*field;
    // From 60 to 40 at a blend of 0.25 this gives 55.
    return from + (to - from) * GetModeChangeBlend();
}

// Turns the flag into a weight: off in the current setting and on in the next, it equals the blend
// itself.
float cPlayerTPSGameCamera::GetBlendedSettingFlag(bool cCameraSettings::*flag) const
{
    const float from = (Current().mValues.*flag) ? 1.0f : 0.0f;
    if (mCurrent == mNextSetting)
        return from;
    const float to = (mSettings[ValidIndex(mNextSetting)].mValues.*flag) ? 1.0f : 0.0f;
    const float blend = GetModeChangeBlend();
    return (1.0f - blend) * from + blend * to;
}

bool cPlayerTPSGameCamera::HasZoomRange() const
{
    const cCameraSettings& values = Current().mValues;
    return values.mZoomInFov != values.mZoomOutFov && values.mZoomSpeed > 0.0f;
}

float cPlayerTPSGameCamera::GetZoomFovRatio() const
{
    // The zoom's own field of view, as the next step will take it.
    const float zoom = std::clamp(std::isfinite(mZoom) ? mZoom : 0.0f, 0.0f, 1.0f);
    const float outFov = BlendedSettingValue(&cCameraSettings::mZoomOutFov);
    const float inFov = BlendedSettingValue(&cCameraSettings::mZoomInFov);
    const float z = std::pow(zoom, BlendedSettingValue(&cCameraSettings::mZoomPower));
    // Tangents of the half angles compare sizes on the screen: from 90 degrees out to about 53 in,
    // full zoom gives 0.5 / 1 = 0.5.
    const float ratio = HalfTan((1.0f - z) * outFov + z * inFov) / HalfTan(outFov);
    // A ratio of 1 stands in for an unusable one and makes the aim correction zero.
    return std::isfinite(ratio) && ratio > 0.0f ? ratio : 1.0f;
}

void cPlayerTPSGameCamera::ZoomIn()
{
    const float speed = BlendedSettingValue(&cCameraSettings::mZoomSpeed);
    if (std::isfinite(speed))
        mZoom = std::clamp((std::isfinite(mZoom) ? mZoom : 0.0f) + speed, 0.0f, 1.0f);
    UpdateZoomAimCorrection();
}

void cPlayerTPSGameCamera::ZoomOut()
{
    const float speed = BlendedSettingValue(&cCameraSettings::mZoomSpeed);
    if (std::isfinite(speed))
        mZoom = std::clamp((std::isfinite(mZoom) ? mZoom : 0.0f) - speed, 0.0f, 1.0f);
    UpdateZoomAimCorrection();
}

void cPlayerTPSGameCamera::UpdateZoomAimCorrection()
{
    // Cleared first, so each early return below leaves no stale turn behind.
    mZoomAimCorrection = VisVector_cl(0.0f, 0.0f, 0.0f);
    const cPlayer* gunner = nullptr;
    MyGameManager& game = MyGameManager::GlobalManager();
    for (int i = 0; i < MyGameManager::PLAYER_COUNT && !gunner; ++i)
        if (const cPlayer* player = game.GetPlayer(i); player && (player->GetRole() & cPlayer::ROLE_GUNNER) != 0)
            gunner = player;
    const cAiUnit* unit = GetUnit();
    if (!gunner || !unit || !gunner->GetPrimaryWeaponAim())
        return;
    // The crosshair sits off the view's centre by an angle that shrinks with the field of
    // view; turning by the lost share keeps the aimed point under it.
    const VisVector_cl& aimPoint = gunner->GetAimPoint();
    // Closer than this, the direction to the point is too unsteady to turn by.
    if (aimPoint.GetDistanceTo(mPosition) < 1.0f)
        return;
    const VisVector_cl look = VisMath_cl::MatrixToEuler(CameraView_LookAt(mPosition, aimPoint));
    // At a ratio of 0.5 the share is 0.5, so a point 4 degrees off the view's centre turns the
    // view by 2.
    const float share = 1.0f - GetZoomFovRatio();
    const float yaw = WrapDegrees180(look.x - mEffRotation[1].x) * share;
    const float pitch = WrapDegrees180(look.y - mEffRotation[1].y) * share;
    if (std::isfinite(yaw) && std::isfinite(pitch))
        mZoomAimCorrection = VisVector_cl(yaw, pitch, 0.0f);
}

VisVector_cl cPlayerTPSGameCamera::GetAimLimitsNegative(bool gunnerOnly) const
{
    const cCameraSettings& values = Current().mValues;
    // These limits are not blended, so they switch in one step when the current setting does.
    return gunnerOnly ? values.mManualAimMinGunner : values.mManualAimMin;
}

VisVector_cl cPlayerTPSGameCamera::GetAimLimitsPositive(bool gunnerOnly) const
{
    const cCameraSettings& values = Current().mValues;
    return gunnerOnly ? values.mManualAimMaxGunner : values.mManualAimMax;
}
