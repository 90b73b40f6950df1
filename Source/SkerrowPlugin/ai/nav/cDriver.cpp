/*
 * Walks a unit along its route and answers what surface lies under a point. Update drives it:
 * CheckArrival measures the way to mGoal, a reached point leaves the front of mRoute, StartRoute
 * takes the next goal from the new front point, then Steer runs and pending changes are sent. The
 * setters compare before they store and raise bits in mParamFlags, which SendChangedParams turns
 * into one message. The longer GetGroundHeight works on its own, casting rays through the terrain
 * lists and leaving a mark in mOnTerrainObject. Nothing moves until mActive is set.
 */
#include "ai/nav/cDriver.h"

#include "MyGameManager.h"
#include "ai/units/cAiActorClass.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriverTerrainLists.h"
#include "ai/heli/cHeliAI.h"
#include "ai/behaviours/cStateMachine.h"
#include "ai/nav/cUnitPathFollower.h"
#include "core/DebugDrawLine.h"
#include "entities/cPhysXEntity.h"
#include "entities/cVornHelper.h"
#include "mission/cMission.h"
#include "msggen/msGenDriverParamsChanged.h"
#include "msggen/msGenDriverPathChanged.h"
#include "net/cNetworkManager.h"
#include "render/cHeightMap.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VArchive.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Reached only through the arrival countdown, since Stop and ResetSpeed ask for the class speed
// only when a class exists.
constexpr float DEFAULT_CLASS_SPEED = 15.0f;
constexpr float NOTHING_BELOW = -1000000.0f;
// Surfaces up to this far above the point still count as ground under it; higher ones, such as a
// deck overhead, are passed over.
constexpr float HEAD_ROOM = 40.0f;
constexpr float TERRAIN_ONLY_HEAD_ROOM = 2500.0f;
constexpr float SEARCH_REACH = 2500.0f;

float ClassSpeedMax(const cAiUnit& unit)
{
    const cAiActorClass* actorClass = unit.GetActorClass();
    return actorClass ? actorClass->mSpeedMax : DEFAULT_CLASS_SPEED;
}

// The fourth component w is left unchecked.
bool IsFinite3(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

constexpr float FIRST_MARKER_RADIUS = 30.0f;
constexpr float MARKER_RADIUS = 10.0f;
constexpr float GOAL_CROSS_HALF = 60.0f;
constexpr float DEBUG_LINE_WIDTH = 1.0f;

// Debug lines only draw in the game's frame: a marker is a cross of three lines.
void DrawCross(const VisVector_cl& centre, float half, VColorRef color)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        VisVector_cl from = centre;
        VisVector_cl to = centre;
        (&from.x)[axis] -= half;
        (&to.x)[axis] += half;
        DebugDrawLine(GetDebugRenderInterface(), from, to, color, DEBUG_LINE_WIDTH);
    }
}
}

vPhysXActor* (*cDriver::sTerrainMeshActor)(uint32_t key) = nullptr;

cDriver::cDriver(cAiUnit& owner) : mUnit(&owner)
{
    mGoal = owner.GetPosition();
    mGoal.w = 1.0f;
}

cDriver::~cDriver() { mRoute.Clear(); }

void cDriver::DebugDraw()
{
    cAiUnit& unit = GetOwner();
    // A helicopter no player controls is drawn even when the helper disallows debug drawing.
    const bool aiHelicopter = dynamic_cast<const cHeliAI*>(&unit) && !unit.IsPlayerControlled();
    if (!aiHelicopter && !cVornHelper::AllowsDebugDraw())
        return;
    const uint32_t count = mRoute.GetCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        const cRoutePoint& point = *mRoute.GetPoint(i);
        const bool ground = point.GetTerrainMode() != cRoutePoint::TERRAIN_MODE_OFF_GROUND && mCanFollowTerrain;
        const VColorRef color(0, ground ? 255 : 128, point.GetMarker() == 1 ? 255 : 128, 255);
        DrawCross(point.mPosition, i == 0 ? FIRST_MARKER_RADIUS : MARKER_RADIUS, color);
        if (i + 1 < count)
            DebugDrawLine(GetDebugRenderInterface(), point.mPosition, mRoute.GetPoint(i + 1)->mPosition, color,
                          DEBUG_LINE_WIDTH);
    }
    if (unit.IsPlayerControlled())
        return;
    const VColorRef goalColor(255, 255, 255, 255);
    DrawCross(mGoal, GOAL_CROSS_HALF, goalColor);
    DebugDrawLine(GetDebugRenderInterface(), mGoal, unit.GetInterpolatedPosition(), goalColor,
                  DEBUG_LINE_WIDTH);
}

