/*
 * Turns the players' sticks into control inputs and adds what helps or hinders a human pilot: the
 * drag of a winched load, the altitude assist, refuelling guidance and a turn toward the camera's
 * view. TakePlayerInputs rebuilds the inputs from nothing, so AssistRefuelling, which blends into
 * them or replaces them, has to come after it. The guidance is one pointer shared by all
 * helicopter drivers and set from outside; null means that no refuelling is guided. Brake bonuses
 * and winch factors are stored when a player takes over, and cleared together with the pull when
 * the player leaves.
 */
#include "ai/heli/cHeliDriver.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "ai/heli/cHeliRefuelGuidance.h"
#include "entities/cEntityClass.h"
#include "entities/cPhysXEntity.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "core/MathUtils.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float RAD_TO_DEG = 57.29577951308232f;
// A load hangs slack up to this distance and pulls with full weight from the second.
constexpr float WINCH_SLACK = 112.0f;
constexpr float WINCH_TAUT = 120.0f;
constexpr float ASSIST_MINIMUM_ALTITUDE = 100.0f;
constexpr float CAMERA_TURN_GAIN = 3.0f;
constexpr float REFUEL_LEAD_SECONDS = 1000.0f;

// Not owned. Whoever sets it has to set null before the guidance goes away, since every reader
// follows the pointer without a further check.
const cHeliRefuelGuidance* gRefuelGuidance = nullptr;

// True while the free camera is the active one and no movie camera runs; TakePlayerInputs then
// leaves the helicopter's inputs at their reset values.
bool FreeCameraTakesInput()
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    return mission && mission->mFreeCamera && mission->mActiveCamera == mission->mFreeCamera && !mission->mMovieCamera;
}

bool MovieCameraRuns()
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    return mission && mission->mActiveCamera && mission->mActiveCamera == mission->mFreeCamera && mission->mMovieCamera;
}

float Distance(const VisVector_cl& a, const VisVector_cl& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}

const cHeliRefuelGuidance* HeliRefuel_GetGuidance() { return gRefuelGuidance; }

void HeliRefuel_SetGuidance(const cHeliRefuelGuidance* guidance) { gRefuelGuidance = guidance; }

void cHeliDriver::TakePlayerInputs()
{
    ControlInput_Reset(mControlInputs);
    // Leaves before the factors below are touched, so acceleration factor, inertia target and
    // altitude weight keep the values of the step before.
    if (FreeCameraTakesInput())
        return;
    const cAiUnit& unit = GetOwner();
    const cPlayer* pilot = unit.mLocalControllers[0];
    const cPlayer* gunner = unit.mLocalControllers[1];
    auto stick = [](const cPlayer* player, int axis) { return player->GetSteering(axis); };
    // One player in both seats steers with all axes. With two players the pilot has the first
    // three, and the others stay as the reset left them.
    if (pilot && pilot == gunner)
    {
        for (int axis = 0; axis < cControlInputs::COUNT; ++axis)
            mControlInputs.mValues[axis] = stick(pilot, axis);
    }
    else if (pilot)
    {
        // The gunner's seat turns the guns, not the helicopter.
        for (int axis = 0; axis < 3; ++axis)
            mControlInputs.mValues[axis] = stick(pilot, axis);
    }
    for (float& value : mControlInputs.mValues)
        if (!std::isfinite(value))
            value = 0.0f;
    mControlInputs.mCount = cControlInputs::COUNT;
    // Set back on each step, so the effect of a load ends as soon as it is dropped or the rope
    // hangs slack.
    mAccelFactor = 1.0f;
    mInertiaTarget = 0.0f;

    // A load on the winch drags the helicopter down and makes it sluggish once the rope is taut.
    const cRefTargetEntity* load = mHeli ? mHeli->GetWinchedEntity() : nullptr;
    // The cast gives null both for no load and for a load that is not a physics entity, so one
    // test covers both.
    const auto* loadEntity = dynamic_cast<const cPhysXEntity*>(load);
    if (loadEntity)
    {
        const float distance = Distance(loadEntity->GetPosition(), BodyPosition());
        if (distance > WINCH_SLACK)
        {
            // The 0.125 is one over the 8 units between slack and taut, and must change with those
            // two constants. At 116 units e is 0.5.
            const float e = distance >= WINCH_TAUT ? 1.0f : (distance - WINCH_SLACK) * 0.125f;
            if (const cEntityClass* loadClass = loadEntity->GetEntityClass())
            {
                // At e of 0.5, a down addon of 0.4 takes 0.2 off the climb input and an
                // acceleration value of 0.6 gives a factor of 0.8.
                mControlInputs.mValues[2] -= e * loadClass->mWinchControlDownAddon;
                mAccelFactor = 1.0f + e * (loadClass->mWinchControlAccelDown - 1.0f);
                mInertiaTarget = e * loadClass->mWinchControlInertia;
            }
        }
    }

    if (pilot && pilot->IsAltitudeAssistOn() && !IsScriptedMove())
    {
        const float reference = CeilingHeight();
        // Full weight from 100 units below the ceiling height downward, 0.4 at 40 below, none at
        // or above it.
        mAltitudeControlWeight = std::clamp((reference - BodyPosition().z) * 0.01f, 0.0f, 1.0f);
        mMinimumFlyingAltitude = ASSIST_MINIMUM_ALTITUDE;
    }
    else
        mAltitudeControlWeight = 0.0f;

    if (mDisturbanceState == 1 || mDisturbanceState == 2)
    {
        // A firm stick rides the disturbance out.
        const float stickMax = std::max(std::fabs(mControlInputs.mValues[0]), std::fabs(mControlInputs.mValues[1]));
        // Full stick leaves 0.3 of the disturbance's push, half stick 0.65. UpdateDisturbance uses
        // the value once and sets it back to 1, so it is given anew on each step.
        mDisturbance.mDamping = std::isfinite(stickMax) ? std::max(0.0f, 1.0f - 0.7f * stickMax) : 1.0f;
        mControlInputs.mValues[3] *= 0.4f;
    }
}

