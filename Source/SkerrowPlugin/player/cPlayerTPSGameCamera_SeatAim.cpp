// Seats that turn with the unit keep their tilt limits about its airframe; a seat change keeps the
// aim: the setting the camera changes to starts looking at the point the gunner's crosshair
// covered, with its own crosshair in the middle of its sight.
#include "player/cPlayerTPSGameCamera.h"

#include "ai/units/cAiUnit.h"
#include "core/MathUtils.h"
#include "player/cPlayer.h"
#include "player/cPlayerAim.h"
#include "weapons/cWeaponAim.h"

#include "Vision/VisMath_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
// Enough for the chase view, whose camera swings about a point far from it; a pose closer than
// this (degrees) is taken.
constexpr int SEAT_AIM_ROUNDS = 32;
constexpr float SEAT_AIM_CLOSE = 0.01f;

bool SeatAimFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Heading and depression (positive below the horizon) of a direction, in degrees.
void SeatAimAngles(const VisVector_cl& d, float& yaw, float& pitch)
{
    yaw = VisMath_cl::RadToDeg(std::atan2(d.y, d.x));
    pitch = VisMath_cl::RadToDeg(std::atan2(-d.z, std::sqrt(d.x * d.x + d.y * d.y)));
}

float SeatAimHalfTan(float fovDegrees) { return std::tan(VisMath_cl::DegToRad(fovDegrees) * 0.5f); }
} // namespace

VisVector_cl cPlayerTPSGameCamera::SettingGoal(int index, float lookYaw, float lookPitch) const
{
    const cCameraSettings& values = mSettings[ValidIndex(index)].mValues;
    VisVector_cl unitAngles(0.0f, 0.0f, 0.0f);
    const cAiUnit* controlled = mOwner ? dynamic_cast<const cAiUnit*>(mOwner->GetControlledUnit()) : GetUnit();
    if (controlled)
    {
        unitAngles = UnitAngles(*controlled);
        unitAngles.y *= values.mOrientationWeight.y;
        unitAngles.z *= values.mOrientationWeight.z;
    }
    const float baseYaw = values.mLockedCamera ? lookYaw + unitAngles.x : lookYaw;
    const float basePitch = values.mLockedCamera ? lookPitch + unitAngles.y : lookPitch;
    return VisVector_cl(WrapDegrees180(values.mRotation.x + baseYaw), values.mRotation.y + basePitch,
                        values.mRotation.z * unitAngles.z);
}

