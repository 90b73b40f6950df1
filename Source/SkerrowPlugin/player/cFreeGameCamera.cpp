/*
 * Flies a free camera from a gamepad, or orbits it around the unit the driving player controls.
 * Reset takes the starting pose and field of view from the main camera. After that FrameUpdate
 * picks a pad, turns the frame time into milliseconds, lets Move change the stored pose, and
 * writes that pose back to the main camera. Because the pose is kept between frames, Reset or
 * SetPose should come before the first frame.
 */
#include "player/cFreeGameCamera.h"

#include "MyGameManager.h"
#include "entities/cRefTargetEntity.h"
#include "mission/cMission.h"
#include "net/cPlatformManager.h"
#include "player/cCameraView.h"
#include "player/cPlayer.h"

#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VisMath_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float DEAD_ZONE = 0.1f;
constexpr float TURN_SPEED = 0.15f;        // degrees per millisecond at full deflection
constexpr float FINE_TURN_SPEED = 0.01f;
constexpr float FINE = 0.1f;
constexpr float MAX_PITCH = 85.0f;

bool IsFinite3(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The driving player: player 2 in co-op when player 1 does not drive, else player 1.
cPlayer* DrivingPlayer()
{
    // The result can be null, so callers check it before use.
    MyGameManager& game = MyGameManager::GlobalManager();
    cPlayer* first = game.GetPlayer(0);
    if (game.GetGameMode() == 1 && first && (first->GetRole() & cPlayer::ROLE_DRIVER) == 0)
        return game.GetPlayer(1);
    return first;
}
}

cFreeGameCamera::cFreeGameCamera() : cGameCamera("FreeGameCamera", nullptr) {}

void cFreeGameCamera::SetPose(const VisVector_cl& position, const VisMatrix3x3_cl& rotation)
{
    mPosition = VisVector_cl(position.x, position.y, position.z, 1.0f);
    mRotation = rotation;
}

void cFreeGameCamera::Reset()
{
    const VisVector_cl& position = Vision::GetMainCameraPosition();
    mPosition = VisVector_cl(position.x, position.y, position.z, 1.0f);
    // Only the forward axis is taken from the main camera; the look-at call rebuilds the other two
    // from it.
    const VisVector_cl forward = Vision::GetMainCameraRotation().GetColumn(0);
    mRotation = CameraView_LookAt(mPosition, mPosition + forward);
    if (const VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext())
        mFov = std::clamp(context->GetFovX(), MIN_FOV, MAX_FOV);
}

