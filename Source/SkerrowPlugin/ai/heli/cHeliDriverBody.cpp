/*
 * Carries one flight step from velocity and orientation to the helicopter's body. ApplyFlight
 * smooths the orientation, turns the yaw-frame velocity into a world velocity and, in free flight,
 * passes it through ConstrainVelocity, which applies pulls, pushes, borders, ground clearance and
 * the winch leash. The result feeds the velocity history and its running average, then the contact
 * check, the body and the unit's position. Velocities are per second, so the limits test the point
 * one second ahead while the position moves by one step. FollowReference is a separate path that
 * places the body straight at an eased goal.
 */
#include "ai/heli/cHeliDriver.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "ai/units/cUnitImpulseComponent.h"
#include "player/cPlayer.h"
#include "render/cHeightMap.h"
#include "ui/cPlayerHud.h"
#include "core/MathUtils.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float DT = cDriver::STEP_SECONDS;
constexpr float DEG_TO_RAD = 0.017453292519943295f;
constexpr float BORDER_FAR_FOCUS = 30000.0f;
constexpr float BORDER_NEAR_FOCUS = 300.0f;
constexpr float BORDER_FOCUS_RANGE = 10.0f;
constexpr float WINCH_LEASH = 200.0f;

// A history count from a class value: at least one entry, at most the whole ring.
int HistoryCount(float value)
{
    // Tested before the cast, because turning a NaN or an infinity into an int is undefined.
    if (!std::isfinite(value))
        return 1;
    // Adding a half rounds positive values, so 4.6 gives 5. The lower bound of 1 also keeps the
    // mean's division away from zero.
    return std::clamp(static_cast<int>(value + 0.5f), 1, cHeliDriver::HISTORY_SIZE);
}

int HistoryOffset(float value)
{
    if (!std::isfinite(value))
        return 0;
    return std::clamp(static_cast<int>(value + 0.5f), 0, cHeliDriver::HISTORY_SIZE - 1);
}
}

void cHeliDriver::FillVelocityHistory(const VisVector_cl& v)
{
    for (VisVector_cl& entry : mVelocityHistory)
        entry = v;
    mHistoryCount = HISTORY_SIZE;
}

VisVector_cl cHeliDriver::AverageVelocityHistory(float a, float b) const
{
    const cHeliClass& c = *GetHeliClass();
    const VisVector_cl& slow = c.mAvgLinearVelocityRangeSlow;
    const VisVector_cl& fast = c.mAvgLinearVelocityRangeFast;
    // The remainder keeps the sign of its left side in C++, so a negative index is lifted first:
    // -3 becomes 29 in a ring of 32.
    const auto at = [this](int i) -> const VisVector_cl& {
        return mVelocityHistory[((i % HISTORY_SIZE) + HISTORY_SIZE) % HISTORY_SIZE];
    };
    // The weight blends the class's slow and fast ranges; y gives how many entries to average and
    // x how far back to start. ApplyFlight has already moved the index past the newest entry, so
    // offset 5 with count 5 reads the five newest. A count above the offset wraps on to the oldest
    // entries.
    const auto mean = [&](float weight, int axis) {
        const int n = HistoryCount(weight * slow.y + (1.0f - weight) * fast.y);
        const int o = HistoryOffset(weight * slow.x + (1.0f - weight) * fast.x);
        float sum = 0.0f;
        for (int k = 0; k < n; ++k)
            sum += at(mHistoryIndex - o + k)[axis];
        return sum / static_cast<float>(n);
    };
    float x = mean(a, 0);
    const float y = mean(b, 1);
    x = (x + at(mHistoryIndex - 5).x + at(mHistoryIndex - 4).x + at(mHistoryIndex - 3).x +
         at(mHistoryIndex - 2).x) *
        0.25f;
    return VisVector_cl(x, y, 0.0f, 1.0f);
}

