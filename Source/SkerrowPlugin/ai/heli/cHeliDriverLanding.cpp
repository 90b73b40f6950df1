// The helicopter away from free flight: take-off and landing with a slow rotor, scripted
// path flight, and settling after a network correction.
#include "ai/heli/cHeliDriver.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "net/cNetworkManager.h"
#include "player/cPlayer.h"
#include "core/MathUtils.h"

#include "Vision/VisMath_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>

namespace
{
// Length of one driver step. The path and settling code divides a position gap by it to get the
// velocity that closes the gap in a single step.
constexpr float DT = cDriver::STEP_SECONDS;
constexpr float RAD_TO_DEG = 57.29577951308232f;
constexpr int32_t TOUCHED_DOWN_GROUP = 19;

// Gives 0 for a non-finite value even when 0 lies outside lo and hi, so a broken distance in
// PilotLanding asks for speed 0 and not the lower limit of 0.15.
float Clamp(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }

// A scale of zero, below zero or NaN counts as 1, so the landing height offset is not wiped out or
// turned over.
float ClassScale(const cHeliClass& c) { return c.mScale > 0.0f ? c.mScale : 1.0f; }

// Heading in degrees of a plane vector; 0 for none.
float Heading(float x, float y) { return x == 0.0f && y == 0.0f ? 0.0f : std::atan2(y, x) * RAD_TO_DEG; }
}

bool cHeliDriver::IsScriptedMove() const { return mHeli && mHeli->IsPathMoveActive(); }

// Runs on each landing step before any steering, so that a lower top velocity or speed factor left
// from earlier flight does not carry into the descent.
void cHeliDriver::PrepareLanding()
{
    mMaxVelocity = mClassMaxVelocity;
    mSpeedFactor = 1.0f;
}

void cHeliDriver::SaveLandingGroup()
{
    // A negative value means that no group is stored. PilotLanding calls this on every step of the
    // final descent, and without the guard the second call would store the touched-down group as
    // the one to give back.
    if (mLandingSavedGroup >= 0)
        return;
    cAiUnit& unit = GetOwner();
    mLandingSavedGroup = unit.GetCollisionGroup();
    unit.SetCollisionGroup(TOUCHED_DOWN_GROUP, false);
}