void cDriver::SetBaseMaxSpeed(float speed)
{
    mMaxSpeed = speed;
    SetActMaxSpeed(mMaxSpeed * mSpeedMultiplier);
}

void cDriver::SetSpeedMultiplier(float multiplier)
{
    mSpeedMultiplier = multiplier;
    SetActMaxSpeed(mMaxSpeed * mSpeedMultiplier);
}

// Both speed setters end here, so a change bit rises only when the product differs from the limit
// in force. Setting the same speed twice sends nothing.
void cDriver::SetActMaxSpeed(float speed)
{
    if (speed == mActMaxSpeed)
        return;
    mActMaxSpeed = speed;
    mParamFlags |= CHANGED_ACT_MAX_SPEED;
}

void cDriver::SetFollowTerrain(bool follow)
{
    if (follow == mFollowTerrain)
        return;
    mFollowTerrain = follow;
    mParamFlags |= CHANGED_FOLLOW_TERRAIN;
}

void cDriver::StoreNetworkParams(uint16_t flags, bool followTerrain, float actMaxSpeed)
{
    if (flags & CHANGED_FOLLOW_TERRAIN)
        mFollowTerrain = followTerrain;
    if (flags & CHANGED_ACT_MAX_SPEED)
        mActMaxSpeed = actMaxSpeed;
}

void cDriver::Stop(bool restart)
{
    ++mStopCount;
    mLastPosition = mUnit->GetPhysicsPosition();
    mGoal = mLastPosition;
    mVelocity = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    // Cleared before the speed is worked out below, so a limit that comes out different raises its
    // bit again and is still sent.
    mParamFlags = 0;
    mCheckCountdown = 0;
    mRouteInProgress = false;
    if (!restart)
        return;
    if (!mRoute.IsEmpty())
    {
        mRoute.Clear();
        // On the emptied route this takes the finished branch: the state machines are told and the
        // progress flag falls. Keeping cover leaves a move to cover alone.
        StartRoute(true);
    }
    // Without a class the speed the unit type gave stays.
    if (mUnit->GetActorClass())
    {
        const float speedMax = ClassSpeedMax(*mUnit);
        // The modifier is a percentage on top of the class speed: class speed 20 with modifier 10
        // gives 20 * 10 * 0.01 + 20 = 22.
        mMaxSpeed = speedMax * mUnit->GetMaxSpeedModifier() * 0.01f + speedMax;
    }
    SetActMaxSpeed(mMaxSpeed * mSpeedMultiplier);
    // One and a half steps of travel at the limit just set, so this must follow SetActMaxSpeed. A
    // limit of 15 gives 15 * 0.05 * 1.5 = 1.125.
    mReachDistance = mReachDistanceOverride >= 0.0f ? mReachDistanceOverride : mActMaxSpeed * STEP_SECONDS * 1.5f;
}

void cDriver::ResetSpeed()
{
    if (mUnit->GetActorClass())
    {
        const float speedMax = ClassSpeedMax(*mUnit);
        mMaxSpeed = speedMax * mUnit->GetMaxSpeedModifier() * 0.01f + speedMax;
    }
    SetActMaxSpeed(mMaxSpeed * mSpeedMultiplier);
    // The product is unchanged for a plain driver, but the call is virtual, so a driver kind that
    // overrides it hears of the reset.
    SetSpeedMultiplier(mSpeedMultiplier);
    // Drops every pending bit, including one for terrain following that was raised earlier.
    mParamFlags = 0;
}

