#include "weapons/cWeaponRocket.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "core/cMersenneTwister.h"
#include "mission/cMission.h"
#include "msggen/msGenCreateBullet.h"
#include "physics/cRaycastResults.h"
#include "player/cPlayer.h"
#include "weapons/BulletTypes.h"
#include "weapons/cBullet.h"
#include "weapons/cBulletClass.h"
#include "weapons/cPlayerShotLog.h"
#include "weapons/cWeaponLaser.h"

#include "Vision/VisMath_cl.h"
#include "Vision/VisMatrix4x4_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
// How far short of the crosshair's point a rocket's line from its pod may be met by something
// and still count as reaching it: the point's own surface, in units and as a share of the way.
constexpr float LAUNCH_CLEARANCE = 10.0f;
constexpr float LAUNCH_CLEARANCE_SHARE = 0.02f;
// Room past a rocket's half width that a pod needs from a surface.
constexpr float LAUNCH_CLEARANCE_GIRTH = 1.0f;
// A start counts as reaching the crosshair's point when the line from this far under it does
// too: the rocket clears what it passes over by a margin that shrinks to nothing at the point.
constexpr float LAUNCH_LINE_MARGIN = 20.0f;
// The rise from the pod toward the crosshair's ray goes in steps of this length, at most this
// many of them; past the last, the ray itself.
constexpr float LAUNCH_RISE_STEP = 20.0f;
constexpr int LAUNCH_RISE_STEPS_MAX = 64;

bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

VisVector_cl Point(const VisVector_cl& v) { return VisVector_cl(v.x, v.y, v.z, 1.0f); }

float Distance(const VisVector_cl& a, const VisVector_cl& b)
{
    return VisVector_cl(a.x - b.x, a.y - b.y, a.z - b.z, 0.0f).GetLength();
}

// What a rocket strikes: what a chain-gun round does, but no other rocket in flight.
class cRocketRaycastResult : public cWeaponLaserRaycastClosestResult
{
public:
    bool onHit(VisPhysicsHit_cl& hit) override
    {
        return dynamic_cast<cBullet*>(hit.pHitObject) ? true : cWeaponLaserRaycastClosestResult::onHit(hit);
    }
};

// What a rocket of the owner would strike first between the two points.
bool StruckOnTheWay(const cAiUnit& owner, const VisVector_cl& from, const VisVector_cl& to, VisVector_cl& hit)
{
    cRocketRaycastResult ray;
    ray.Reset();
    ray.mShooter.Set(&owner);
    ray.mShooterIsPlayer = true;
    ray.vRayStart = Point(from);
    ray.vRayEnd = Point(to);
    PerformRaycast(nullptr, ray);
    if (!ray.mHit || !(ray.mFraction <= 1.0f))
        return false;
    hit = Point(ray.vRayStart + (ray.vRayEnd - ray.vRayStart) * ray.mFraction);
    return IsFinite(hit);
}
}

cWeaponRocket::cWeaponRocket(cAiUnit* owner) : cWeapon(owner, "RocketLauncher")
{
    mFireRateDelay = 0.5f;
    mPoolIndex = BULLET_POOL_ROCKET;
}

cMsgCreateBullet* cWeaponRocket::PrepareShot()
{
    cMsgCreateBullet* msg = NewShotMessage(
        mMuzzlePosition + VisVector_cl(mBulletCreateOffset.x, mBulletCreateOffset.y, mBulletCreateOffset.z, 0.0f));
    if (!msg)
        return nullptr;

    VisVector_cl aim = Weapon_NormalizedOr(mAimDirection, VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f));
    // A player's unlocked rocket leaves along the line from where it starts to what his
    // crosshair covers, and a missile steers back onto that line: both land on that point.
    VisVector_cl start, covered;
    if (AimAtCrosshair(msg->mPos, start, covered))
    {
        msg->mPos = start;
        aim = Weapon_NormalizedOr(covered - start, aim);
    }
    const cBulletClass* bulletClass = mBulletClass;
    VisVector_cl direction = aim + GetAimErrorOffset();
    if (bulletClass && !bulletClass->mInitialFireDir.IsZero())
    {
        if (bulletClass->mDropTime > 0.0f)
        {
            msg->mTargetDir = Weapon_NormalizedOr(aim + GetAimErrorOffset(), aim);
            msg->mTargetType = cMsgCreateBullet::TARGET_DIRECTION;
        }
        VisVector_cl reference(1.0f, 0.0f, 0.0f, 0.0f);
        if (mOwner)
            reference = mOwner->GetCachedWorldMatrix().TransformDirection(VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f));
        reference.z *= mVerticalStartDirMul;
        const VisMatrix3x3_cl frame = VisMath_cl::MatrixLookAt(VisVector_cl(0.0f, 0.0f, 0.0f), reference);
        VisVector_cl initial = bulletClass->mInitialFireDir;
        initial.w = 0.0f;
        if (bulletClass->mRandomizeZ)
            initial.z *= 2.0f * cMersenneTwister::Global().NextFloat() - 1.0f;
        direction = frame * initial;
    }
    direction = Weapon_NormalizedOr(direction, aim);
    float speed = bulletClass ? bulletClass->mStartSpeed : 0.0f;
    if (mOwner && bulletClass)
    {
        const VisVector_cl velocity = GetOwnerVelocity();
        if (std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z))
            speed += velocity.Dot(direction) * bulletClass->mUnitSpeedAddon;
    }
    msg->mVel = direction * speed;
    msg->mVel.w = 1.0f;

    if (bulletClass && bulletClass->mIsHoming)
    {
        cRefTargetEntity* target = GetBaseEntityTarget();
        if (target && mAimingLock)
        {
            const auto* unit = dynamic_cast<const cAiUnit*>(target);
            if (!unit || unit->GetLockValue(mIsPrimary) < 1.0f)
                target = nullptr;
        }
        const auto* physicsTarget = dynamic_cast<const cPhysXEntity*>(target);
        const uint32_t targetId = physicsTarget ? physicsTarget->GetNetId() : 0;
        if (targetId != 0)
        {
            msg->mTargetType = cMsgCreateBullet::TARGET_ENTITY;
            msg->mTargetID = targetId;
        }
        else
        {
            msg->mTargetType = cMsgCreateBullet::TARGET_DIRECTION;
            msg->mTargetDir = aim;
        }
    }
    if (bulletClass && bulletClass->mIsBulletControl)
    {
        msg->mPlayerControl = true;
        msg->mTurnSpeed = bulletClass->mBulletTurnSpeed;
        msg->mTurnAccel = bulletClass->mBulletTurnAccel;
        msg->mBoostSpeed = bulletClass->mBulletBoostSpeed;
    }
    if (bulletClass)
    {
        msg->mTorpedo = bulletClass->mIsTorpedo;
        msg->mDisableWaterHit = bulletClass->mDisableWaterHit;
        msg->mDontTurnTime = bulletClass->mDontTurnTime;
    }
    return msg;
}

