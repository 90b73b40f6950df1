#include "player/cPlayer.h"

#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "player/ScreenToWorldRay.h"
#include "player/cPlayerTPSGameCamera.h"
#include "weapons/cBullet.h"

#include "Vision/VisMath_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float EDGE_FACTOR = 0.15f;
constexpr float FULL_RATIO = 0.9f;
constexpr float SPEED_RATIO_START = 0.4f;
// Once the gunner lets go the view turns after the crosshair at least this fast (degrees a step),
// so that it comes to rest within a second of a nudge; once the crosshair is this close to the
// sight's middle (radians) the view takes the rest in one step.
constexpr float LEAST_FOLLOW_DEGREES = 0.4f;
constexpr float REST_ANGLE = 0.003f;

// The gunner's crosshair as angles (radians) right of and below the view's axis, and from the
// sight's middle; tan x and tan y are the tangents of half the view's angles.
struct cSightAngles
{
    float mTanX = 1.0f, mTanY = 1.0f;
    float mRight = 0.0f, mDown = 0.0f;
    float mToRight = 0.0f, mToDown = 0.0f;
};

cSightAngles SightAngles(const cAimSetting& setting, cAimView view, bool haveView, float yaw, float pitch)
{
    // Before a frame has placed the camera the view's usual angle and shape stand in.
    if (!haveView || !(view.mFovX > 0.0f && view.mFovX < 180.0f) || !(view.mWidth > 0.0f) || !(view.mHeight > 0.0f))
        view = cAimView();
    cSightAngles angles;
    angles.mTanX = std::tan(0.5f * VisMath_cl::DegToRad(view.mFovX));
    angles.mTanY = angles.mTanX * view.mHeight / view.mWidth;
    float fx = 0.0f, fy = 0.0f;
    CrosshairFraction(setting, yaw, pitch, fx, fy);
    angles.mRight = std::atan((2.0f * fx - 1.0f) * angles.mTanX);
    angles.mDown = std::atan((2.0f * fy - 1.0f) * angles.mTanY);
    angles.mToRight = angles.mRight - std::atan((2.0f * setting.mCameraCenter.x - 1.0f) * angles.mTanX);
    angles.mToDown = angles.mDown - std::atan((2.0f * setting.mCameraCenter.y - 1.0f) * angles.mTanY);
    return angles;
}

// The turn (radians) toward a crosshair that lies at `angle` from the sight's middle: the handed
// turn, at least `least`, never past the crosshair, and all of it once little is left.
float TurnToward(float handed, float angle, float least)
{
    if (handed == 0.0f || !std::isfinite(handed) || !std::isfinite(angle) || handed * angle < 0.0f)
        return 0.0f;
    float turn = std::min(std::max(std::fabs(handed), least), std::fabs(angle));
    if (std::fabs(angle) - turn < REST_ANGLE)
        turn = std::fabs(angle);
    return std::copysign(turn, angle);
}

// The aim offset that puts the crosshair at screen fraction f, the sight's middle being at c (the
// inverse of CrosshairFraction): toward 0 it runs 0..c, toward 1 c..1. `downward` is the pitch's
// sense, where a positive offset lifts the crosshair.
float OffsetAt(float f, float c, bool downward)
{
    float offset = 0.0f;
    if (f < c)
        offset = c > 0.0f ? f / c - 1.0f : 0.0f;
    else if (f > c)
        offset = c < 1.0f ? (f - c) / (1.0f - c) : 0.0f;
    if (std::fabs(offset) < 1e-5f)
        offset = 0.0f;
    return downward ? -offset : offset;
}

// The graded factor on the side the offset presses against and the edge factor on the other;
// an offset of 0 (or a zero limit) leaves both sides at 1.
void GradeSide(float offset, float negativeLimit, float positiveLimit, float threshold, float& negative,
               float& positive, float& normalised)
{
    if (offset < 0.0f && negativeLimit != 0.0f)
    {
        const float ratio = offset / negativeLimit;
        negative = cPlayer::GradeAimLimit(ratio, threshold);
        positive = EDGE_FACTOR;
        normalised = ratio;
    }
    else if (offset > 0.0f && positiveLimit != 0.0f)
    {
        const float ratio = offset / positiveLimit;
        positive = cPlayer::GradeAimLimit(ratio, threshold);
        negative = EDGE_FACTOR;
        normalised = -ratio;
    }
}
} // namespace

float cPlayer::GradeAimLimit(float ratio, float threshold)
{
    if (threshold == FULL_RATIO)
        return ratio;
    if (ratio <= threshold)
        return EDGE_FACTOR;
    if (ratio >= FULL_RATIO)
        return 1.0f;
    return (ratio - threshold) / (FULL_RATIO - threshold) * (1.0f - EDGE_FACTOR) + EDGE_FACTOR;
}