// Runs one step of the slow-rotor states. A steady helicopter waits for a reason to lift off, a
// rising one climbs until it is clear of the ground, and a landing one first approaches and then,
// once the go-ahead flag is set, sinks. The result is left in the pull and the control inputs.
void cHeliDriver::PilotLanding()
{
    if (!mHeli)
        return;
    cHeliAI& heli = *mHeli;
    const cHeliClass& c = *GetHeliClass();
    // Height of the body above the landing point when it stands there. The pull and the final
    // descent both aim at it, so they agree on where the helicopter comes to rest.
    const float o = ClassScale(c) * c.mLandingHeightOffset;
    const float d = heli.GetRotorSpeed();
    const VisVector_cl position = BodyPosition();
    const cAiArea* area = heli.GetLandingArea();
    MyGameManager& game = MyGameManager::GlobalManager();

    mGroundHeight = area ? area->GetPosition().z : game.GetGroundHeight(position);

    const int state = heli.GetFlyState();
    if (state == cHeliAI::FLY_STEADY)
    {
        if (area)
        {
            const VisVector_cl at = area->GetPosition();
            SetPull(VisVector_cl(at.x, at.y, at.z + o, 1.0f), 0.6f);
        }
        // The pilot's climb or forward stick lifts the helicopter off; nothing else moves it. A
        // stick that does not reach the helicopter (controls off, a cutscene) does not either.
        if (const cPlayer* pilot = heli.mLocalControllers[0]; pilot && !mOverrideManeuver)
        {
            const bool steers = heli.IsControlEnabled() && heli.IsPlayerInputEnabled();
            if (steers && (pilot->GetSteering(2) > 0.05f || pilot->GetSteering(0) > 0.05f))
                heli.SetFlyState(cHeliAI::FLY_TAKING_OFF);
            // With a pilot and no override the state machine below is not asked, so it cannot lift
            // the helicopter off under the player.
            return;
        }
        // Here the landing area is let go at once, while a take-off by stick keeps it, and its
        // pull, until the climb has passed the take-off height.
        if (heli.GetStateMachine() >= 1)
        {
            heli.SetFlyState(cHeliAI::FLY_TAKING_OFF);
            heli.ForgetLandingArea();
        }
        return;
    }

    if (area)
    {
        const VisVector_cl at = area->GetPosition();
        // The slower the rotor, the firmer the hold on the landing point: 0.6 up to rotor speed
        // 0.4, 0.35 at 0.65, and 0.1 from 0.9 on. The pieces meet at both ends, so the pull does
        // not jump.
        const float weight = d <= 0.4f ? 0.6f : d >= 0.9f ? 0.1f : 0.6f - (d - 0.4f);
        SetPull(VisVector_cl(at.x, at.y, at.z + o, 1.0f), weight);
    }
    else
        SetPull(position, 0.0f);
    // Up to half rotor speed the pull alone acts; no climb or sink is commanded and no state
    // changes.
    if (d <= 0.5f)
        return;

    float* in = mControlInputs.mValues;
    if (state == cHeliAI::FLY_TAKING_OFF)
    {
        if (d <= 0.6f)
        {
            // Holds for this step alone, because the ground height is set afresh from the area or
            // the terrain at the top of each call.
            mGroundHeight = position.z;
            return;
        }
        // Takes back the thousandfold mass that the final descent gave the body; the climb needs
        // the real one.
        heli.SetMass(c.mMass);
        // Climb input rises from 0 at rotor speed 0.6 to 0.3 at 0.9, then falls back to 0 at full
        // speed. At 0.7 it is 0.1, at 0.95 it is 0.15.
        in[2] = d > 0.9f ? 3.0f * (1.0f - d) : d - 0.6f;
        if (position.z - mGroundHeight > c.mTakeoffHeight)
        {
            // Clear of the ground, the helicopter gets its collision and its stored group back.
            // The store is then marked empty with -1, so that the next landing saves the group in
            // use at that time.
            heli.SetFlyStateGoAhead(true);
            heli.EnableCollision();
            if (mLandingSavedGroup >= 0)
                heli.SetCollisionGroup(mLandingSavedGroup, false);
            mLandingSavedGroup = -1;
            heli.ForgetLandingArea();
        }
        return;
    }
    if (state != cHeliAI::FLY_LANDING)
        return;

    PrepareLanding();
    // Without an area the landing goes straight down, to the ground under the body.
    VisVector_cl target = area ? area->GetPosition() : position;
    if (!area)
        target.z = game.GetGroundHeight(position);
    target.w = 1.0f;
    if (heli.GetFlyStateGoAhead())
    {
        // The approach below has normally stored the group already, and then this does nothing. It
        // matters when the go-ahead flag was set some other way.
        SaveLandingGroup();
        // With a thousand times the mass, a given push moves the body a thousandth as much. The
        // mass stays until the take-off branch sets it back.
        heli.SetMass(1000.0f * c.mMass);
        const float above = position.z - target.z;
        // Sinks in proportion to the height left above the rest offset, capped by the class limit.
        // With an offset of 10, a height of 60 and a factor of 0.01 the input is -0.5. At or below
        // the offset no input is written here.
        if (above > o)
            in[2] = std::max(-c.mLandingDownControlMax, (o - above) * c.mLandingDownControlDistMul);
        return;
    }

    SetReachDistance(1.0f);
    // The approach aims 60 units above the ground but not above the helicopter itself, so it does
    // not climb to reach the point. Over ground at 0, a body at 500 aims for 60 and a body at 40
    // stays level.
    target.z = std::min(target.z + 60.0f, position.z);
    const float dx = target.x - position.x;
    const float dy = target.y - position.y;
    const float dz = target.z - position.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float speedMax = std::max(c.mSpeedMax, 1.0f);
    // Slows down with the distance left. With a top speed of 20, full speed holds from 30 units
    // out, 15 units give 0.5, and below 4.5 units the floor of 0.15 keeps the helicopter moving.
    const float speed = Clamp(distance / (1.5f * speedMax), 0.15f, 1.0f);
    if (distance < 200.0f)
    {
        // Within 200 units the pull goes to the approach point in place of the touchdown point,
        // and strengthens from 0 at the edge: 0.1 at 130 units, about 0.29 on the spot.
        mPullPoint = target;
        mPullVelocity = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
        mPullWeight = (200.0f - distance) / 700.0f;
    }
    SteerTo(target, target, speed, 40.0f, false, -1.0f, 0.0f, 0.0f);

    // Height counts half in the radius test. With a radius of 45 and 60 units still to sink, h is
    // 30 in size and about 33 units sideways are allowed.
    const float h = (target.z - position.z) * 0.5f;
    float radius = 45.0f;
    if (IsPlayerPiloted())
    {
        // A player need not fly as exactly as the driver: the radius is at least 100 and grows to
        // half the area's x scaling if that is more.
        radius = 100.0f;
        if (area && area->GetScaling().x * 0.5f >= 100.0f)
            radius = area->GetScaling().x * 0.5f;
    }
    const float slide = std::hypot(mLocalVelocity.x, mLocalVelocity.y) / speedMax;
    // Both place and speed must fit. At 35 percent of top speed or more across the ground the
    // descent is held back, as the helicopter would touch down sliding.
    if (radius * radius > h * h + dx * dx + dy * dy && slide < 0.35f)
    {
        heli.SetFlyStateGoAhead(true);
        SaveLandingGroup();
    }
}