void cHeliDriver::ApplyFlight()
{
    const cHeliClass& c = *GetHeliClass();
    for (int i = 0; i < 3; ++i)
    {
        // The difference is wrapped so that the turn takes the short way: from 170 to -170 is 20
        // degrees, not -340, and a smoothing of 0.25 gives 175.
        const float delta = WrapDegrees180(mOrientation[i] - mAppliedOrientation[i]);
        mOrientation[i] = WrapDegrees180(mAppliedOrientation[i] + c.mGfxRotationSmooth[i] * delta);
    }
    mAppliedOrientation = mOrientation;
    SetBodyRotation(mOrientation);

    // Parked means the steady state with the rotor below 0.3. A scripted move is tested first, so
    // it still moves the helicopter with a slow rotor.
    const bool parked = GetFlyState() == 0 && GetRotorSpeed() < 0.3f;
    if (IsScriptedMove())
    {
        // The path decides the velocity: no pulls, pushes or ground avoidance.
        VisVector_cl world = HeliDriver_ByYaw(mLocalVelocity, mOrientation.x);
        world.w = 0.0f;
        SetMotionVelocity(world);
        mAppliedVelocity = world;
    }
    else if (parked)
    {
        SetMotionVelocity(VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f));
        mAppliedVelocity = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    }
    else
    {
        const VisVector_cl& sway = mSway.mVelocityOffset;
        VisVector_cl world = HeliDriver_ByYaw(VisVector_cl(mLocalVelocity.x + sway.x, mLocalVelocity.y + sway.y,
                                                           mLocalVelocity.z + sway.z, 1.0f),
                                              mOrientation.x);
        world.w = 0.0f;
        // ConstrainVelocity reads its input from the motion velocity and writes its result there,
        // so this must be set before the call.
        SetMotionVelocity(world);
        ConstrainVelocity();
        // The impulse part is added after the limits, so the border, the height limits and the
        // obstacle check do not act on it.
        mAppliedVelocity = mExtraVelocityA + GetMotionVelocity();
    }

    // Stored only now, because ConstrainVelocity may have rewritten the local velocity. Afterwards
    // the index points at the oldest entry, the next to be overwritten.
    mVelocityHistory[mHistoryIndex] = mLocalVelocity;
    mHistoryIndex = (mHistoryIndex + 1) % HISTORY_SIZE;

    const VisVector_cl average = AverageVelocityHistory(mSpeedRatio.x, mSpeedRatio.y);
    const VisVector_cl& wSlow = c.mAvgLinearVelocityLastWeightSlow;
    const VisVector_cl& wFast = c.mAvgLinearVelocityLastWeightFast;
    const float wx = (1.0f - mSpeedRatio.x) * wSlow.x + mSpeedRatio.x * wFast.x;
    const float wy = (1.0f - mSpeedRatio.y) * wSlow.y + mSpeedRatio.y * wFast.y;
    const float wz = (1.0f - mSpeedRatio.z) * wSlow.z + mSpeedRatio.z * wFast.z;
    // A running average: with a weight of 0.8 the old value keeps four fifths and the new mean
    // brings one fifth.
    mAvgVelocity.x = (1.0f - wx) * average.x + wx * mAvgVelocity.x;
    mAvgVelocity.y = (1.0f - wy) * average.y + wy * mAvgVelocity.y;
    mAvgVelocity.z = wz * mAvgVelocity.z;

    mAppliedVelocity.z += mVerticalCorrection;
    mAppliedVelocity.w = 0.0f;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(mAppliedVelocity[i]))
            mAppliedVelocity = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);   // never hand a broken velocity on
    if (!parked)
    {
        UpdateSway();
        TiltBodyWithinRoomUnder();
    }
    // Must run before the velocity reaches the body, since it may change the applied climb that is
    // handed on and integrated below.
    const cHeliContactLift::cMove move = StopOnWhatIsUnder();
    SetBodyVelocity(mAppliedVelocity);

    cAiUnit& unit = GetOwner();
    VisVector_cl position = BodyPosition() + mAppliedVelocity * DT;
    // For a player in flight the contact check decides the height; plain integration would ignore
    // where it stopped the sink.
    if (IsPlayerFlying())
        position.z = move.mHeight;
    position.w = 1.0f;
    unit.SetPosition(position);
    SetLastPosition(position);
    SetCurrentPoint(position);
    // The contact lift is told the height actually set, so that its next step can start from it.
    if (IsPlayerFlying())
        mContactLift.Placed(position.z);
}