// Once docked, the guidance takes over: it sets the pull and replaces the pilot's steering. Before
// that it is blended in by its weight, and a weight of zero leaves the pilot's inputs untouched.
void cHeliDriver::AssistRefuelling()
{
    const cHeliRefuelGuidance* guidance = HeliRefuel_GetGuidance();
    if (!guidance)
        return;
    if (guidance->IsDocked())
    {
        // Held where the helicopter's tube meets the tanker's hose, moving with the tanker.
        const VisVector_cl tube = GetOwner().GetRotationMatrix() * GetHeliClass()->mRefuelTubeLocalPosition;
        // The tube's offset is taken off the attach point, so that the tube's end and not the
        // body's origin meets the hose.
        const VisVector_cl dock(guidance->mAttachPoint.x - tube.x, guidance->mAttachPoint.y - tube.y,
                                guidance->mAttachPoint.z - tube.z, 1.0f);
        // With a broken position or velocity no pull is set on this step, but the guidance's
        // steering is still taken.
        if (IsFinite(dock) && IsFinite(guidance->mTankerVelocity))
        {
            SetPull(dock, 1.0f);
            SetPullVelocity(guidance->mTankerVelocity);
        }
        mControlInputs = guidance->mSteering;
        mControlInputs.mCount = cControlInputs::COUNT;
        for (float& value : mControlInputs.mValues)
            if (!std::isfinite(value))
                value = 0.0f;
        return;
    }
    const float w = guidance->mWeight;
    // Written as a negation so that NaN is turned away too; the second test stops infinity.
    if (!(w > 0.0f) || !std::isfinite(w))
        return;
    const cControlInputs& r = guidance->mSteering;
    float* in = mControlInputs.mValues;
    auto blend = [](float own, float theirs, float weight) {
        return std::isfinite(theirs) ? (1.0f - weight) * own + weight * theirs : own;
    };
    // With weight 0.25, a stick of 0.8 and a guidance value of 0 give 0.6. Input 1 is not blended
    // and stays the pilot's.
    in[0] = blend(in[0], r.mValues[0], w);
    // Once the run is under way the controller holds the height more firmly.
    const bool refuelling = mHeli && (mHeli->GetHeliFlags() & cHeliAI::FLAG_REFUELLING) != 0;
    // A weight of 0.5 counts as 0.75 during refuelling and as 0.35 before it; 0.2 counts as 0.75
    // and 0.2.
    const float climbWeight = refuelling ? std::max(w, 0.75f) : std::min(w, 0.35f);
    in[2] = blend(in[2], r.mValues[2], climbWeight);
    in[3] = 0.0f;
    in[4] = 0.0f;
    in[5] = 0.0f;
}

bool cHeliDriver::IsRefuelDocked() const
{
    const cHeliRefuelGuidance* guidance = HeliRefuel_GetGuidance();
    return guidance && guidance->IsDocked();
}