// Works out the acceleration that the path's new velocity implies. It compares with the velocity
// of the step before, so it has to run before mLocalVelocity is overwritten.
void cHeliDriver::ScriptedAcceleration(const VisVector_cl& v)
{
    float gain = 0.0f;
    float changeXY = 0.0f;
    float change = 0.0f;
    GetAccelGains(gain, changeXY, change);
    for (int i = 0; i < 3; ++i)
    {
        const float diff = v[i] - mLocalVelocity[i];
        const float wanted = std::clamp(diff * gain, -mMaxAccel[i], mMaxAccel[i]) * mSpeedFactor;
        const float limit = mMaxAccel[i] * (i < 2 ? changeXY : change);
        mCommandedAccel[i] += std::clamp(wanted - mCommandedAccel[i], -limit, limit) * mSpeedFactor;
        // Ties the acceleration to the remaining velocity difference, so it dies away with it: a
        // difference of 0.5 allows at most 3, and none allows 0.
        const float bound = 6.0f * std::fabs(diff);
        mCommandedAccel[i] = std::clamp(mCommandedAccel[i], -bound, bound);
    }
}

// Derives a visible lean from speed, acceleration and turn, as the path itself gives only places
// and look points. The result goes to mTilt, which the caller copies into the orientation.
void cHeliDriver::ScriptedTilt(float wantedRate, float turnMax)
{
    const cHeliClass& c = *GetHeliClass();
    const auto ratio = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    const float forward = Clamp(ratio(mLocalVelocity.x, mClassMaxVelocity.x), -1.0f, 1.0f);
    const float p = c.mGfxFwdRotationCurve.Evaluate(forward) * c.mGfxRotationVelocity.x;
    const float s = c.mGfxSlideRotationCurve.Evaluate(Clamp(ratio(-mLocalVelocity.y, mClassMaxVelocity.y), -1.0f, 1.0f)) *
                    c.mGfxRotationVelocity.y;
    const float t = c.mGfxTurnRotationCurve.Evaluate(Clamp(ratio(-wantedRate, turnMax), -1.0f, 1.0f)) *
                    c.mGfxRotationVelocity.z;
    // Banking into a turn grows with the root of forward speed, so a hovering helicopter turns
    // flat. At a quarter of top speed q is 0.5, and the slide lean keeps 75 percent.
    const float q = std::sqrt(std::fabs(forward));
    // Climbing flattens the lean and sinking deepens it. With a multiplier of 0.2, a climb at top
    // speed gives 0.8 and a descent at top speed 1.2.
    const float m = 1.0f - c.mUpDownRotationMul * Clamp(ratio(mLocalVelocity.z, mClassMaxVelocity.z), -1.5f, 1.5f);
    const VisVector_cl tilt(ratio(mCommandedAccel.x, mMaxAccel.x) * c.mGfxRotationAccel.x + m * p,
                            (1.0f - 0.5f * q) * s * m - ratio(mCommandedAccel.y, mMaxAccel.y) * c.mGfxRotationAccel.y,
                            t * q * m, 1.0f);
    // Later steps close 35 percent of the gap, the short way round: from 0 toward 10 it goes to
    // 3.5, then about 5.8. The first scripted step has no lean of its own to ease from.
    if (mWasScripted)
        for (int i = 0; i < 3; ++i)
            mTilt[i] += 0.35f * WrapDegrees180(tilt[i] - mTilt[i]);
    else
        mTilt = tilt;
}

