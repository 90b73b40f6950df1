/*
 * Walks a unit straight toward its goal and turns it to face its movement. Steer works out a
 * velocity and a new position from the last position, the goal and the ground, and ApplyMovement
 * writes them to the driver's state and the unit's body. Stop resets what they share: step
 * positions, carrier, flags and facing. FollowCarrier is the separate path for a moving carrier:
 * it shifts that state and the route, and ends in ApplyMovement too.
 */
#include "ai/nav/cSimpleDriverWithAvoidance.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cFormation.h"
#include "entities/cBaseEntity.h"
#include "entities/cVornHelper.h"
#include "net/cNetworkManager.h"
#include "render/cHeightMap.h"
#include "render/cHeightMapRegistry.h"

#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisMath_cl.h"
#include "Vision/VisScene_cl.h"

#include <cmath>

namespace
{
constexpr float PI = 3.14159265f;
constexpr float MIN_TURN_SPEED_SQUARED = 0.01f;
// Farther than this from where the driver put it, the unit was placed from outside.
constexpr float PLACEMENT_TOLERANCE = 0.1f;

bool IsFinite3(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

VisVector_cl Point(const VisMatrix4x4_cl& m, const VisVector_cl& p)
{
    VisVector_cl out = m * VisVector_cl(p.x, p.y, p.z, 1.0f);
    out.w = 1.0f;
    return out;
}
}

cSimpleDriverWithAvoidance::cSimpleDriverWithAvoidance(cAiUnit& owner) : cDriver(owner)
{
    // Ids are handed out after construction; the parity is taken again once the unit has one.
    mParity = static_cast<int32_t>(owner.GetNetId() & 1u);
    VisVector_cl here = owner.GetPosition();
    here.w = 1.0f;
    SetLastPosition(here);
    mPreviousStepPosition = here;
    mStepPosition = here;
}

void cSimpleDriverWithAvoidance::FollowOutsidePlacement()
{
    if (!mPlaced)
        return;
    const VisVector_cl body = GetOwner().GetPhysicsPosition();
    const float dx = body.x - mPlacedAt.x;
    const float dy = body.y - mPlacedAt.y;
    const float dz = body.z - mPlacedAt.z;
    // The distance test is written negated so a NaN difference counts as not moved; an infinite
    // one passes it and is stopped by the finite check. The tolerance is squared, so a shift of
    // 0.05 is ignored and one of 0.2 is taken over.
    if (!(dx * dx + dy * dy + dz * dz > PLACEMENT_TOLERANCE * PLACEMENT_TOLERANCE) || !IsFinite3(body))
        return;
    const VisVector_cl here(body.x, body.y, body.z, 1.0f);
    // All three positions move together; an old step position left behind would pull the next
    // midpoint back toward the former place.
    SetLastPosition(here);
    mPreviousStepPosition = here;
    mStepPosition = here;
    mPlaced = false;
}

uint32_t cSimpleDriverWithAvoidance::CurrentFrame() const
{
    if (const cNetworkManager* network = cNetworkManager::Instance())
        return network->GetFrameNumber();
    return MyGameManager::GlobalManager().GetStepCount();
}

void cSimpleDriverWithAvoidance::Stop(bool restart)
{
    cDriver::Stop(restart);
    cAiUnit& unit = GetOwner();
    const VisVector_cl forward = unit.GetRotationMatrix().GetColumn(0);
    mFaceDirection = VisVector_cl(forward.x, forward.y, forward.z, 1.0f);
    mApplyFlags = APPLY_ALL;
    mHeightMap = HeightMapList_Find(cHeightMapRegistry::Instance(), cHeightMap::TYPE_LANDSCAPE, 0);
    TakeCarrier();
    mRouteEmpty = GetRoute().IsEmpty();
    const cAiArea* area = unit.GetCurrentArea();
    mAreaFollowsTerrain = !area || area->mFollowTerrain != 0;
    mPreviousStepPosition = GetLastPosition();
    mStepPosition = GetLastPosition();
}

void cSimpleDriverWithAvoidance::TakeCarrier()
{
    mCarrier.Clear();
    cAiUnit& unit = GetOwner();
    cRefTargetEntity* carrier = nullptr;
    // A unit placed under an area stands on whatever that area hangs from, so the search goes one
    // level higher there. The attach parent is asked only when there is no parent at all.
    if (VisObject3D_cl* parent = unit.GetParent())
    {
        if (auto* area = dynamic_cast<cAiArea*>(parent))
            carrier = dynamic_cast<cBaseEntity*>(area->GetParent());
        else
            carrier = dynamic_cast<cBaseEntity*>(parent);
    }
    else
        carrier = unit.GetAttachParent();
    if (!carrier)
        return;
    VisMatrix4x4_cl inverse;
    // The handle is set only once the inverse exists, so GetCarrier never answers with a carrier
    // whose frame is unknown.
    if (!carrier->GetWorldMatrix().GetInverse(inverse))
        return;  // a degenerate frame carries nothing
    mCarrier.Set(carrier);
    mCarrierInverse = inverse;
}

cRefTargetEntity* cSimpleDriverWithAvoidance::GetCarrier() const { return mCarrier.Get(); }

float cSimpleDriverWithAvoidance::ProbeGround(const VisVector_cl& point, bool lookAhead)
{
    if (mHeightMap || GetTerrainMeshes() || GetTerrainObjects())
        return GetGroundHeight(point, mHeightMap, false, GROUND_PROBE_DEPTH, lookAhead);
    // A level without a height map: its terrain is the ground; off the terrain the unit keeps
    // its height.
    const VTerrainSectorManager* terrain = VisScene_cl::Get().GetTerrain();
    float height = 0.0f;
    if (!terrain || !terrain->GetHeightAtWorldPos(point, height) || !std::isfinite(height))
        return point.z;
    return height;
}

void cSimpleDriverWithAvoidance::StartRoute(bool keepCover)
{
    cDriver::StartRoute(keepCover);
    // Steer reads this flag, not the route, so points added to an empty route after this call move
    // nothing until the next StartRoute or Stop.
    mRouteEmpty = GetRoute().IsEmpty();
}

void cSimpleDriverWithAvoidance::SetSpeedMultiplier(float multiplier) { mSpeedRatio = multiplier; }

void cSimpleDriverWithAvoidance::ResetSpeed()
{
    cDriver::ResetSpeed();
    // The base class is named because this class's own GetSpeedMultiplier would just return the
    // old ratio.
    mSpeedRatio = cDriver::GetSpeedMultiplier();
}

void cSimpleDriverWithAvoidance::ResetCarrier() { mCarrier.Clear(); }

void cSimpleDriverWithAvoidance::SetDirectMove(const VisVector_cl&, float value) { mDirectMoveValue = value; }

int32_t cSimpleDriverWithAvoidance::SetApplyFlags(int32_t flags)
{
    mApplyFlags = flags;
    (void)Activate();
    return flags;
}

bool cSimpleDriverWithAvoidance::IsWalking() const { return mDirectMoveValue > 0.0f || !GetRoute().IsEmpty(); }

int32_t cSimpleDriverWithAvoidance::GetCandidateVelocities(VisVector_cl* out, int32_t capacity) const
{
    if (!out || capacity <= 0)
        return 0;
    const float a = GetActMaxSpeed();
    int32_t count = 0;
    // The standing choice takes slot 0 and the directions follow in steps of 30 degrees: slot 4
    // holds 90 degrees, which is (0, a). A capacity of 5 ends there.
    out[count++] = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    for (int step = 0; step < 12 && count < capacity; ++step)
    {
        const float angle = static_cast<float>(step) * 30.0f * PI / 180.0f;
        out[count++] = VisVector_cl(a * std::cos(angle), a * std::sin(angle), 0.0f, 1.0f);
    }
    return count;
}

void cSimpleDriverWithAvoidance::Steer(float)
{
    cAiUnit& unit = GetOwner();
    FollowOutsidePlacement();
    mParity = static_cast<int32_t>(unit.GetNetId() & 1u);
    const bool carried = GetCarrier() != nullptr;
    float dt = STEP_SECONDS;
    if (!carried)
    {
        // An even id moves on even frames and an odd one on odd frames: id 6 moves in frames 10
        // and 12 and only catches up in frame 11.
        if (static_cast<uint32_t>(mParity) != (CurrentFrame() & 1u))
        {
            // The step between two moves shows where the last move ended.
            ApplyMovement(mStepPosition, GetMotionVelocity());
            return;
        }
        dt = 2.0f * STEP_SECONDS;
    }
    const VisVector_cl velocityBefore = GetMotionVelocity();
    VisVector_cl velocity(0.0f, 0.0f, 0.0f, velocityBefore.w);
    VisVector_cl position = GetLastPosition();
    // With only the turn flag set this block is skipped: the velocity stays zero and the position
    // stays the last one.
    if (mApplyFlags & (APPLY_PLACE | APPLY_MOVE))
    {
        float speed = GetActMaxSpeed();
        // A formation member keeps the formation's pace and distance.
        if (cFormation* formation = unit.GetFormation())
        {
            const float adjusted = formation->GetSpeedFactor(unit, speed);
            if (std::isfinite(adjusted))
                speed = adjusted;
        }
        VisVector_cl c = GetLastPosition();
        const VisVector_cl& goal = GetGoalPosition();
        VisVector_cl v(goal.x - c.x, goal.y - c.y, goal.z - c.z, 1.0f);
        if (GetFollowTerrain() && mAreaFollowsTerrain)
        {
            // Since v.z becomes zero below, the move ends at the height found under its start; the
            // next move probes again from there.
            const float ground = ProbeGround(c, false);
            if (std::isfinite(ground))
                c.z = ground;
            if (mRouteEmpty)
                v = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
            else
            {
                v.z = 0.0f;
                (void)v.Normalize();
                v = VisVector_cl(v.x * speed, v.y * speed, 0.0f, 1.0f);
                const VisVector_cl ahead(c.x + v.x, c.y + v.y, c.z, 1.0f);
                const float g = ProbeGround(ahead, true);
                if (GetActMaxSpeed() > 0.0f && std::isfinite(g))
                {
                    // Slopes slow the unit: one second of travel climbs g - c.z.
                    const float rise = g - c.z;
                    // With speed 100 and a rise of 75 the divisor is 125 and the scale 0.8, so the
                    // unit covers 80 along the ground. A descent slows it just as much because the
                    // rise is squared. A speed of 0 on level ground gives 0 / 0 here, which the
                    // finite check below turns into standing still.
                    const float scale = speed / std::sqrt(speed * speed + rise * rise);
                    v = VisVector_cl(v.x * scale, v.y * scale, 0.0f, 1.0f);
                }
                else if (!(GetActMaxSpeed() > 0.0f))
                    v = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
            }
        }
        else if (mRouteEmpty)
            v = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
        else
        {
            (void)v.Normalize();
            v = VisVector_cl(v.x * speed, v.y * speed, v.z * speed, 1.0f);
        }
        if (!IsFinite3(v))
            v = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
        velocity = VisVector_cl(v.x, v.y, v.z, velocityBefore.w);
        position = VisVector_cl(c.x + v.x * dt, c.y + v.y * dt, c.z + v.z * dt, 1.0f);
    }
    if (!carried)
    {
        mPreviousStepPosition = mStepPosition;
        mStepPosition = position;
        // Half the way is shown now and the rest in the next step, when the early branch puts the
        // unit on mStepPosition: moving from x 0 to 4, it stands at 2 and then at 4. The next move
        // starts from 4 because ApplyMovement also stores the last position.
        position = VisVector_cl(0.5f * (mPreviousStepPosition.x + mStepPosition.x),
                                0.5f * (mPreviousStepPosition.y + mStepPosition.y),
                                0.5f * (mPreviousStepPosition.z + mStepPosition.z), 1.0f);
    }
    ApplyMovement(position, velocity);
}

void cSimpleDriverWithAvoidance::ApplyMovement(const VisVector_cl& position, const VisVector_cl& velocity)
{
    cAiUnit& unit = GetOwner();
    if (IsFinite3(position))
        SetLastPosition(VisVector_cl(position.x, position.y, position.z, 1.0f));
    if ((mApplyFlags & APPLY_PLACE) && IsFinite3(position))
    {
        // Placed outright: a kinematic move would arrive only after the next physics step, and
        // the arrival check reads the body's place this step.
        mPlacedAt = VisVector_cl(position.x, position.y, position.z, 1.0f);
        unit.SetPosition(mPlacedAt);
        mPlaced = true;
    }
    if (IsFinite3(velocity))
        SetMotionVelocity(velocity);
    // Slow drift keeps the old facing, and dropping z keeps the unit upright on slopes.
    if ((mApplyFlags & APPLY_TURN) && velocity.x * velocity.x + velocity.y * velocity.y > MIN_TURN_SPEED_SQUARED &&
        IsFinite3(velocity))
        mFaceDirection = VisVector_cl(velocity.x, velocity.y, 0.0f, 1.0f);
    if (!IsFinite3(mFaceDirection) || mFaceDirection.x * mFaceDirection.x + mFaceDirection.y * mFaceDirection.y +
                                              mFaceDirection.z * mFaceDirection.z <= 0.0f)
        return;  // no direction to look along: the unit keeps its turn
    const VisMatrix3x3_cl rotation =
        VisMath_cl::MatrixLookAt(VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f), mFaceDirection);
    unit.TrackRotation(rotation);
    unit.SetRotation(rotation);
}

