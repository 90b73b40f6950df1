/*
 * Flies a plane past the target on a path laid for each shot and launches rockets from it. Load
 * fills the pass from a settings group. Fire settles the target, then LayOutPath turns seven local
 * points into world nodes and CallPlane starts the plane on them, so the path has to be laid
 * first. UpdateKind then advances the pass step by step, decides when shooting begins and spaces
 * the FirePlaneRocket calls. mPassTarget and mTargetPosition hold the target for the whole pass,
 * and mPlane keeps one plane for later passes.
 */
#include "weapons/cWeaponAirstrike.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cAirPlaneOnPath.h"
#include "entities/cBaseEntity.h"
#include "core/DebugDrawLine.h"
#include "core/cSettingsDatabase.h"
#include "entities/cVornHelper.h"
#include "mission/cMission.h"
#include "msggen/msGenCreateBullet.h"
#include "net/cNetEntityTable.h"
#include "weapons/cBulletClass.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisMath_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/Vision.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Control points 1..7 of the default pass; 0 and 8 extend the ends.
constexpr float DEFAULT_POINTS[7][3] = {{-3000.0f, 550.0f, 300.0f}, {-1500.0f, 250.0f, 100.0f},
                                        {-500.0f, 100.0f, 0.0f},     {100.0f, 0.0f, -50.0f},
                                        {600.0f, -100.0f, 150.0f},   {1300.0f, -300.0f, 550.0f},
                                        {2000.0f, -800.0f, 1200.0f}};
// A placeholder: UpdateKind sets the real value when shooting begins, before the timer is compared
// with anything.
constexpr float ROCKET_TIMER_IDLE = 99.0f;
constexpr float AHEAD_TIME = 0.8f;
constexpr float ROT_SMOOTH = 0.8f;
constexpr float UP_ADDON = 250.0f;
constexpr float POS_SMOOTH = 0.35f;
constexpr int DEBUG_PATH_SEGMENTS = 50;
constexpr float DEBUG_NODE_MARK = 100.0f;
constexpr float DEBUG_LINE_WIDTH = 100.0f;


// Mirrors the neighbour of each end across that end, so points 0 and 8 carry the pass on in a
// straight line. With the default points, point 0 becomes 2 * (-3000, 550, 300) - (-1500, 250,
// 100) = (-4500, 850, 500). Points 1, 2, 6 and 7 have to be filled before the call.
void ExtendEnds(VisVector_cl (&points)[cWeaponAirstrike::PATH_POINTS])
{
    points[0] = points[1] * 2.0f - points[2];
    points[8] = points[7] * 2.0f - points[6];
    points[0].w = points[8].w = 1.0f;
}
}

cWeaponAirstrike::cWeaponAirstrike(cAiUnit* owner) : cWeapon(owner, "Airstrike")
{
    for (int i = 0; i < 7; ++i)
        mPoints[i + 1] = VisVector_cl(DEFAULT_POINTS[i][0], DEFAULT_POINTS[i][1], DEFAULT_POINTS[i][2], 1.0f);
    ExtendEnds(mPoints);
}

cWeaponAirstrike::~cWeaponAirstrike()
{
    // The called plane is this weapon's alone: it leaves with it.
    if (cAirPlaneOnPath* plane = GetPlane())
        plane->Free();
}

// Resolved at each call, so a plane that is gone reads as null and CallPlane creates another.
cAirPlaneOnPath* cWeaponAirstrike::GetPlane() const { return dynamic_cast<cAirPlaneOnPath*>(mPlane.Get()); }