// Follows the path by setting the velocity that carries the body to the path's point within one
// step, then chooses the orientation. mWasScripted tells the first step, which starts the state
// afresh, from those that ease on from the last.
void cHeliDriver::FlyScriptedPath()
{
    if (!mHeli)
        return;
    cHeliPathMove& move = mHeli->GetPathMove();
    // In the editor the path is not advanced, so the helicopter stays at the path's present point.
    if (!Vision::IsInEditor())
        move.Update(DT);
    const VisVector_cl p = move.GetPosition();
    const VisVector_cl look = move.GetLookTarget();
    const VisVector_cl body = BodyPosition();
    if (!mWasScripted)
    {
        VisVector_cl euler = VisMath_cl::MatrixLookAt(p, look).GetEulerAngles();
        if (std::isfinite(euler.x) && std::isfinite(euler.y) && std::isfinite(euler.z))
            mOrientation = VisVector_cl(euler.x, euler.y, euler.z, 1.0f);
    }
    // The body update turns the velocity by the yaw alone, so it is measured in that frame.
    VisVector_cl v = HeliDriver_ByYaw(VisVector_cl(p.x - body.x, p.y - body.y, p.z - body.z, 1.0f), -mOrientation.x);
    v = VisVector_cl(v.x / DT, v.y / DT, v.z / DT, 1.0f);
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        v = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    if (mWasScripted)
    {
        // The order matters: with the velocity stored first, the difference would be zero and so
        // would the acceleration.
        ScriptedAcceleration(v);
        mLocalVelocity = v;
    }
    else
    {
        // The first step fills the average, target and history with the path's velocity, so the
        // change from free flight does not show up in them as a jolt.
        mLocalVelocity = v;
        mAvgVelocity = v;
        mTargetVelocity = v;
        FillVelocityHistory(v);
        mCommandedAccel = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    }
    // While a disturbance runs, the path sets the velocity but leaves the orientation alone.
    if (mDisturbanceState != 0)
        return;

    const float f = move.GetLookModeWeight();
    const VisVector_cl lookDirection = move.GetLookDirection();
    VisVector_cl full = mOrientation;
    if (f > 0.0f)
    {
        bool hasUp = false;
        VisVector_cl up = move.GetUpVector(hasUp);
        up.w = 0.0f;
        const VisMatrix3x3_cl a = VisMath_cl::MatrixLookAt(p, look, up);
        const VisMatrix3x3_cl b = VisMath_cl::MatrixLookAt(VisVector_cl(0.0f, 0.0f, 0.0f),
                                                           VisVector_cl(lookDirection.x, lookDirection.y, 0.0f));
        // Takes the heading of the look direction out of the view toward the target, so that this
        // side of the helicopter, and not always the nose, faces it. Only x and y are used, so no
        // pitch is taken out.
        full = (a * b.GetTransposed()).GetEulerAngles();
        full.w = 1.0f;
        // At full weight the path's orientation is taken as it is, and the yaw rate and tilt keep
        // their last values.
        if (f >= 1.0f)
        {
            mOrientation = full;
            return;
        }
    }

    const cHeliClass& c = *GetHeliClass();
    // The modifier is in percent, so 20 gives 1.2 times the class turn speed. The floor keeps the
    // limits in order for the clamp below and the turn ratio's divisor above zero.
    const float turnMax = std::max((1.0f + GetOwner().GetTurnMaxModifier() / 100.0f) * c.mTurnSpeedMax, 0.001f);
    const float toLook = Heading(look.x - p.x, look.y - p.y) - mOrientation.x;
    // With the target at bearing 90, a yaw of 60 and a look direction of 10, the error is 20
    // degrees and 60 degrees per second are wanted, within the limit.
    const float error = WrapDegrees180(toLook - Heading(lookDirection.x, lookDirection.y));
    const float wanted = std::clamp(3.0f * error, -turnMax, turnMax);
    if (mWasScripted)
    {
        const float step = c.mTurnAccelMax * DT;
        mYawRate += std::clamp(wanted - mYawRate, -step, step);
    }
    else
        mYawRate = 0.0f;
    // Gets the wanted rate, not the one reached so far, so the helicopter leans into a turn before
    // it has built up.
    ScriptedTilt(wanted, turnMax);
    mOrientation.x = WrapDegrees180(mOrientation.x + mYawRate * DT);
    mOrientation.y = mTilt.x;
    mOrientation.z = mTilt.y + mTilt.z;
    // Blends along the short way round: with weight 0.25, a yaw of 170 and a goal of -170, the gap
    // is 20 and the yaw becomes 175.
    if (f > 0.0f && f < 1.0f)
        for (int i = 0; i < 3; ++i)
            mOrientation[i] = WrapDegrees180(mOrientation[i] + f * WrapDegrees180(full[i] - mOrientation[i]));
}