bool cPlayerTPSGameCamera::LookOffsetsToward(int index, const VisVector_cl& point, float& yaw, float& pitch) const
{
    const cAiUnit* unit = GetUnit();
    if (!unit || index < 0 || index >= mSettingCount || !SeatAimFinite(point))
        return false;
    const cSetting& setting = mSettings[index];
    const cCameraSettings& values = setting.mValues;
    const VisVector_cl lookAt = LookAtPointFor(*unit, values, values.mTarget);

    // The sight's middle as a direction in the view, from the view the crosshair is drawn in,
    // its angle scaled to the setting's own field of view.
    cAimView view;
    const cPlayer* gunner = RolePlayer(cPlayer::ROLE_GUNNER);
    if (!gunner || !gunner->GetAimView(view) || !(view.mFovX > 0.0f && view.mFovX < 180.0f))
        view = cAimView();
    const float zoom = std::clamp(std::isfinite(mZoom) ? mZoom : 0.0f, 0.0f, 1.0f);
    const float z = std::pow(zoom, values.mZoomPower);
    const float fov = ((1.0f - z) * values.mZoomOutFov + z * values.mZoomInFov) * mFovScale;
    const float shown = SeatAimHalfTan(mViewFov[1]);
    float tanX = SeatAimHalfTan(view.mFovX);
    if (shown > 0.0f && fov > 0.0f && fov < 180.0f)
        tanX *= SeatAimHalfTan(fov) / shown;
    const float tanY = tanX * view.mHeight / std::max(1.0f, view.mWidth);
    const VisVector_cl local(1.0f, -(2.0f * values.mAimCameraCenter.x - 1.0f) * tanX,
                             -(2.0f * values.mAimCameraCenter.y - 1.0f) * tanY);
    float localYaw = 0.0f, localPitch = 0.0f;
    SeatAimAngles(local, localYaw, localPitch);

    // The setting's tilt limits, as its steps keep them.
    const VisVector_cl rest = SettingGoal(index, 0.0f, 0.0f);
    float low = -values.mLookAngles.z, high = values.mLookAngles.y;
    KeepSeatTiltOnUnit(values, low, high);

    // Turn the view until the ray through the sight's middle, from where the camera then
    // stands, meets the point. The tilt stays within the limits on the way: a point nearer than
    // the view can tilt to would otherwise take it over the top, and the view would turn about.
    const float roll = rest.z;
    const float lowestView = low + mZoomAimCorrection.y + rest.y, highestView = high + mZoomAimCorrection.y + rest.y;
    float viewYaw = 0.0f, viewPitch = 0.0f;
    SeatAimAngles(point - lookAt, viewYaw, viewPitch);
    viewYaw -= localYaw;
    viewPitch -= localPitch;
    for (int round = 0; round < SEAT_AIM_ROUNDS; ++round)
    {
        const VisVector_cl rotation(viewYaw - mZoomAimCorrection.x, viewPitch - mZoomAimCorrection.y, roll);
        const VisVector_cl translation = TiltedTranslation(setting, setting.mCurTranslation, rotation, 0.0f);
        const VisVector_cl camera = lookAt + VisMath_cl::EulerToMatrix(rotation) * translation;
        const VisVector_cl wanted = point - camera;
        if (!(wanted.GetLength() > 1.0f))
            return false;
        const VisVector_cl ray = VisMath_cl::EulerToMatrix(viewYaw, viewPitch, roll) * local;
        float wantedYaw = 0.0f, wantedPitch = 0.0f, rayYaw = 0.0f, rayPitch = 0.0f;
        SeatAimAngles(wanted, wantedYaw, wantedPitch);
        SeatAimAngles(ray, rayYaw, rayPitch);
        const float turnYaw = WrapDegrees180(wantedYaw - rayYaw), turnPitch = wantedPitch - rayPitch;
        viewYaw = WrapDegrees180(viewYaw + turnYaw);
        viewPitch = std::clamp(viewPitch + turnPitch, lowestView, highestView);
        if (std::fabs(turnYaw) + std::fabs(turnPitch) < SEAT_AIM_CLOSE)
            break;
    }

    // The look offsets of that pose.
    yaw = WrapDegrees180(viewYaw - mZoomAimCorrection.x - rest.x);
    pitch = std::max(std::min(viewPitch - mZoomAimCorrection.y - rest.y, high), low);
    if (values.mLockedCamera)
        yaw = std::clamp(yaw, -values.mLookAngles.x, values.mLookAngles.x);
    return std::isfinite(yaw) && std::isfinite(pitch);
}

void cPlayerTPSGameCamera::KeepSeatTiltOnUnit(const cCameraSettings& values, float& low, float& high) const
{
    const cAiUnit* controlled = mOwner ? dynamic_cast<const cAiUnit*>(mOwner->GetControlledUnit()) : GetUnit();
    if (!values.mLockedCamera || !controlled)
        return;
    // The view's pitch is the look pitch plus the share of the unit's pitch it follows; the rest
    // of the unit's pitch moves the airframe against the view.
    const float unitPitch = UnitAngles(*controlled).y * (1.0f - values.mOrientationWeight.y);
    if (!std::isfinite(unitPitch))
        return;
    low = std::max(low, unitPitch - values.mLookAngles.z);
    high = std::min(high, unitPitch + values.mLookAngles.y);
    if (high < low)
        high = low;
}

void cPlayerTPSGameCamera::AimNextSettingAtCrosshair()
{
    mNextLookSet = false;
    if (mCurrent == mNextSetting)
        return;
    const cPlayer* gunner = RolePlayer(cPlayer::ROLE_GUNNER);
    const cWeaponAim* aim = gunner ? gunner->GetPrimaryWeaponAim() : nullptr;
    // Only an aim of the last steps tells where the crosshair points now.
    if (!aim || !aim->mPlayerDriven || aim->mPlayerAimCountdown <= 0)
        return;
    float yaw = 0.0f, pitch = 0.0f;
    if (!LookOffsetsToward(mNextSetting, gunner->GetAimPoint(), yaw, pitch))
        return;
    mNextLookSet = true;
    mNextLook[0] = yaw;
    mNextLook[1] = pitch;
    // A change that has not begun shows nothing of the new setting yet: it starts on the point.
    if (mBlend == 0.0f)
    {
        cSetting& next = mSettings[ValidIndex(mNextSetting)];
        next.mCurRotation = SettingGoal(mNextSetting, yaw, pitch);
        next.mRotationLag = VisVector_cl(0.0f, 0.0f, 0.0f);
        next.mLift = 0.0f;
    }
}