void cDriver::StartRoute(bool keepCover)
{
    mRouteInProgress = !mRoute.IsEmpty();
    if (mRouteInProgress)
    {
        mGoal = mRoute.GetPoint(0)->mPosition;
        const MyGameManager& game = MyGameManager::GlobalManager();
        for (uint32_t i = 0; i < mRoute.GetCount(); ++i)
        {
            VisVector_cl& position = mRoute.GetPoint(i)->mPosition;
            const float ground = game.GetGroundHeight(position);
            // Points are only ever raised: one above the ground keeps its height, and a ground
            // height that is no number is ignored.
            if (mFollowTerrain && std::isfinite(ground) && ground > position.z)
                position.z = ground;
        }
        // Decided again each time a point becomes the first one, so following can switch on and
        // off along a single route.
        SetFollowTerrain(mCanFollowTerrain &&
                         mRoute.GetPoint(0)->GetTerrainMode() != cRoutePoint::TERRAIN_MODE_OFF_GROUND);
    }
    else
    {
        // An empty route means the walk is over: the behaviour hears it at its next tick.
        mUnit->RunStateMachineNextStep();
        if (cStateMachine* machine = mUnit->GetCoverStateMachine())
            machine->OnRouteFinished();
    }
    cUnitPathFollower* follower = mUnit->GetPathFollower();
    if (!keepCover && follower && follower->GetFollowState() == cUnitPathFollower::CoverState_MovingToCover)
        follower->ReleaseCover();
    // The force flag serves one point only. Left set, it would consume a further point at every
    // update.
    mForceNextPoint = false;
    mCheckCountdown = 0;
}

cAiUnit& cDriver::Activate()
{
    // A parked behaviour leaves the flag as it was; it does not stop a driver that is already
    // running.
    if (!mUnit->IsBehaviourParked())
        mActive = true;
    return *mUnit;
}

void cDriver::SetGoal(const VisVector_cl& goal)
{
    // The first route point moves too, because a later StartRoute would otherwise bring the old
    // goal back from it.
    if (!mRoute.IsEmpty())
        mRoute.GetPoint(0)->mPosition = goal;
    mGoal = goal;
}

float cDriver::GetGroundHeight(const VisVector_cl& position, float offset)
{
    return MyGameManager::GlobalManager().GetGroundHeight(position) + offset;
}

bool cDriver::CheckArrival()
{
    if (mForceNextPoint)
        return true;
    // Countdowns of 0 and 1 both measure at this call, while 15 skips fourteen calls and measures
    // on the fifteenth.
    --mCheckCountdown;
    if (mCheckCountdown > 0)
        return false;
    const VisVector_cl position = mUnit->GetPhysicsPosition();
    const float dz = mFollowTerrain ? 0.0f : mGoal.z - position.z;
    const VisVector_cl d(mGoal.x - position.x, mGoal.y - position.y, dz, 0.0f);
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const cAiActorClass* actorClass = mUnit->GetActorClass();
    const float weight = actorClass ? actorClass->mTargetReachedFwdDistWeight : 0.0f;
    const VisVector_cl velocity = mUnit->GetVelocity();
    float measure = distance;
    bool reached = false;
    // A weighted class blends the distance ahead with the true distance, so a goal beside the unit
    // seems nearer. With weight 0.5 and a goal 2.5 straight to the side, the measure is 0.5 * 1 +
    // 0.5 * 2.5 = 1.75, which a reach distance of 2 accepts.
    if (weight > 0.0f)
    {
        float hx = velocity.x;
        float hy = velocity.y;
        // Below a horizontal speed of 1 the velocity gives no useful heading, so the facing stands
        // in for it.
        if (hx * hx + hy * hy < 1.0f)
        {
            const VisVector_cl forward = mUnit->GetForwardDirection();
            hx = forward.x;
            hy = forward.y;
        }
        const float length = std::sqrt(hx * hx + hy * hy);
        if (length > 0.0f)
        {
            hx /= length;
            hy /= length;
        }
        // The floor of 1 also covers a goal abeam or behind, whose projection would be zero or
        // negative.
        const float along = std::max(1.0f, hx * d.x + hy * d.y);
        measure = weight * along + (1.0f - weight) * distance;
        reached = mReachDistance > measure;
    }
    else
    {
        reached = mReachDistance >= distance;
        if (!reached)
        {
            // Passed within the last step: the goal lies between the last place and this one.
            const VisVector_cl before(position.x - velocity.x * STEP_SECONDS, position.y - velocity.y * STEP_SECONDS,
                                      position.z - velocity.z * STEP_SECONDS, 1.0f);
            const float ez = mFollowTerrain ? 0.0f : mGoal.z - before.z;
            // Negative when the goal, seen from the two places, lies in opposite directions.
            // Moving from 0 to 5 past a goal at 3 gives (3 - 0) * (3 - 5) = -6, so a fast unit
            // cannot jump over its point.
            const float dot = (mGoal.x - before.x) * d.x + (mGoal.y - before.y) * d.y + ez * d.z;
            reached = dot < 0.0f;
        }
    }
    // Far goals are measured less often. With class speed 15, reach 2 and measure 1077 this is
    // 1075 / 107.5 = 10 steps. The cap of 15 steps limits the wait to 0.75 seconds.
    const float steps = (measure - mReachDistance) / (ClassSpeedMax(*mUnit) * 0.5f + 100.0f);
    // A measure that is no number checks again at the next step.
    mCheckCountdown = std::isfinite(steps) ? static_cast<int32_t>(std::min(steps, float(MAX_CHECK_COUNTDOWN))) : 0;
    return reached;
}