void cHeliDriver::SetSync(const VisVector_cl& position, const VisVector_cl& velocity, float yaw, int32_t frame,
                          int32_t settleFrames)
{
    // One bad number drops the whole correction and leaves the previous one in force, so position,
    // velocity and yaw stay a matching set.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        !std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z) || !std::isfinite(yaw))
        return;
    mSyncPosition = VisVector_cl(position.x, position.y, position.z, 1.0f);
    mSyncVelocity = VisVector_cl(velocity.x, velocity.y, velocity.z, 0.0f);
    mSyncYaw = yaw;
    mSyncFrame = frame;
    mSettleFrames = std::max(settleFrames, 0);
}

// Carries the last correction forward along its velocity to where the helicopter should be now,
// and flies there. The first step also places the body at the corrected position; later steps
// close the gap by velocity alone.
void cHeliDriver::FlySettle()
{
    const cNetworkManager* network = cNetworkManager::Instance();
    const int64_t now = network ? static_cast<int64_t>(network->GetFrameNumber()) : mSyncFrame;
    // A correction from the future, or one from long ago, is flown as if just received.
    const int64_t k = std::clamp<int64_t>(now - mSyncFrame + 1, 1, 200);
    const float elapsed = static_cast<float>(k) * DT;
    mAltitudeControlWeight = 0.0f;
    const VisVector_cl e(mSyncPosition.x + mSyncVelocity.x * elapsed, mSyncPosition.y + mSyncVelocity.y * elapsed,
                         mSyncPosition.z + mSyncVelocity.z * elapsed, 1.0f);
    const float radians = mSyncYaw * 0.017453292519943295f;
    const VisVector_cl forward(std::cos(radians), std::sin(radians), 0.0f, 0.0f);
    float yaw = mOrientation.x;
    if (!mWasScripted)
    {
        const VisVector_cl euler = VisMath_cl::MatrixLookAt(e, e + forward * 1000.0f).GetEulerAngles();
        mOrientation = VisVector_cl(euler.x, euler.y, euler.z, 1.0f);
        yaw = euler.x;
        GetOwner().SetPosition(mSyncPosition);
        SetBodyVelocity(mSyncVelocity);
    }
    // Read after the body was placed above, so that the first step measures its gap from the new
    // position.
    const VisVector_cl body = BodyPosition();
    mLocalVelocity = HeliDriver_ByYaw(VisVector_cl((e.x - body.x) / DT, (e.y - body.y) / DT, (e.z - body.z) / DT, 1.0f),
                                      -yaw);
    mCommandedAccel = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    const float turn = WrapDegrees180(mSyncYaw - yaw);
    // A fifth of each step's turn enters the smoothed rate. The turn has to be measured before the
    // last line sets the yaw to the corrected one, or it would be zero.
    mYawRate = 0.8f * mYawRate + 0.2f * turn / DT;
    const cHeliClass& c = *GetHeliClass();
    mTilt = ComputeTilt((1.0f + GetOwner().GetTurnMaxModifier() / 100.0f) * c.mTurnSpeedMax);
    mOrientation = VisVector_cl(mSyncYaw, mTilt.x, mTilt.y + mTilt.z, 1.0f);
}