void cFreeGameCamera::Move(const VPadPC& pad, float ms)
{
    // A non-finite time would spread into the pose and field of view, and a negative one would run
    // the controls backwards.
    if (!std::isfinite(ms) || ms < 0.0f)
        return;
    const auto value = [&pad](int control) { return pad.GetControlValue(control, DEAD_ZONE); };
    const float forwardIn = value(CT_PAD_LEFT_THUMB_STICK_UP) - value(CT_PAD_LEFT_THUMB_STICK_DOWN);
    const float sideIn = value(CT_PAD_LEFT_THUMB_STICK_LEFT) - value(CT_PAD_LEFT_THUMB_STICK_RIGHT);
    const float upIn = value(CT_PAD_LEFT_TRIGGER) - value(CT_PAD_RIGHT_TRIGGER);
    const float pitchIn = value(CT_PAD_RIGHT_THUMB_STICK_UP) - value(CT_PAD_RIGHT_THUMB_STICK_DOWN);
    const float yawIn = value(CT_PAD_RIGHT_THUMB_STICK_LEFT) - value(CT_PAD_RIGHT_THUMB_STICK_RIGHT);
    const bool fovMode = pad.IsControlDown(CT_PAD_LEFT_SHOULDER);
    const bool bHeld = pad.IsControlDown(CT_PAD_B);
    const bool fine = pad.IsControlDown(CT_PAD_RIGHT_SHOULDER) || bHeld;
    const float scale = fine ? FINE : 1.0f;

    // B toggles orbiting, then rests for a moment so one press is one toggle.
    if (mToggleCooldown > 0.0f)
        mToggleCooldown = std::max(0.0f, mToggleCooldown - ms);
    if (bHeld && mToggleCooldown <= 0.0f)
    {
        mOrbit = !mOrbit;
        mToggleCooldown = TOGGLE_COOLDOWN_MS;
        // A negative distance marks the orbit as unmeasured, so the next time it is switched on it
        // starts from wherever the camera then is.
        if (!mOrbit)
            mOrbitDistance = -1.0f;
    }

    float turnYaw = yawIn, turnPitch = pitchIn;
    if (fovMode)
    {
        // Down or left widens the view, up or right narrows it. Full down for 16 ms adds 1.6, or
        // 0.16 in fine mode. The turn inputs are then cleared because the same stick would also
        // rotate the camera.
        const float change = (value(CT_PAD_RIGHT_THUMB_STICK_DOWN) + value(CT_PAD_RIGHT_THUMB_STICK_LEFT)) -
                             (value(CT_PAD_RIGHT_THUMB_STICK_UP) + value(CT_PAD_RIGHT_THUMB_STICK_RIGHT));
        mFov = std::clamp(mFov + change * ms * 0.1f * scale, MIN_FOV, MAX_FOV);
        turnYaw = turnPitch = 0.0f;
    }

    if (mOrbit)
    {
        const cPlayer* driver = DrivingPlayer();
        const cRefTargetEntity* unit = driver ? driver->GetControlledUnit() : nullptr;
        VisVector_cl centre = unit ? unit->GetPosition() : VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
        centre.w = 1.0f;
        if (mOrbitDistance < 0.0f)
        {
            // The first orbit frame only measures direction and distance from the current
            // position; stick input takes effect from the next one.
            mOrbitOffset = mPosition - centre;
            mOrbitOffset.w = 0.0f;
            mOrbitDistance = std::clamp(mOrbitOffset.GetLength(), MIN_ORBIT, MAX_ORBIT);
            // A camera exactly at the centre has no direction to keep, so one along negative X is
            // used.
            if (mOrbitOffset.Normalize() <= 0.0f)
                mOrbitOffset = VisVector_cl(-1.0f, 0.0f, 0.0f, 0.0f);
            mOrbitOffset = mOrbitOffset * ORBIT_OFFSET_LENGTH;
        }
        else
        {
            // The offset is nudged along the camera's own up and side axes and then brought back
            // to a fixed length, so the sticks slide the camera over a sphere while the distance
            // is held separately.
            mOrbitOffset = mOrbitOffset + mRotation.GetColumn(2) * (turnPitch * ms * scale) +
                           mRotation.GetColumn(1) * (turnYaw * ms * scale);
            mOrbitOffset.w = 0.0f;
            if (mOrbitOffset.Normalize() <= 0.0f)
                mOrbitOffset = VisVector_cl(-1.0f, 0.0f, 0.0f, 0.0f);
            mOrbitOffset = mOrbitOffset * ORBIT_OFFSET_LENGTH;
            // Far away the distance changes faster.
            mOrbitDistance -= forwardIn * ms * std::max(1.0f, mOrbitDistance * 0.00125f) * scale;
            mOrbitDistance = std::clamp(mOrbitDistance, MIN_ORBIT, MAX_ORBIT);
        }
        // Without a controlled unit there is nothing to look at, so control falls through to free
        // flight below.
        if (unit)
        {
            mPosition = centre + mOrbitOffset * (mOrbitDistance * 0.001f);
            mPosition.w = 1.0f;
            mRotation = CameraView_LookAt(mPosition, centre);
            return;
        }
    }

    if (turnYaw != 0.0f || turnPitch != 0.0f)
    {
        // Fine mode swaps the turn speed instead of applying the scale: 16 ms at full deflection
        // turns 2.4 degrees normally and 0.16 in fine mode.
        const float speed = fine ? FINE_TURN_SPEED : TURN_SPEED;
        VisVector_cl angles = VisMath_cl::MatrixToEuler(mRotation);
        angles.x += turnYaw * ms * speed;
        // Stopping short of straight up or down keeps yaw and roll distinct when the matrix is
        // next split into angles.
        angles.y = std::clamp(angles.y - turnPitch * ms * speed, -MAX_PITCH, MAX_PITCH);
        mRotation = VisMath_cl::EulerToMatrix(angles.x, angles.y, angles.z);
    }
    // Movement follows the camera's own axes, with up and down at half speed: 16 ms at full input
    // gives 16 units forward but 8 up.
    VisVector_cl moved = mPosition + mRotation.GetColumn(0) * (forwardIn * ms * scale) +
                         mRotation.GetColumn(1) * (sideIn * ms * scale) +
                         mRotation.GetColumn(2) * (upIn * ms * 0.5f * scale);
    moved.w = 1.0f;
    // A non-finite result is dropped and the last good position stays.
    if (IsFinite3(moved))
        mPosition = moved;
}

void cFreeGameCamera::FrameUpdate()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    const cPlayer* driver = DrivingPlayer();
    // Returning here leaves the main camera as it was, since the stored pose is not written.
    if (!driver || !driver->GetInputMap())
        return;
    const cMission* mission = game.GetMission();
    int padIndex = 0;
    if (mission && mission->IsMovieCameraActive())
        padIndex = 1;
    else if (const cPlatformManager* platform = cPlatformManager::Instance())
        padIndex = platform->GetActiveUserIndex();
    const float ms = std::max(0.0f, game.GetRenderTime() - game.GetPrevRenderTime()) * 1000.0f;
    // With no pad the pose simply stays put, but it is still written to the main camera below.
    if (const VPadPC* pad = VInputDeviceManagerPC::Get().GetPad(padIndex))
        Move(*pad, ms);
    Vision::SetMainCameraRotation(mRotation);
    Vision::SetMainCameraPosition(mPosition);
    CameraView_SetFov(0, mFov);
    DrawReadout();
}