void cSimpleDriverWithAvoidance::FollowCarrier()
{
    cAiUnit& unit = GetOwner();
    cRefTargetEntity* carrier = GetCarrier();
    if (!carrier || !unit.IsAlive())
        return;
    const VisMatrix4x4_cl next = carrier->GetWorldMatrix();
    VisMatrix4x4_cl nextInverse;
    if (!next.GetInverse(nextInverse))
        return;
    // Read right to left: the old inverse takes a world point into the carrier's former frame and
    // the new matrix brings it back out. If the carrier went from x 100 to 103, a point at 110 is
    // 10 in its frame and lands at 113.
    const VisMatrix4x4_cl move = next * mCarrierInverse;
    SetLastPosition(Point(move, GetLastPosition()));
    SetGoalPosition(Point(move, GetGoalPosition()));
    cRoute& route = GetRoute();
    for (uint32_t i = 0; i < route.GetCount(); ++i)
    {
        VisVector_cl& p = route.GetPoint(i)->mPosition;
        p = Point(move, p);
    }
    VisMatrix4x4_cl turn = move;
    // Velocity is a direction, so only the carrier's turn may act on it, not its shift.
    turn.SetTranslation(VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
    const VisVector_cl v = GetMotionVelocity();
    VisVector_cl turned = turn * VisVector_cl(v.x, v.y, v.z, 0.0f);
    turned.w = v.w;
    // Must be replaced after each shift; with the old inverse the next call would apply the same
    // motion again.
    mCarrierInverse = nextInverse;
    ApplyMovement(GetLastPosition(), turned);
    const VisVector_cl& position = GetLastPosition();
    unit.TrackPosition(position);
    unit.UpdateCachedBounds(false);
}