void cWeaponAirstrike::Load(const char* settingsName)
{
    cWeapon::Load(settingsName);
    // These defaults come after the base Load so that it cannot overwrite them, and a second Load
    // starts from them again. The path points and the model are not reset: they keep what they had
    // if the group lacks them.
    mFireRateDelay = -1.0f;
    mRocketCount = 2;
    mRocketInterval = 0.1f;
    mFireRange = 2300.0f;
    mPathSpeed = 1.0f / DEFAULT_FLY_SECONDS;
    mTimeBeforeShooting = 99.0f;
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings || !settingsName || !*settingsName)
        return;
    const cSettingsGroup& group = settings->GetGroup(settingsName);
    // Writes the value when the key is present and finite; otherwise the default stands.
    auto readFloat = [&](const char* key, float& value) {
        float read = 0.0f;
        if (group.GetFloat(key, &read) && std::isfinite(read))
            value = read;
    };
    int count = mRocketCount;
    if (group.GetInt("AirplaneRocketCount", &count))
        mRocketCount = count;
    // The group's FireRateDelay is the gap between the rockets of one pass here; mFireRateDelay
    // keeps the -1 set above.
    readFloat("FireRateDelay", mRocketInterval);
    readFloat("AirplaneBulletFireRange", mFireRange);
    float flyTime = DEFAULT_FLY_SECONDS;
    readFloat("AirplaneFlyTime", flyTime);
    // Stored inverted: a time of 0 or less keeps the default rather than divide by it.
    if (flyTime > 0.0f)
        mPathSpeed = 1.0f / flyTime;
    readFloat("FlyTimeBeforeShoot", mTimeBeforeShooting);
    VisVector_cl point;
    // The first point decides for the whole pass: without a finite AirplaneFlyPos_1 the other six
    // keys are not read and the points stay as they were.
    if (group.GetVector3("AirplaneFlyPos_1", &point) && std::isfinite(point.x) && std::isfinite(point.y) &&
        std::isfinite(point.z))
    {
        mPoints[1] = point;
        for (int i = 2; i <= 7; ++i)
        {
            char key[32];
            std::snprintf(key, sizeof(key), "AirplaneFlyPos_%d", i);
            VisVector_cl next;
            const bool read = group.GetVector3(key, &next) && std::isfinite(next.x) && std::isfinite(next.y) &&
                              std::isfinite(next.z);
            // A missing point repeats the one before it: with only points 1 and 2 given, points 3
            // to 7 all equal point 2.
            mPoints[i] = read ? next : mPoints[i - 1];
            mPoints[i].w = 1.0f;
        }
        mPoints[1].w = 1.0f;
        ExtendEnds(mPoints);
    }
    VString model;
    if (group.GetVString("AirplaneModelName", &model) && !model.IsEmpty())
        mPlaneModel = model;
}

// Follows the live entity while its handle resolves. After that it gives the point Fire stored,
// which lies at the owner's height, not the target's, when there is an owner.
VisVector_cl cWeaponAirstrike::PassTargetPosition() const
{
    if (const cRefTargetEntity* target = mPassTarget.Get())
        return target->GetPosition();
    return mTargetPosition;
}

void cWeaponAirstrike::Fire()
{
    mHeat = 1.0f;
    mOverheated = true;
    mFlightTime = 0.0f;
    cRefTargetEntity* locked = GetBaseEntityTarget();
    // Goes out once: the flag is cleared on the first shot whose target carries LOCK_KEY, even
    // with no mission to receive the event. The target's health is left alone here; UpdateKind
    // takes it when the countdown ends.
    if (mLockEventPending && locked && locked->GetObjectKey() && std::strcmp(locked->GetObjectKey(), LOCK_KEY) == 0)
    {
        if (cMission* mission = MyGameManager::GlobalManager().GetMission())
            mission->PostScriptEvent(mOwner, LOCK_EVENT, "");
        mLockEventPending = false;
        mKillCountdown = KILL_STEPS;
        mLockedTarget = locked->GetHandle();
    }
    mShooting = false;
    mPassTarget.Clear();
    // Settled before PassTargetPosition is called below, since that reads mPassTarget. Later
    // changes of mAutoTarget do not redirect a pass already under way.
    if (cRefTargetEntity* target = mAutoTarget.Get())
        mPassTarget = target->GetHandle();
    mRocketsFired = 0;
    mRocketTimer = ROCKET_TIMER_IDLE;
    VisVector_cl targetPoint = PassTargetPosition();
    if (mOwner)
        targetPoint.z = mOwner->GetPosition().z;
    targetPoint.w = 1.0f;
    mTargetPosition = targetPoint;
    LayOutPath(targetPoint);
    CallPlane();
}