// False means that the camera has no say, and outRate is left unset. True with a rate of 0 means
// that the heading is to be held.
bool cHeliDriver::GetCameraTurnRate(float turnRateMax, float& outRate) const
{
    if (!IsPlayerPiloted() || GetRotorSpeed() <= 0.8f || MovieCameraRuns() || IsMenuShown())
        return false;
    const cPlayer* pilot = GetOwner().mLocalControllers[0];
    const cPlayerTPSGameCamera* camera = pilot ? pilot->GetTPSCamera() : nullptr;
    if (!camera)
        return false;
    const cHeliRefuelGuidance* guidance = HeliRefuel_GetGuidance();
    // A view that turns with the helicopter would only chase itself: no turn toward it.
    if (camera->GetModeIgnoresHeading() && !guidance)
    {
        outRate = 0.0f;
        return true;
    }
    float desired = camera->GetEulerAngles().x - camera->GetModeYawOffset();
    if (guidance)
    {
        // Face where the hose will be, well ahead along the tanker's track.
        const VisVector_cl position = BodyPosition();
        // So long a lead makes the tanker's course outweigh its position: at 50 units per second
        // the point lies 50000 ahead. The heading then hardly swings as the helicopter shifts
        // close behind the hose.
        const float dx = guidance->mAttachPoint.x + REFUEL_LEAD_SECONDS * guidance->mTankerVelocity.x - position.x;
        const float dy = guidance->mAttachPoint.y + REFUEL_LEAD_SECONDS * guidance->mTankerVelocity.y - position.y;
        if (dx != 0.0f || dy != 0.0f)
            desired = std::atan2(dy, dx) * RAD_TO_DEG;
    }
    if (!std::isfinite(desired) || !std::isfinite(turnRateMax))
        return false;
    const float error = WrapDegrees180(desired - mOrientation.x);
    // The clamp needs its lower limit below its upper one, so the sign of the given maximum is
    // dropped.
    const float limit = std::fabs(turnRateMax);
    // From yaw 170 to a view at -170 the wrapped error is 20 degrees, which asks for 60 degrees
    // per second, or the limit if that is lower.
    outRate = std::clamp(CAMERA_TURN_GAIN * error, -limit, limit);
    return true;
}

void cHeliDriver::OnPlayerTakeOver(const VisVector_cl& winchBrake, const VisVector_cl& zoomBrake, float winchAccelMul,
                                   float winchSpeedMul)
{
    mWinchBrakeBonus = VisVector_cl(winchBrake.x, winchBrake.y, winchBrake.z, 1.0f);
    mZoomBrakeBonus = VisVector_cl(zoomBrake.x, zoomBrake.y, zoomBrake.z, 1.0f);
    mWinchAccelMul = std::isfinite(winchAccelMul) ? winchAccelMul : 1.0f;
    mWinchSpeedMul = std::isfinite(winchSpeedMul) ? winchSpeedMul : 1.0f;
}

// Puts the neutral values back, so that one player's upgrades, pull or turbo request do not act on
// whoever flies next.
void cHeliDriver::OnPlayerLeave()
{
    mWinchBrakeBonus = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    mZoomBrakeBonus = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    mWinchAccelMul = 1.0f;
    mWinchSpeedMul = 1.0f;
    mPullWeight = -1.0f;
    mPullPoint = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    mTurboRequested = false;
}

bool cHeliDriver::IsWinchInUse() const { return mHeli && mHeli->IsWinchInUse(); }

// The winch bonus goes before the zoom bonus; the two are not added. The zoom bonus grows with the
// zoom of the pilot's camera, or the gunner's if nobody pilots, and is zero without a camera.
VisVector_cl cHeliDriver::GetPlayerBrakeBonus() const
{
    if (IsWinchInUse())
        return VisVector_cl(mWinchBrakeBonus.x, mWinchBrakeBonus.y, mWinchBrakeBonus.z, 1.0f);
    const cPlayer* pilot = GetOwner().mLocalControllers[0];
    const cPlayer* local = pilot ? pilot : GetOwner().mLocalControllers[1];
    const cPlayerTPSGameCamera* camera = local ? local->GetTPSCamera() : nullptr;
    const float zoom = camera && std::isfinite(camera->GetZoom()) ? camera->GetZoom() : 0.0f;
    return VisVector_cl(mZoomBrakeBonus.x * zoom, mZoomBrakeBonus.y * zoom, mZoomBrakeBonus.z * zoom, 1.0f);
}