void cHeliDriver::ConstrainVelocity()
{
    cAiUnit& unit = GetOwner();
    const cHeliClass& c = *GetHeliClass();
    const VisVector_cl position = BodyPosition();
    VisVector_cl v = GetMotionVelocity();
    bool changed = false;

    if (mPullWeight > 0.0f)
    {
        // The pull closes on its point at twice the gap per second, capped at the top speed: a gap
        // of 300 asks for 600, and a top of 400 cuts that to 400. Within half a unit it asks for
        // nothing, which avoids jitter and a division by a tiny length.
        VisVector_cl p = (mPullPoint - position) * 2.0f;
        p.w = 0.0f;
        const float length = p.GetLength();
        if (length < 1.0f)
            p = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
        else
        {
            const float top = std::max(mPullSpeedMax, GetActMaxSpeed());
            if (length > top)
                p *= top / length;
            // The raised cap is used up here, so a caller who wants it for longer must set it
            // again.
            mPullSpeedMax = 0.0f;
        }
        const float f = mPullWeight;
        // The weight mixes pull and flight: at 0.25 a quarter comes from the pull and three
        // quarters from the velocity flown.
        for (int i = 0; i < 3; ++i)
            v[i] = f * (mPullVelocity[i] + p[i]) + (1.0f - f) * v[i];
        changed = true;
    }

    // What is left of earlier pushes fades each step before new ones enter. TakePushes adds 0.35
    // of the push to B, which with the 0.65 kept here draws B toward a constant push instead of
    // letting it grow without end.
    mExtraVelocityA *= 0.5f;
    mExtraVelocityB *= 0.65f;
    if (const cUnitImpulseComponent* pushes = unit.GetImpulseComponent())
    {
        if (TakePushes(*pushes, v))
            changed = true;
    }
    mImpulseRatio = mExtraVelocityA.GetLength() / std::max(c.mSpeedMax, 1.0f);

    if (IsPlayerFlying())
    {
        MyGameManager& game = MyGameManager::GlobalManager();
        const float floorHeight = FloorHeight();
        const float ceiling = CeilingHeight();
        bool touching = false;
        float border[4];
        if (game.mCheckLevelBorder && GetLevelBorder(border))
        {
            // Only a step that would leave the rectangle is cut (and counts as touching).
            const float px = position.x + v.x;
            const float py = position.y + v.y;
            if (px < border[0] || px > border[2])
            {
                // The speed is cut to the distance left, so the approach eases out: at 900 with
                // the border at 1000, a speed of 300 becomes 100. From outside, the same clamp
                // yields a velocity back toward the edge.
                v.x = std::clamp(px, border[0], border[2]) - position.x;
                touching = true;
            }
            if (py < border[1] || py > border[3])
            {
                v.y = std::clamp(py, border[1], border[3]) - position.y;
                touching = true;
            }
        }
        if (game.mCheckMaxHeight && position.z + v.z > ceiling)
            v.z = ceiling - position.z;
        // Tested after the ceiling, so the floor wins should the two ever cross.
        if (position.z + v.z < floorHeight)
            v.z = floorHeight - position.z;
        const cPlayer* player = unit.mLocalControllers[0] ? unit.mLocalControllers[0] : unit.mLocalControllers[1];
        if (const auto* area = player ? dynamic_cast<const cAiArea*>(player->GetActionArea()) : nullptr)
        {
            // The nearest point inside is the rectangle's clamp in its own frame.
            const VisVector_cl next(position.x + v.x, position.y + v.y, position.z + v.z, 1.0f);
            VisVector_cl inside;
            if (!area->IsInside(next) && area->GetNearestPointInside(next, inside))
            {
                // Only the ground-plane velocity is bent back to the area; the climb stays as the
                // height limits left it.
                v.x = inside.x - position.x;
                v.y = inside.y - position.y;
                touching = true;
            }
        }
        if (touching)
        {
            mOutOfBounds = true;
            // The level takes two seconds of touching to fill from 0 to 1, and as long to drain.
            mOutOfBoundsLevel += 0.5f * DT;
        }
        else
        {
            mOutOfBoundsLevel -= 0.5f * DT;
            mOutOfBounds = false;
        }
        mOutOfBoundsLevel = std::clamp(mOutOfBoundsLevel, 0.0f, 1.0f);
        ShowBorderCues(touching);
        changed = true;
    }

    const cRefTargetEntity* load = mHeli && mHeli->IsWinchBusy() ? mHeli->GetWinchedEntity() : nullptr;
    if (mInertia > 0.0f)
    {
        const float j = mInertia;
        const float climbBefore = v.z;
        // Blends with the velocity that left this method last step, after all its limits: an
        // inertia of 0.75 keeps three quarters of it.
        for (int i = 0; i < 3; ++i)
            v[i] = j * mAppliedVelocityPrev[i] + (1.0f - j) * v[i];
        // A load on the winch never makes the climb faster than asked.
        if (load && climbBefore > 0.0f && v.z > climbBefore)
            v.z = climbBefore;
        changed = true;
    }

    MyGameManager& game = MyGameManager::GlobalManager();
    const bool aiFlown = !unit.IsPlayerControlled();
    if (mAltitudeControlWeight > 0.0f && game.mCheckTerrainAvoidance &&
        (aiFlown || mOverrideManeuver || mDisturbanceState == 0))
    {
        VisVector_cl probe(position.x + v.x, position.y + v.y, position.z + v.z, 1.0f);
        float ground;
        if (!game.mCheckLevelBorder)
            ground = WaterHeight();
        else
        {
            // The driver's own map serves only a unit no player controls; otherwise the fallback
            // is used, and without a map the game is asked.
            const cHeightMap* map = mHeightMap && !unit.IsPlayerControlled() ? mHeightMap : mHeightMapFallback;
            if (game.mCheckWaterHeight)
                ground = map ? map->GetHeight(probe.x, probe.y, WaterHeight(), true) : game.GetGroundHeight(probe);
            else
                ground = map ? map->GetHeight(probe.x, probe.y, NO_GROUND, true) : game.GetTerrainHeight(probe);
        }
        const float speed = std::fabs(mLocalVelocity.x);
        // The wanted clearance grows with forward speed, from half the minimum altitude at 100 to
        // 1.25 times at 350. At 225 the factor is 0.875, or 105 for a minimum of 120.
        const float s = speed <= 100.0f ? 0.5f : speed >= 350.0f ? 1.25f : 0.5f + 0.003f * (speed - 100.0f);
        float lift = (s * mMinimumFlyingAltitude + ground - probe.z) * mAltitudeControlWeight;
        if (aiFlown)
            lift *= 1.5f;
        if (lift > 0.0f && std::isfinite(lift))
        {
            // Small shortfalls are corrected by half, larger ones by all but half the minimum
            // altitude. For 120, a lift of 30 adds 15 and one of 200 adds 140; both forms give 60
            // at a lift of 120, so there is no jump.
            probe.z += mMinimumFlyingAltitude < lift ? lift - 0.5f * mMinimumFlyingAltitude : 0.5f * lift;
            v = VisVector_cl(probe.x - position.x, probe.y - position.y, probe.z - position.z, 0.0f);
            changed = true;
        }
    }

    if (load)
    {
        // The leash: the helicopter is drawn back to 200 from its load.
        const VisVector_cl partner = load->GetPosition();
        const float dx = position.x - partner.x;
        const float dy = position.y - partner.y;
        const float dz = position.z - partner.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d > WINCH_LEASH && std::isfinite(d))
        {
            // Scales the offset from the load to length 200. At a distance of 250 the factor is
            // 0.8, which adds 50 a second toward the load.
            const float k = WINCH_LEASH / d;
            v.x += partner.x + dx * k - position.x;
            v.y += partner.y + dy * k - position.y;
            v.z += partner.z + dz * k - position.z;
            changed = true;
        }
    }

    // Runs last, so it judges the velocity after the other corrections have shaped it.
    if (AvoidObstacles(v))
        changed = true;

    v.w = 0.0f;
    mAppliedVelocityPrev = v;
    SetMotionVelocity(v);
    // Turned back by the opposite yaw, so the history and the next step go on from the limited
    // velocity rather than the one asked for.
    if (changed)
        mLocalVelocity = HeliDriver_ByYaw(VisVector_cl(v.x, v.y, v.z, 1.0f), -mOrientation.x);
}