void cDriver::Update(float dtSeconds)
{
    if (!mActive)
        return;
    const int life = mUnit->GetLifeState();
    if (life != cAiUnit::LIFE_ALIVE && life != cAiUnit::LIFE_DYING)
        return;
    // The height search only ever sets this mark, so it has to be cleared before each step's
    // steering.
    mOnTerrainObject = false;
    // A dying unit still steers and sends its changes, but consumes no more points.
    if (!mRoute.IsEmpty() && life == cAiUnit::LIFE_ALIVE && CheckArrival())
    {
        // The follower is told before the removal, while both points are still in the route. A
        // null second point means this was the last.
        if (cUnitPathFollower* follower = mUnit->GetPathFollower())
            follower->OnRoutePointReached(*mRoute.GetPoint(0), mRoute.GetCount() > 1 ? mRoute.GetPoint(1) : nullptr);
        mRoute.RemoveAt(0);
        StartRoute(true);
    }
    // Steering comes after the arrival check so that it sees the new goal, and sending comes last
    // so that changes from both go out in the same step.
    Steer(dtSeconds);
    SendChangedParams();
}

void cDriver::SendChangedParams()
{
    if (mParamFlags == 0)
        return;
    cMsgDriverParamsChanged* msg = CreateMsgDriverParamsChanged();
    if (!msg)
        return;   // the bits stay: the change goes out at the next step
    // Both values travel every time; the flags tell StoreNetworkParams which of them to take.
    msg->mParamFlags = mParamFlags;
    msg->mFollowTerrain = mFollowTerrain;
    msg->mActMaxSpeed = mActMaxSpeed;
    mParamFlags = 0;
    DeliverParams(msg, cNetworkManager::TARGET_OTHERS);
}

// The message leaves the caller's hands here: it is passed to the network or released.
void cDriver::DeliverParams(cMsgDriverParamsChanged* msg, int32_t target)
{
    if (cNetworkManager* network = cNetworkManager::Instance())
    {
        network->Send(mUnit, msg, target);
        return;
    }
    msg->Release();   // alone: nobody to tell
}

bool cDriver::IsTargetReached(float distance) const
{
    if (mRoute.IsEmpty())
        return true;
    // Earlier points still to come mean not reached, however near the last one is. The negated
    // test also turns away a distance that is no number.
    if (mRoute.GetCount() != 1 || !(distance > 0.0f))
        return false;
    const VisVector_cl& point = mRoute.GetPoint(0)->mPosition;
    const VisVector_cl position = mUnit->GetPhysicsPosition();
    const float dx = point.x - position.x;
    const float dy = point.y - position.y;
    const float dz = mFollowTerrain ? 0.0f : point.z - position.z;
    return dx * dx + dy * dy + dz * dz < distance * distance;
}

bool cDriver::RaySearch(const vPhysXActor& actor, float x, float y, float hi, float& lo, float& length)
{
    static thread_local std::vector<VisPhysicsHit_cl> hits;
    hits.clear();
    if (actor.RaycastShapes(VisVector_cl(x, y, hi), VisVector_cl(x, y, hi - length), hits) == 0)
        return false;
    // Nearest first: the highest surface under the start.
    const float h = hits.front().vImpactPoint.z;
    // A surface level with the best so far does not count, so the first one found keeps its place.
    if (!(h > lo))
        return false;
    // Raising lo and shortening the ray together keeps the ray's end at lo. From hi 140 and lo 90,
    // a hit at 120 leaves lo 120 and length 20.
    lo = h;
    length = hi - h;
    return true;
}