void cWeaponAirstrike::LayOutPath(const VisVector_cl& targetPoint)
{
    if (!mPath)
        mPath = new VisPath_cl();
    const VisVector_cl from = mOwner ? mOwner->GetPosition() : targetPoint;
    const float baseHeight = from.z;
    // Both ends are flattened to z 0, so a height difference between owner and target does not
    // tilt the pass.
    const VisMatrix3x3_cl frame =
        VisMath_cl::MatrixLookAt(VisVector_cl(from.x, from.y, 0.0f), VisVector_cl(targetPoint.x, targetPoint.y, 0.0f));
    std::vector<VisVector_cl> nodes;
    nodes.reserve(7);
    for (int i = 1; i <= 7; ++i)
    {
        const VisVector_cl local(mPoints[i].x, mPoints[i].y, 0.0f, 0.0f);
        VisVector_cl world = frame * local;
        // x and y are offsets around the target, but z is added to the owner's height. With the
        // owner at z 200, default point 4 (z -50) lies at 150 and point 7 (z 1200) at 1400.
        world = VisVector_cl(world.x + targetPoint.x, world.y + targetPoint.y, baseHeight + mPoints[i].z, 1.0f);
        nodes.push_back(world);
    }
    // The path runs through the seven points; its curve keeps the tangent of each point's
    // neighbours, as the pass was laid out.
    (void)mPath->SetNodes(nodes, false);
    (void)mPath->CalcLen();
}

// Uses the existing plane again while its handle resolves, so a shot during an earlier pass starts
// that same plane on the new path. StartOnPath gets the inverse of mPathSpeed, which is the fly
// time in seconds; Load keeps mPathSpeed above 0.
void cWeaponAirstrike::CallPlane()
{
    cAirPlaneOnPath* plane = GetPlane();
    if (!plane && mPath && mPath->GetPathNodeCount() > 0)
    {
        const VisVector_cl at = mPath->GetNodeWorldPosition(mPath->GetPathNodeCount() - 1);
        plane = dynamic_cast<cAirPlaneOnPath*>(Vision::Game().CreateEntity("cAirPlaneOnPath", at));
        if (!plane)
            return;
        if (cNetEntityTable* table = cNetEntityTable::Instance(); table && plane->GetNetId() == 0)
            (void)table->Register(plane);
        // A called-in plane vanishes at the distance the level's own entities do.
        if (const cMission* mission = MyGameManager::GlobalManager().GetMission())
            mission->ApplyFarClip(plane);
        plane->SetModelFileName(mPlaneModel.AsChar());
        (void)plane->CreateRigidBody();
        plane->LoadPhysics();
        plane->SetInvulnerable(true);
        plane->DisableCollision(false);
        mPlane = plane->GetHandle();
    }
    if (!plane)
        return;
    // Every pass flies at the path's own pace, whatever a script set on the plane before.
    plane->ResetPathSpeedMuls();
    // A plane linked to an entity plays its animation where it is instead of flying the pass.
    if (plane->GetLinkedEntity())
        plane->Start();
    else
        (void)plane->StartOnPath(mPath.GetPtr(), 1.0f / mPathSpeed, POS_SMOOTH, ROT_SMOOTH, AHEAD_TIME, UP_ADDON,
                                 false);
    plane->DisableCollision(false);
    mFlightTime = 0.0f;
}

void cWeaponAirstrike::UpdateKind()
{
    // Runs ahead of the plane checks, so the kill comes through even when the plane is missing or
    // has stopped. The message is sent once, on the step that reaches 0, and a target gone by then
    // is skipped.
    if (mKillCountdown > 0)
    {
        --mKillCountdown;
        if (mKillCountdown == 0)
            if (auto* target = dynamic_cast<cBaseEntity*>(mLockedTarget.Get()))
                target->SendSetHPMessage(0.0f);
    }
    const cAirPlaneOnPath* plane = GetPlane();
    if (!plane || !plane->IsRunning())
        return;
    mFlightTime += STEP;
    if (!mShooting)
    {
        const VisVector_cl aim = PassTargetPosition();
        // Time or range, whichever is met first. With the default of 99 seconds it is normally the
        // range that decides. mShooting then stays set until the next Fire, so flying out of range
        // again does not cut the rockets short.
        if (mFlightTime >= mTimeBeforeShooting || plane->GetPosition().GetDistanceTo(aim) <= mFireRange)
        {
            mShooting = true;
            mRocketsFired = 0;
            // One step short of a full interval: the block below adds that step right away, so the
            // first rocket leaves in this same step. With an interval of 0.1 and steps of 0.05 the
            // timer starts at 0.05, reaches 0.1, fires and drops to 0; the second rocket follows
            // two steps later.
            mRocketTimer = mRocketInterval - STEP;
        }
    }
    if (mShooting && mRocketsFired < mRocketCount)
    {
        mRocketTimer += STEP;
        // A hair of slack: steps of 0.05 summed in floats fall just short of the interval.
        while (mRocketTimer >= mRocketInterval - 1e-4f && mRocketsFired < mRocketCount)
        {
            // The rocket is counted even if this call returns early, so a shot that could not be
            // made is not tried again. An interval shorter than a step can release several rockets
            // in one step, and an interval of 0 releases them all at once, with the count ending
            // the loop.
            FirePlaneRocket();
            ++mRocketsFired;
            mRocketTimer -= mRocketInterval;
        }
    }
}