void cHeliDriver::ShowBorderCues(bool touching)
{
    cAiUnit& unit = GetOwner();
    cPlayer* player = unit.mLocalControllers[0] ? unit.mLocalControllers[0] : unit.mLocalControllers[1];
    if (!player)
        return;
    if (cPlayerHud* hud = player->GetHud())
        hud->SetMissionAreaWarning(touching);
    if (mOutOfBoundsLevel > 0.0f)
    {
        // The focus comes nearer as the level rises: 15300 at a level of 0.5 and 300 at 1. It
        // follows the level, not the touch, so the blur outlasts the warning while the level
        // drains.
        mBorderFocus = (1.0f - mOutOfBoundsLevel) * BORDER_FAR_FOCUS + BORDER_NEAR_FOCUS;
        player->SetDepthOfField(&unit, mBorderFocus, BORDER_FOCUS_RANGE);
    }
    else if (mBorderFocus >= 0.0f)
    {
        // Cleared once; a view the border never blurred is left as it is.
        mBorderFocus = -1.0f;
        player->SetDepthOfField(nullptr, 0.0f, 0.0f);
    }
}

bool cHeliDriver::TakePushes(const cImpulseComponent& pushes, VisVector_cl& v)
{
    bool changed = false;
    const VisVector_cl push = pushes.GetForce(true);
    const VisVector_cl impulse = pushes.GetForce(false);
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);

    // A push along the flight eats into the velocity instead of adding to it.
    mExtraVelocityB += push * 0.35f;
    mExtraVelocityB.w = 1.0f;
    if (mExtraVelocityB.GetLength() > 1.0f)
    {
        if (speed > 0.1f)
        {
            const float along = (push.x * v.x + push.y * v.y + push.z * v.z) / speed;
            // Takes off 0.6 of the push's share along the flight: at speed 100, a push of 50
            // straight ahead leaves 70 before the extra velocity is added. A push against the
            // flight brakes nothing here.
            if (along > 0.0f)
                v *= 1.0f - 0.6f * along / speed;
        }
        v.x += mExtraVelocityB.x;
        v.y += mExtraVelocityB.y;
        v.z += mExtraVelocityB.z;
        changed = true;
    }
    else
        mExtraVelocityB = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);

    // Unlike the push, the impulse is not added to v; ApplyFlight adds it once the limits are
    // done.
    mExtraVelocityA += impulse * 0.5f;
    mExtraVelocityA.w = 1.0f;
    if (mExtraVelocityA.GetLength() > 1.0f && speed > 0.1f)
    {
        const float along = (impulse.x * v.x + impulse.y * v.y + impulse.z * v.z) / speed;
        if (along > 0.0f)
        {
            const float e = 0.6f * along / speed;
            mExtraVelocityA.x -= e * v.x;
            mExtraVelocityA.y -= e * v.y;
            mExtraVelocityA.z -= e * v.z;
            v *= 1.0f - e;
        }
    }
    return changed;
}