float cDriver::GetGroundHeight(const VisVector_cl& point, const cHeightMap* heightMap, bool includeWater, float depth,
                               bool lookAhead)
{
    const float x = point.x;
    const float y = point.y;
    const float z = point.z;
    // The window searched runs from lo to hi: a point at 100 with depth 10 accepts surfaces
    // between 90 and 140. Whatever is found raises lo, so the highest surface in the window wins.
    float lo = z - depth;
    float hi = z + HEAD_ROOM;
    bool found = false;
    float fallback = NOTHING_BELOW;
    const bool terrainOnly = mUseTerrain != 0 || (!mTerrainMeshes && !mTerrainObjects);

    // With meshes or objects in play the height map counts only inside its bounds; in terrain-only
    // mode it is read everywhere.
    if (heightMap && (terrainOnly || heightMap->IsInside(x, y)))
    {
        const float t = heightMap->GetHeight(x, y);
        if (terrainOnly)
        {
            fallback = t;
            // With nothing else to stand on, a point far beneath the terrain is still brought up
            // to it.
            hi += TERRAIN_ONLY_HEAD_ROOM;
        }
        if (lo < t && t < hi)
        {
            lo = t;
            found = true;
        }
    }
    if (includeWater)
    {
        const cMission* mission = MyGameManager::GlobalManager().GetMission();
        if (mission)
        {
            const float w = mission->GetWaterHeight();
            // Water has no upper bound here, so it can lie above the window.
            if (w > lo)
            {
                lo = w;
                found = true;
            }
            else if (terrainOnly && w > fallback)
                fallback = w;
        }
    }
    // The water reached the top of the window, which leaves no length for a ray.
    if (lo >= hi)
        return lo;

    // Only surfaces above what is found so far count: the ray shrinks with every hit.
    float length = hi - lo;
    auto searchActor = [&](const vPhysXActor* actor) {
        if (actor && length > 0.0f && RaySearch(*actor, x, y, hi, lo, length))
        {
            found = true;
            mOnTerrainObject = true;
        }
    };
    if (mTerrainMeshes && sTerrainMeshActor)
        for (uint32_t i = 0; i < mTerrainMeshes->mCount && length > 0.0f; ++i)
            searchActor(sTerrainMeshActor(mTerrainMeshes->mEntries[i].mKey));
    if (mTerrainObjects)
        for (uint32_t i = 0; i < mTerrainObjects->mCount && length > 0.0f; ++i)
        {
            // An entry whose entity is gone or is of another type yields no actor and is skipped.
            const auto* entity = dynamic_cast<const cPhysXEntity*>(mTerrainObjects->mEntries[i].mEntity.Get());
            searchActor(entity ? entity->GetActor() : nullptr);
        }
    if (found)
        return lo;
    if (!lookAhead)
        fallback = z;
    // With the point at 100, depth 10 and terrain at 50, looking ahead gives max(90, 50) = 90;
    // without it the point's own 100 is kept.
    if (terrainOnly)
        return std::max(lo, fallback);

    // Nothing under the point within reach: the nearest surface above or below it.
    fallback = NOTHING_BELOW;
    bool anyHit = false;
    // One pass takes the nearest surface among its actors, and both rays shrink as hits come in.
    // Hits 30 below and 12 above give the one above; a tie goes upwards as well. Between the two
    // passes the higher result wins, not the nearer.
    auto pass = [&](auto&& forEachActor) {
        float down = SEARCH_REACH;
        float up = SEARCH_REACH;
        bool hit = false;
        forEachActor([&](const vPhysXActor* actor) {
            if (!actor)
                return;
            static thread_local std::vector<VisPhysicsHit_cl> hits;
            hits.clear();
            if (actor->RaycastShapes(point, VisVector_cl(x, y, z - down), hits) > 0)
            {
                down = std::max(0.0f, z - hits.front().vImpactPoint.z);
                hit = true;
            }
            hits.clear();
            if (actor->RaycastShapes(point, VisVector_cl(x, y, z + up), hits) > 0)
            {
                up = std::max(0.0f, hits.front().vImpactPoint.z - z);
                hit = true;
            }
        });
        if (!hit)
            return;
        const float candidate = up > down ? z - down : z + up;
        if (!anyHit)
        {
            if (!(candidate < NOTHING_BELOW))
                fallback = candidate;
        }
        else if (candidate >= fallback)
            fallback = candidate;
        anyHit = true;
    };
    pass([&](auto&& visit) {
        if (mTerrainMeshes && sTerrainMeshActor)
            for (uint32_t i = 0; i < mTerrainMeshes->mCount; ++i)
                visit(sTerrainMeshActor(mTerrainMeshes->mEntries[i].mKey));
    });
    pass([&](auto&& visit) {
        if (mTerrainObjects)
            for (uint32_t i = 0; i < mTerrainObjects->mCount; ++i)
            {
                const auto* entity = dynamic_cast<const cPhysXEntity*>(mTerrainObjects->mEntries[i].mEntity.Get());
                visit(entity ? entity->GetActor() : nullptr);
            }
    });
    if (!anyHit && heightMap)
        fallback = heightMap->GetHeight(x, y);
    // The height map is the last resort, and lo keeps the result from falling more than depth
    // below the point.
    return std::max(lo, fallback);
}

