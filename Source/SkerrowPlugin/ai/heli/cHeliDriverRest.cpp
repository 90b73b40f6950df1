#include "ai/heli/cHeliDriver.h"

#include "ai/heli/cHeliAI.h"
#include "ai/units/cAiUnit.h"

#include "Physics/VisPhysicsRaycastBase_cl.h"
#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXOverlapFilter.h"
#include "Physics/vPhysXScene.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float DT = cDriver::STEP_SECONDS;
// Room kept under a resting helicopter's shapes, so that they never stand in what they rest on.
constexpr float REST_MARGIN = 1.0f;
// How far over and under the level airframe a tilt looks for what its underside would meet.
constexpr float REST_TILT_REACH = 50.0f;

constexpr uint32_t FROZEN_IN_PLACE = V_PHYSX_BF_FROZEN_POS_X | V_PHYSX_BF_FROZEN_POS_Y | V_PHYSX_BF_FROZEN_POS_Z;

// What bears a helicopter: the ground and the bodies that never move (buildings, a parked
// truck), a vehicle its driver moves (a kinematic body) and a body no lighter than the
// helicopter's own (a tree). Never another helicopter: two that meet bounce apart, neither rides
// the other; nor a body that pushes nothing it meets (a shot in flight).
class cBearerFilter final : public vPhysXOverlapFilter
{
public:
    explicit cBearerFilter(const vPhysXActor& self) : mSelf(self) {}

    bool IsWanted(const vPhysXActor& other) const override
    {
        if ((other.GetActorFlags() & V_PHYSX_AF_DISABLE_RESPONSE) != 0)
            return false;
        if (!other.IsDynamic() || (!other.IsKinematic() && (other.GetBodyFlags() & FROZEN_IN_PLACE) == FROZEN_IN_PLACE))
            return true;
        if (!other.IsKinematic() && other.GetMass() < mSelf.GetMass())
            return false;
        const VisBaseEntity_cl* owner = other.GetOwner();
        return !owner || !owner->IsOfType(cHeliAI::GetClassTypeId());
    }

private:
    const vPhysXActor& mSelf;
};

// The contact lift's questions answered by the driver's rest tests where its body stands.
template <class tRestTest>
class cRestUnder final : public iHeliRestUnder
{
public:
    explicit cRestUnder(tRestTest test) : mTest(test) {}
    float LowestHeight(float height, float sink) override { return mTest(height, sink); }

private:
    tRestTest mTest;
};
}

bool cHeliDriver::IsPlayerFlying() const
{
    return IsPlayerPiloted() && GetFlyState() == 0 && GetRotorSpeed() > 0.8f && !IsScriptedMove();
}

float cHeliDriver::RestHeight(float height, float above, float below) const
{
    const vPhysXActor* actor = GetOwner().GetActor();
    const vPhysXScene* scene = actor ? actor->GetScene() : nullptr;
    const float reach = above + below + REST_MARGIN;
    const float start = height + above - BodyPosition().z;
    if (!scene || !std::isfinite(reach) || !(reach > 0.0f) || !std::isfinite(start))
        return NO_REST;
    const cBearerFilter bearers(*actor);
    VisPhysicsHit_cl hit;
    if (!scene->SweepActor(*actor, VisVector_cl(0.0f, 0.0f, start, 0.0f), VisVector_cl(0.0f, 0.0f, -reach, 0.0f),
                           &bearers, hit))
        return NO_REST;
    return height + above - hit.fHitFraction * reach + REST_MARGIN;
}

cHeliContactLift::cMove cHeliDriver::StopOnWhatIsUnder()
{
    const float height = BodyPosition().z;
    if (!IsPlayerFlying())
    {
        mContactLift.Forget();
        return {height, height, 0.0f, false};
    }
    // The bounce's share of the climb is a collision's, not the flight's.
    const float bounce = mExtraVelocityA.z * DT;
    cRestUnder under([this](float from, float sink) { return RestHeight(from, 0.0f, sink); });
    const cHeliContactLift::cMove move =
        mContactLift.Step(height, mAppliedVelocity.z * DT - bounce, bounce, FloorHeight(), DT, under);
    // The way back is the body's placement, not the flight's velocity, which the flight model reads back.
    mAppliedVelocity.z = (move.mHeight + move.mReturned - move.mStart) / DT;
    if (move.mStopped)
        mLocalVelocity.z = std::max(mLocalVelocity.z, 0.0f);
    return move;
}

void cHeliDriver::TiltBodyWithinRoomUnder()
{
    const VisVector_cl& offset = mSway.mOrientationOffset;
    const VisVector_cl tilt(offset.x, mOrientation.y + offset.y, mOrientation.z + offset.z, 1.0f);
    float room = 1.0f;
    if (IsPlayerFlying())
    {
        // A nose dipped by speeding up, or a tail by the sway, leans only as far as there is room.
        SetBodyRotation(VisVector_cl(mOrientation.x, 0.0f, 0.0f, 1.0f));
        const float height = BodyPosition().z;
        const float level = RestHeight(height, REST_TILT_REACH, REST_TILT_REACH);
        SetBodyRotation(VisVector_cl(mOrientation.x + tilt.x, tilt.y, tilt.z, 1.0f));
        const float tilted = RestHeight(height, REST_TILT_REACH, REST_TILT_REACH);
        const float base = level == NO_REST ? height - REST_TILT_REACH : level;
        const float allowed = std::max(height, base);
        if (tilted != NO_REST && tilted > allowed)
            room = std::clamp((allowed - base) / (tilted - base), 0.0f, 1.0f);
    }
    if (room < 1.0f)
    {
        mOrientation.y *= room;
        mOrientation.z *= room;
        mAppliedOrientation = mOrientation;
    }
    if (room < 1.0f || offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f)
        SetBodyRotation(VisVector_cl(mOrientation.x + room * tilt.x, room * tilt.y, room * tilt.z, 1.0f));
}