bool cWeaponRocket::AimAtCrosshair(const VisVector_cl& launch, VisVector_cl& start, VisVector_cl& covered) const
{
    const cPlayer* player = GetAimingPlayer();
    if (!player || !mOwner || mAim.mPlayerTarget.Get() ||
        (player->GetPrimaryWeaponAim() != &mAim && player->GetSecondaryWeaponAim() != &mAim))
        return false;
    VisVector_cl eye, direction;
    start = launch;
    direction.w = 0.0f;
    if (!player->GetCrosshairRay(eye, direction) || !IsFinite(launch) || !(direction.Normalize() > 0.0f))
        return GetCrosshairPoint(covered);   // no crosshair drawn yet: the aim's own point stands for it
    const VisVector_cl toLaunch = launch - eye;
    const float reach = VisVector_cl(toLaunch.x, toLaunch.y, toLaunch.z, 0.0f).GetLength() +
                        std::max(mAimRange.mMax.z, 0.0f);
    if (!std::isfinite(reach))
        return false;
    VisVector_cl hit;
    covered = Point(eye + direction * reach);
    if (StruckOnTheWay(*mOwner, eye, covered, hit))
        covered = hit;
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    const float water = mission ? mission->GetWaterHeight() : cMission::NO_WATER_HEIGHT;
    if (water > cMission::NO_WATER_HEIGHT && water > covered.z && water < eye.z)
        covered = cWeaponLaser::WaterCrossing(eye, covered, water);

    // The crosshair's ray passes over what stands close under the airframe, which the line from a
    // pod below it may meet, or which a gunship sunk low may hold its pods in: such a rocket sets
    // off a little up toward that ray, from the lowest point whose line reaches the crosshair's.
    const VisVector_cl forward = mOwner->GetRotationMatrix().GetColumn(0);
    const float across = direction.Dot(VisVector_cl(forward.x, forward.y, forward.z, 0.0f));
    const float along = toLaunch.x * forward.x + toLaunch.y * forward.y + toLaunch.z * forward.z;
    // A view over or ahead of the pod (looking steeply down from the lowest hover) passes it at
    // the eye: the rise goes toward the eye.
    float t = across != 0.0f ? along / across : 0.0f;
    if (!std::isfinite(t))
        return true;
    t = std::max(t, 0.0f);
    if (!(t < Distance(eye, covered)))
        return true;
    const VisVector_cl passing = Point(eye + direction * t);
    const float girth = 0.5f * std::max(mBulletClass ? mBulletClass->mBulletWidth : 0.0f, 0.5f) + LAUNCH_CLEARANCE_GIRTH;
    const VisVector_cl down = Weapon_NormalizedOr(launch - passing, VisVector_cl(0.0f, 0.0f, -1.0f, 0.0f));
    const float rise = Distance(launch, passing);
    if (!std::isfinite(rise))
        return true;
    const int steps = std::clamp(static_cast<int>(std::ceil(rise / LAUNCH_RISE_STEP)), 1, LAUNCH_RISE_STEPS_MAX);
    for (int step = 0; step < steps; ++step)
    {
        const float share = static_cast<float>(step) / static_cast<float>(steps);
        const VisVector_cl from = Point(launch + (passing - launch) * share);
        // A start within a rocket's girth of a surface, or under one, launches into it.
        if (StruckOnTheWay(*mOwner, passing, Point(from + down * girth), hit))
            continue;
        const auto reaches = [&](const VisVector_cl& a) {
            return !StruckOnTheWay(*mOwner, a, covered, hit) ||
                   Distance(hit, covered) <= std::max(LAUNCH_CLEARANCE, LAUNCH_CLEARANCE_SHARE * Distance(a, covered));
        };
        if (reaches(from) && reaches(VisVector_cl(from.x, from.y, from.z - LAUNCH_LINE_MARGIN, 1.0f)))
        {
            start = from;
            return true;
        }
    }
    start = passing;
    return true;
}

// A launcher whose bullets have no known type sends nothing: the shot is spent.
void cWeaponRocket::Fire()
{
    if (!TakesBullets())
        return;
    cMsgCreateBullet* msg = PrepareShot();
    if (msg)
        cPlayerShotLog::Fire(*this, msg->mBulletID);
    SendCreateBullet(msg);
}
