#include "player/cPlayer.h"

#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "player/cPlayerTPSGameCamera.h"
#include "weapons/cBullet.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float EDGE_FACTOR = 0.15f;
constexpr float FULL_RATIO = 0.9f;
constexpr float SPEED_RATIO_START = 0.4f;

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
                              float& turn, float& vertical)
{
    float yaw = limits.mLookYaw * 0.5f;
    float pitch = limits.mLookPitch * 0.5f;
    if (lookAround)
    {
        yaw = limits.mLookYaw + turn;
        pitch = limits.mLookPitch + vertical;
        turn = vertical = 0.0f;
    }
    if (camera && (lookAround || camera->HasTurnLimit()))
        camera->AddLookOffset(yaw, pitch);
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