void cDriver::ApplyPathMessage(const cMsgDriverPathChanged& msg)
{
    const VisVector_cl position = mUnit->GetPhysicsPosition();
    const float dx = msg.mUnitPosition.x - position.x;
    const float dy = msg.mUnitPosition.y - position.y;
    // Small differences are left for the unit to walk off. The tolerance is 50 for slow units, or
    // one second of travel at the limit when that is more, such as 80 for a limit of 80.
    if (std::sqrt(dx * dx + dy * dy) > std::max(50.0f, mActMaxSpeed))
    {
        VisVector_cl place = msg.mUnitPosition;
        place.w = 1.0f;
        mUnit->Teleport(place);
        mLastPosition = place;
    }
    mRoute.Clear();
    // The count comes from a message, so it is capped before it is used as an index.
    const uint32_t count = std::min(msg.mPathPointCount, cMsgDriverPathChanged::MAX_PATH_POINTS);
    for (uint32_t i = 0; i < count; ++i)
    {
        const cMsgRoutePoint& source = msg.mPathPoints[i];
        cRoutePoint point;
        point.mPosition = source.mPosition;
        point.mPosition.w = 1.0f;
        if (source.mFlags & cMsgRoutePoint::HAS_FACING)
            point.mFacing = source.mFacing;
        point.mFlags[0] = source.mFirstWord;
        point.mFlags[1] = source.mFlags;
        point.mFlags[2] = source.mThirdWord;
        (void)mRoute.AddPoint(point);
    }
    // A message without points ends the walk through the same call, and a pending move to cover is
    // given up.
    StartRoute(false);
}

void cDriver::Serialize(VArchive& archive)
{
    if (archive.IsSaving())
    {
        // The order here must match ReadBaseRecord field for field. Route and goal are not part of
        // the record.
        archive << mMaxSpeed << mActMaxSpeed << mSpeedMultiplier << mCanFollowTerrain << mLastPosition
                << mVelocity << mActive;
        return;
    }
    // A broken or senseless record keeps the driver as it was.
    cBaseRecord record;
    if (ReadBaseRecord(archive, record))
        ApplyBaseRecord(record);
}

bool cDriver::ReadBaseRecord(VArchive& archive, cBaseRecord& r) const
{
    archive >> r.mMaxSpeed >> r.mActMaxSpeed >> r.mMultiplier >> r.mCanFollowTerrain >> r.mPosition >> r.mVelocity >>
        r.mActive;
    // The speed limit in force is not tested, because ApplyBaseRecord works it out again from the
    // two values that are.
    return !archive.HasError() && std::isfinite(r.mMaxSpeed) && std::isfinite(r.mMultiplier) &&
           IsFinite3(r.mPosition) && IsFinite3(r.mVelocity);
}

void cDriver::ApplyBaseRecord(const cBaseRecord& r)
{
    mMaxSpeed = r.mMaxSpeed;
    // Stored directly so that the last call can compare. A saved limit of 15 with base 15 and
    // multiplier 1 raises no bit, while a saved 20 becomes 15 and is marked for sending.
    mActMaxSpeed = r.mActMaxSpeed;
    mSpeedMultiplier = r.mMultiplier;
    mCanFollowTerrain = r.mCanFollowTerrain;
    mLastPosition = r.mPosition;
    mVelocity = r.mVelocity;
    mActive = r.mActive;
    SetActMaxSpeed(mSpeedMultiplier * mMaxSpeed);
}