cPlayer::cAimLimitFactors cPlayer::ComputeAimLimitFactors(const cPlayerTPSGameCamera* camera, const cAiUnit* unit,
                                                          bool guided) const
{
    cAimLimitFactors factors;
    if ((GetControlRole() & ROLE_GUNNER) == 0 || guided || !camera || camera->IsLookEnabled() ||
        !GetPrimaryWeaponAim())
        return factors;
    const bool gunnerOnly = (GetControlRole() & ROLE_DRIVER) == 0;
    const VisVector_cl negative = camera->GetAimLimitsNegative(gunnerOnly);
    const VisVector_cl positive = camera->GetAimLimitsPositive(gunnerOnly);
    const float threshold = camera->GetAimControlRatio();
    GradeSide(mGunnerAimYaw, negative.y, positive.y, threshold, factors.mYawNeg, factors.mYawPos, factors.mLookYaw);
    GradeSide(mGunnerAimPitch, negative.z, positive.z, threshold, factors.mPitchNeg, factors.mPitchPos,
              factors.mLookPitch);
    if (!std::isfinite(factors.mLookYaw) || !std::isfinite(factors.mLookPitch))
        factors.mLookYaw = factors.mLookPitch = 0.0f;

    if (!camera->HasTurnLimit())
    {
        factors.mYawNeg = factors.mYawPos = factors.mPitchNeg = factors.mPitchPos = 1.0f;
        return factors;
    }
    // At speed the turn toward the aim's edge comes back sooner.
    const cDriver* driver = unit ? unit->GetDriver() : nullptr;
    const float limit = driver ? driver->GetActMaxSpeed() : 0.0f;
    const float ratio = limit > 0.0f ? unit->GetVelocity().GetLength() / limit : 0.0f;
    if (std::isfinite(ratio) && ratio > SPEED_RATIO_START)
    {
        const float boost = ratio >= 1.0f ? 2.4f : (ratio - SPEED_RATIO_START) * 1.6666666f * 1.4f + 1.0f;
        factors.mYawNeg = std::min(boost * factors.mYawNeg, 1.0f);
        factors.mYawPos = std::min(boost * factors.mYawPos, 1.0f);
    }
    return factors;
}

void cPlayer::HandLookOffsets(cPlayerTPSGameCamera* camera, const cAimLimitFactors& limits, bool lookAround,
                              bool aiming, float& turn, float& vertical)
{
    float yaw = limits.mLookYaw * 0.5f;
    float pitch = limits.mLookPitch * 0.5f;
    if (lookAround)
    {
        yaw = limits.mLookYaw + turn;
        pitch = limits.mLookPitch + vertical;
        turn = vertical = 0.0f;
    }
    if (!camera || !(lookAround || camera->HasTurnLimit()))
        return;
    if (!lookAround && (yaw != 0.0f || pitch != 0.0f))
    {
        // The view turns toward the crosshair, never past it; once the gunner lets go, at least at
        // the least speed, so that it comes to rest.
        cAimSetting setting;
        GetAimSetting(setting);
        cAimView view;
        const bool haveView = GetAimView(view);
        const cSightAngles angles = SightAngles(setting, view, haveView, mGunnerAimYaw, mGunnerAimPitch);
        const float least = aiming ? 0.0f : VisMath_cl::DegToRad(LEAST_FOLLOW_DEGREES);
        // A negative look yaw turns the view right, a positive look pitch tilts it down.
        yaw = -VisMath_cl::RadToDeg(TurnToward(VisMath_cl::DegToRad(-yaw), angles.mToRight, least));
        pitch = VisMath_cl::RadToDeg(TurnToward(VisMath_cl::DegToRad(pitch), angles.mToDown, least));
    }
    camera->AddLookOffset(yaw, pitch);
}

void cPlayer::FollowViewTurnWithAim()
{
    cPlayerTPSGameCamera* camera = GetDriverCamera();
    if (!camera || (GetControlRole() & ROLE_GUNNER) == 0)
        return;
    const VisVector_cl turned = camera->TakeLookTurned();
    if (!camera->HasTurnLimit() || camera->IsLookEnabled() || GetFollowedBullet() ||
        (turned.x == 0.0f && turned.y == 0.0f))
        return;
    // The view turned after the crosshair: the crosshair comes back toward the sight's middle by
    // the angle the view turned, so it stays on what it covered and the view rests where it points.
    cAimSetting setting;
    GetAimSetting(setting);
    cAimView view;
    const bool haveView = GetAimView(view);
    const cSightAngles angles = SightAngles(setting, view, haveView, mGunnerAimYaw, mGunnerAimPitch);
    const float turnRight = VisMath_cl::DegToRad(-turned.x);
    const float turnDown = VisMath_cl::DegToRad(turned.y);
    const float yaw = OffsetAt(0.5f * (std::tan(angles.mRight - turnRight) / angles.mTanX + 1.0f),
                               setting.mCameraCenter.x, false);
    const float pitch = OffsetAt(0.5f * (std::tan(angles.mDown - turnDown) / angles.mTanY + 1.0f),
                                 setting.mCameraCenter.y, true);
    if (turnRight != 0.0f && std::isfinite(yaw))
        mGunnerAimYaw = std::clamp(yaw, std::min(setting.mYawLimitNeg, 0.0f), std::max(setting.mYawLimitPos, 0.0f));
    if (turnDown != 0.0f && std::isfinite(pitch))
        mGunnerAimPitch =
            std::clamp(pitch, std::min(setting.mPitchLimitNeg, 0.0f), std::max(setting.mPitchLimitPos, 0.0f));
}

void cPlayer::SteerFollowedBullet(float yaw, float pitch, bool boost)
{
    mBulletSteer[0] = yaw;
    mBulletSteer[1] = pitch;
    if (auto* bullet = dynamic_cast<cBullet*>(GetFollowedBullet()))
    {
        const float input[2] = {yaw, pitch};
        bullet->SteerByPlayer(input, boost);
    }
}