void cHeliDriver::SetReference(const VisVector_cl& position, const VisVector_cl& euler)
{
    mReferencePosition = position;
    mReferenceEuler = euler;
}

void cHeliDriver::FollowReference()
{
    cAiUnit& unit = GetOwner();
    UpdateSway();
    // The first call takes the goal from the body; later calls carry the goal on by itself, so the
    // flag must be cleared for it to be seeded afresh.
    if (!mWasScripted)
    {
        mWasScripted = true;
        mFollowGoal = BodyPosition();
    }
    mFollowGoal.x += mSway.mVelocityOffset.x * DT;
    mFollowGoal.y += mSway.mVelocityOffset.y * DT;
    mFollowGoal.z += mSway.mVelocityOffset.z * DT;
    const VisVector_cl gap = mReferencePosition - mFollowGoal;
    const float d = std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z);
    if (d > 15.0f && std::isfinite(d))
    {
        // Gaps up to 15 are left alone, which gives the sway room. Beyond that the share closed in
        // each step rises evenly, 0.15 at 57.5, and stays at 0.3 from 100 on, so a far reference
        // is neared quickly without a snap.
        const float r = d >= 100.0f ? 0.3f : 0.3f * (d - 15.0f) / 85.0f;
        mFollowGoal.x += gap.x * r;
        mFollowGoal.y += gap.y * r;
        mFollowGoal.z += gap.z * r;
    }
    mFollowGoal.w = 1.0f;
    unit.SetPosition(mFollowGoal);
    const VisVector_cl& offset = mSway.mOrientationOffset;
    // The sway is laid over the reference's angles directly, without the smoothing ApplyFlight
    // uses.
    SetBodyRotation(VisVector_cl(mReferenceEuler.x + offset.x, mReferenceEuler.y + offset.y,
                                 mReferenceEuler.z + offset.z, 1.0f));
}
