/*
 * Turns a player-steered bullet by one fixed step of input and sets its new velocity and facing.
 * The direction is split into yaw and pitch, turned at the current turn speeds, limited near the
 * vertical and above the water, then joined with the accelerated speed.
 */
#include "weapons/cBullet.h"

#include "MyGameManager.h"
#include "mission/cMission.h"
#include "weapons/cBulletClass.h"

#include "Vision/VisMath_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float STEP_SECONDS = 0.05f;
constexpr float MAX_PITCH = 89.0f;

bool Finite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

void cBullet::SteerByPlayer(const float (&input)[2], bool boost)
{
    if (!IsSteerable())
        return;
    // Input that is not finite counts as none.
    const float yawInput = std::isfinite(input[0]) ? std::clamp(input[0], -1.0f, 1.0f) : 0.0f;
    const float pitchInput = std::isfinite(input[1]) ? std::clamp(input[1], -1.0f, 1.0f) : 0.0f;

    // The flight direction is the bullet's heading; a bullet at rest turns from its facing.
    VisVector_cl forward = mVelocity;
    if (!Finite(forward) || forward.IsZero())
        forward = GetRotationMatrix().GetColumn(0);
    if (!Finite(forward) || forward.IsZero())
        return;
    forward.Normalize();
    const float yaw = VisMath_cl::RadToDeg(std::atan2(forward.y, forward.x)) + mTurnSpeed.x * yawInput;
    // Stopping at 89 degrees keeps a horizontal part in the direction, from which the next step
    // reads the yaw: 85 degrees plus 10 gives 89, not 95.
    const float pitch = std::clamp(VisMath_cl::RadToDeg(std::asin(std::clamp(forward.z, -1.0f, 1.0f))) +
                                       mTurnSpeed.y * pitchInput,
                                   -MAX_PITCH, MAX_PITCH);
    const float yawRad = VisMath_cl::DegToRad(yaw);
    const float pitchRad = VisMath_cl::DegToRad(pitch);
    VisVector_cl direction(std::cos(pitchRad) * std::cos(yawRad), std::cos(pitchRad) * std::sin(yawRad),
                           std::sin(pitchRad));

    // Above its running height the bullet climbs only half as steeply as asked.
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    const cBulletClass* bulletClass = GetBulletClass();
    const float water = mission ? mission->GetWaterHeight() : cMission::NO_WATER_HEIGHT;
    const float allowance = bulletClass ? bulletClass->mTorpedoWaterHeight : 0.0f;
    if (direction.z > 0.0f && GetPhysicsPosition().z > water + allowance)
    {
        // Normalising after the halving keeps the speed: a climb of 45 degrees becomes about 27.
        direction.z *= 0.5f;
        direction.Normalize();
    }

    const float speed = std::max(0.0f, mVelocity.GetLength() + mTurnAccel.z * STEP_SECONDS);
    if (!std::isfinite(speed) || !Finite(direction))
        return;
    // The boost goes only into the flight velocity; stored in mVelocity it would add up step after
    // step.
    mVelocity = direction * speed;
    SetFlightVelocity(direction * (boost ? speed + mBoostSpeed : speed));
    FaceAlong(direction);
    // The grown turn speeds take effect from the next step and never fall below 0.
    mTurnSpeed.x = std::max(0.0f, mTurnSpeed.x + mTurnAccel.x * STEP_SECONDS);
    mTurnSpeed.y = std::max(0.0f, mTurnSpeed.y + mTurnAccel.y * STEP_SECONDS);
}