void cWeaponAirstrike::FirePlaneRocket()
{
    const cAirPlaneOnPath* plane = GetPlane();
    if (!plane || !TakesBullets())
        return;
    VisVector_cl at = plane->GetPosition();
    at.w = 1.0f;
    mMuzzlePosition = at;
    cMsgCreateBullet* msg = NewShotMessage(at);
    if (!msg)
        return;
    const cRefTargetEntity* target = mPassTarget.Get();
    // Read afresh for each rocket, so later rockets aim at where a moving target is by then.
    const VisVector_cl aim = target ? target->GetPosition() : mTargetPosition;
    mAimDirection = Weapon_NormalizedOr(aim - at, plane->GetRotationMatrix().GetColumn(0));
    VisVector_cl direction = mAimDirection;
    const cBulletClass* bulletClass = mBulletClass;
    if (bulletClass && !bulletClass->mInitialFireDir.IsZero())
    {
        // The initial direction is given in the plane's own frame and changes just the launch
        // velocity. mAimDirection still points at the target, and a homing rocket without an
        // entity is given that.
        VisVector_cl initial = bulletClass->mInitialFireDir;
        initial.w = 0.0f;
        direction = Weapon_NormalizedOr(plane->GetRotationMatrix() * initial, mAimDirection);
    }
    msg->mVel = direction * (bulletClass ? bulletClass->mStartSpeed : 0.0f);
    msg->mVel.w = 1.0f;
    if (bulletClass && bulletClass->mIsHoming)
    {
        // The message names its target by net id, so homing on an entity needs a cPhysXEntity with
        // a nonzero id. Any other target, or none, is sent as a direction.
        const auto* physicsTarget = dynamic_cast<const cPhysXEntity*>(target);
        if (physicsTarget && physicsTarget->GetNetId() != 0)
        {
            msg->mTargetType = cMsgCreateBullet::TARGET_ENTITY;
            msg->mTargetID = physicsTarget->GetNetId();
        }
        else
        {
            msg->mTargetType = cMsgCreateBullet::TARGET_DIRECTION;
            msg->mTargetDir = mAimDirection;
        }
    }
    if (bulletClass)
        msg->mDontTurnTime = bulletClass->mDontTurnTime;
    SendCreateBullet(msg);
}

void cWeaponAirstrike::DebugDraw()
{
    if (!cVornHelper::AllowsDebugDraw())
        return;
    cWeapon::DebugDraw();
    const VisPath_cl* path = mPath.GetPtr();
    if (!path || path->GetPathNodeCount() < 2)
        return;
    VisDrawList_cl& lines = GetDebugRenderInterface();
    VisVector_cl previous;
    if (!path->EvalPointSmooth(0.0f, previous))
        return;
    // Joins samples at 0, 0.02, 0.04 and so on up to 1. A sample that fails ends the drawing, node
    // marks included.
    for (int i = 1; i <= DEBUG_PATH_SEGMENTS; ++i)
    {
        VisVector_cl next;
        if (!path->EvalPointSmooth(static_cast<float>(i) / DEBUG_PATH_SEGMENTS, next))
            return;
        DebugDrawLine(lines, previous, next, VColorRef(255, 128, 0), DEBUG_LINE_WIDTH);
        previous = next;
    }
    const VisVector_cl mark(0.0f, 0.0f, DEBUG_NODE_MARK, 0.0f);
    // The straight lines between nodes show how far the smooth curve departs from them. Each mark
    // reaches 100 below and above its node.
    for (int i = 0; i < path->GetPathNodeCount(); ++i)
    {
        const VisVector_cl node = path->GetNodeWorldPosition(i);
        if (i > 0)
            DebugDrawLine(lines, path->GetNodeWorldPosition(i - 1), node, VColorRef(128, 128, 128),
                          DEBUG_LINE_WIDTH);
        DebugDrawLine(lines, node - mark, node + mark, VColorRef(255, 255, 255), DEBUG_LINE_WIDTH);
    }
}
