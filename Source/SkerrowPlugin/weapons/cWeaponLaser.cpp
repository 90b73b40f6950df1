/*
 * Works out where each shot lands before it is sent, and puts the result in a laser bullet
 * message. Fire calls PrepareShot, which takes the aim from the crosshair or the barrel, adds the
 * wobble, reads a ray result and checks for water, and SendShot passes the message on. Between
 * real shots come fake ones that cast no ray and reuse the mLast... values of the last real shot.
 * UpdateKind runs each step, clears the fake count when firing stops and turns a finished ray into
 * a line-of-sight result.
 */
#include "weapons/cWeaponLaser.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cAirPlaneOnPath.h"
#include "ai/heli/cHeliAI.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cIndestructibleStatic.h"
#include "entities/cStaticBaseEntity.h"
#include "mission/cMission.h"
#include "msggen/msGenLaserBullet.h"
#include "net/cNetworkManager.h"
#include "physics/cBuildingParts.h"
#include "physics/cRaycastResults.h"
#include "player/PlayerCameras.h"
#include "player/ScreenToWorldRay.h"
#include "player/cGameStatistics.h"
#include "player/cPadVibration.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "ui/cPlayerHud.h"
#include "weapons/cBulletClass.h"
#include "weapons/cLaserBulletManager.h"
#include "weapons/cPlayerShotLog.h"
#include "weapons/cRaycastManager.h"
#include "weapons/cWeaponAim.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VisMatrix4x4_cl.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int COOP_PLAY_MODE = 1;

bool IsFiniteVector(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Gives a unit vector with w = 0. A zero or non-finite length gives the fallback instead, so
// callers pass the direction they would rather keep.
VisVector_cl Direction(const VisVector_cl& v, const VisVector_cl& fallback)
{
    VisVector_cl d(v.x, v.y, v.z, 0.0f);
    const float length = d.GetLength();
    if (!(length > 0.0f) || !std::isfinite(length))
        return fallback;
    return d / length;
}

VisVector_cl Point(const VisVector_cl& v) { return VisVector_cl(v.x, v.y, v.z, 1.0f); }

const cMission* CurrentMission() { return MyGameManager::GlobalManager().GetMission(); }

// The height is written only when the result is true.
bool HasWater(float& height)
{
    const cMission* mission = CurrentMission();
    if (!mission || !(mission->GetWaterHeight() > cMission::NO_WATER_HEIGHT))
        return false;
    height = mission->GetWaterHeight();
    return true;
}
}

void cWeaponLaserRaycastClosestResult::Reset()
{
    VisPhysicsRaycastBase_cl::Reset();
    mHit = false;
    // A whole ray has fraction 1, so 2 lies beyond it: the first accepted hit is nearer, and
    // readers can test for a fraction of at most 1. The shooter fields are not reset here, and the
    // point and normal mean something only while mHit is set.
    mFraction = 2.0f;
    mGroupMask = 0xFFFFFFFFu;
    mHitEntity.Clear();
    mKind = 0;
}

// Keeps the nearest hit that passes the filters. Each path returns true, so an ignored or farther
// hit leaves the stored one alone and the order in which hits arrive does not matter.
bool cWeaponLaserRaycastClosestResult::onHit(VisPhysicsHit_cl& hit)
{
    if (hit.eHitType == VIS_PHYSX_HIT_INACTIVE && !(mGroupMask & INACTIVE_BIT))
        return true;
    if (auto* entity = dynamic_cast<cPhysXEntity*>(hit.pHitObject))
    {
        if (mShooter.RefersTo(entity) || !entity->AreCollisionsOn())
            return true;
        const int group = entity->GetCollisionGroup();
        // A group outside 0 to 31 has no bit in the mask and is not filtered; shifting by it would
        // be undefined.
        if (group >= 0 && group < 32 && !(mGroupMask & (1u << group)))
            return true;
        if (const auto* unit = dynamic_cast<const cAiUnit*>(entity))
        {
            // A computer's ray passes through units that are not its enemies, while a player's
            // stops at them too. Inactive units stop neither.
            const auto* shooter = dynamic_cast<const cAiUnit*>(mShooter.Get());
            if (!mShooterIsPlayer && shooter && !shooter->IsEnemyOf(*unit))
                return true;
            if (!unit->IsActive())
                return true;
        }
        if (hit.fHitFraction < mFraction)
        {
            mHit = true;
            mFraction = hit.fHitFraction;
            mPoint = hit.vImpactPoint;
            mNormal = hit.vImpactNormal;
            mKind = KIND_ENTITY;
            mHitEntity.Set(entity);
        }
        return true;
    }
    // Scenery competes with entities on distance alone. When it is nearer, the entity stored
    // before is cleared so that kind and entity stay in step.
    if (hit.fHitFraction < mFraction)
    {
        mHit = true;
        mFraction = hit.fHitFraction;
        mPoint = hit.vImpactPoint;
        mNormal = hit.vImpactNormal;
        mKind = hit.eHitType;
        mHitEntity.Clear();
    }
    return true;
}

// Finds t where the moving target is as far from the origin as the shot has flown: |d + v·t| =
// speed·t, or a·t² + 2b·t + c = 0. For a target 100 ahead moving away at 10 and a shot at 60, a =
// -3500, b = 1000 and c = 10000. The root is 6000 and the times are -1.43 and 2; at 2 s both stand
// at 120. On failure the time is left at zero.
bool SolveInterceptTime(const VisVector_cl& origin, float speed, const VisVector_cl& target,
                        const VisVector_cl& velocity, float& time)
{
    time = 0.0f;
    const VisVector_cl d(target.x - origin.x, target.y - origin.y, target.z - origin.z, 0.0f);
    const VisVector_cl v(velocity.x, velocity.y, velocity.z, 0.0f);
    const float a = v.Dot(v) - speed * speed;
    const float b = v.Dot(d);
    const float c = d.Dot(d);
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c))
        return false;
    if (a != 0.0f)
    {
        const float disc = b * b - a * c;
        if (disc < 0.0f)
            return false;
        const float root = std::sqrt(disc);
        const float t1 = (root - b) / a;
        const float t2 = (-root - b) / a;
        // The sign of a decides which root is larger, so they are sorted first and the earliest
        // time that is not in the past wins.
        const float lo = std::min(t1, t2), hi = std::max(t1, t2);
        if (lo >= 0.0f)
            time = lo;
        else if (hi >= 0.0f)
            time = hi;
        else
            return false;
        return true;
    }
    // With equal speeds the squared term drops out and 2b·t + c = 0 remains, which cannot be
    // divided by a zero b.
    if (b == 0.0f)
        return false;
    time = -c / (2.0f * b);
    return true;
}

cWeaponLaser::cWeaponLaser(cAiUnit* owner) : cWeapon(owner, "Laser")
{
    mFireRateDelay = DEFAULT_FIRE_RATE_DELAY;
    mRay.mShooter.Set(owner);
    mRay.mShooterIsPlayer = owner && owner->IsPlayerControlled();
    mFakeMuzzle.SetOwner(owner ? owner->GetHandle() : cEntityHandle());
}

cWeaponLaser::~cWeaponLaser()
{
    // A queued request is tied to this weapon and its mRay, so it is taken out before they are
    // gone.
    Raycast_Remove(*this, mRaySlot);
    mFakeMuzzle.Hide();
}

void cWeaponLaser::Load(const char* settingsName)
{
    // The default goes in before the common load, so a delay from an earlier load does not linger
    // and the settings can still replace it.
    mFireRateDelay = DEFAULT_FIRE_RATE_DELAY;
    cWeapon::Load(settingsName);
    mRayInterval = 1;
    // Zero makes the next real shot cast a ray instead of relying on an old result.
    mShotsUntilRay = 0;
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings || mName.IsEmpty())
        return;
    const cSettingsGroup& group = settings->GetGroup(mName.AsChar());
    (void)group.GetUnsigned("mMaxBulletsInFlight", &mMaxBulletsInFlight);
    mFakeMuzzle.LoadSettings(group);
    mFakeMuzzleEnabled = mFakeMuzzle.IsEnabled();
    if (mFakeMuzzleEnabled)
    {
        mFakeMuzzle.LoadTexture();
        // The textured flash takes the place of the ordinary muzzle effect; both would show at
        // once otherwise.
        mMuzzleEffectEnabled = false;
    }
}

void cWeaponLaser::StopFireEffect()
{
    cWeapon::StopFireEffect();
    mFakeMuzzle.Hide();
}

bool cWeaponLaser::IsRayPending() { return Raycast_IsPending(*this, mRaySlot); }

bool cWeaponLaser::IsLocalPlayerWeapon() const { return mPlayerControlled || (mOwner && mOwner->IsControlledByLocalPlayer()); }

bool cWeaponLaser::IsShooterPlayer() const { return mOwner && (mOwner->IsPlayerControlled() || mPlayerControlled); }

VisVector_cl cWeaponLaser::WaterCrossing(const VisVector_cl& from, const VisVector_cl& to, float water)
{
    const float surface = water + 1.0f;
    VisVector_cl at = Point(to);
    const float dz = to.z - from.z;
    if (dz != 0.0f)
    {
        // From height 101 down to -99 over water at 0 the surface is 1 and t = (1 - 101) / -200 =
        // 0.5. The clamp keeps the point on the segment, and a level segment uses its end point at
        // the surface height.
        const float t = std::clamp((surface - from.z) / dz, 0.0f, 1.0f);
        at = Point(from + (to - from) * t);
    }
    at.z = surface;
    return at;
}

// The crossing of the segment with the height one above the water, when the shot goes down
// into water; the message then ends there as a water hit.
bool cWeaponLaser::ApplyWater(const VisVector_cl& from, const VisVector_cl& to, cMsgLaserBullet& msg) const
{
    // When the result is false the message is untouched, so callers can go on to fill in another
    // kind of hit.
    float water = 0.0f;
    if (!HasWater(water) || !(water > to.z) || !(to.z < from.z || msg.mDirection.z < 0.0f))
        return false;
    msg.mHitPosition = WaterCrossing(from, to, water);
    msg.mHitNormal = VisVector_cl(0.0f, 0.0f, 1.0f, 0.0f);
    msg.mHitType = cMsgLaserBullet::HIT_WATER;
    msg.mHitEntity.Clear();
    return true;
}

// True means that the shot starts on the crosshair ray and both outputs were set. False leaves the
// origin at the muzzle, but the direction may still have been turned, towards a lock or for the
// co-op gunner, so the caller must use it either way. It also starts the pad's rumble, so it
// belongs to an actual shot and not to a mere query.
bool cWeaponLaser::AimThroughCrosshair(VisVector_cl& origin, VisVector_cl& direction) const
{
    MyGameManager& game = MyGameManager::GlobalManager();
    const cMission* mission = game.GetMission();
    if (!mOwner || !mOwner->IsPlayerControlled() || (mission && mission->IsMovieCameraActive()))
        return false;
    const bool coop = game.GetPlayerMode() == COOP_PLAY_MODE;
    if (mBulletClass->mRumbleEnabled && !coop)
        if (cPadVibration* vibration = cPadVibration::Instance())
            vibration->Start(mBulletClass->mRumbleIntensity, mBulletClass->mRumbleIntensity2,
                             mBulletClass->mMinRumbleTime);
    const cPlayer* shooter = GetAimingPlayer();
    if (!shooter)
        return false;
    const cWeaponAim* aim = mIsPrimary ? shooter->GetPrimaryWeaponAim() : shooter->GetSecondaryWeaponAim();
    if (const cRefTargetEntity* lock = aim ? aim->mPlayerTarget.Get() : nullptr)
    {
        // A lock takes the shot to the locked unit's middle, wherever the crosshair stands.
        const auto* body = dynamic_cast<const cPhysXEntity*>(lock);
        const VisVector_cl at = body ? body->GetPhysicsPosition() : lock->GetPosition();
        if (IsFiniteVector(at))
            direction = Direction(at - mMuzzlePosition, direction);
        return false;
    }
    // The crosshair the shooter's own HUD draws, through the view it is drawn in.
    VisVector_cl rayStart, rayDirection;
    if (!shooter->GetCrosshairRay(rayStart, rayDirection))
        return false;
    // Forward onto the plane through the muzzle that faces along the owner; a ray that meets it
    // at a glancing angle moves no farther than twice the muzzle's distance from the camera.
    const VisVector_cl forward = mOwner->GetRotationMatrix().GetColumn(0);
    // For unit vectors this is the cosine between the ray and the owner's forward axis. With the
    // muzzle 10 straight ahead of the camera, 0.5 gives t = 20, exactly the cap; 0.25 would give
    // 40 and is cut to 20.
    const float across = rayDirection.x * forward.x + rayDirection.y * forward.y + rayDirection.z * forward.z;
    const VisVector_cl toMuzzle = mMuzzlePosition - rayStart;
    const float reach = VisVector_cl(toMuzzle.x, toMuzzle.y, toMuzzle.z, 0.0f).GetLength();
    if (across != 0.0f)
    {
        const float t = (toMuzzle.x * forward.x + toMuzzle.y * forward.y + toMuzzle.z * forward.z) / across;
        if (t > 0.0f && std::isfinite(t))
            rayStart = rayStart + rayDirection * std::min(t, 2.0f * reach);
    }
    if (coop)
    {
        // The co-op gunner's shot keeps the gun's own line from the muzzle, turned onto what his
        // crosshair covers as he fires.
        const float speed = mBulletClass->mSpeed > 0.0f ? mBulletClass->mSpeed : cBulletClass::DEFAULT_SPEED;
        const float range = speed * std::max(mBulletClass->mLifeTime, 0.0f);
        // A separate result is used so that this probe does not disturb mRay, which the shot
        // itself casts afterwards from the muzzle.
        cWeaponLaserRaycastClosestResult covered;
        covered.Reset();
        covered.mShooter.Set(mOwner);
        covered.vRayStart = rayStart;
        covered.vRayEnd = Point(rayStart + rayDirection * ReachFromMuzzle(rayStart, rayDirection, range));
        covered.mShooterIsPlayer = true;
        PerformRaycast(nullptr, covered);
        // When nothing is covered, the gun is turned onto the far end of the crosshair ray.
        const VisVector_cl at = covered.mHit && covered.mFraction <= 1.0f
                                    ? Point(covered.vRayStart + (covered.vRayEnd - covered.vRayStart) * covered.mFraction)
                                    : covered.vRayEnd;
        direction = Direction(at - mMuzzlePosition, direction);
        return false;
    }
    origin = Point(rayStart);
    direction = Direction(rayDirection, direction);
    return true;
}

VisVector_cl cWeaponLaser::ClipToFarDistance(const VisVector_cl& point)
{
    const cPlayerTPSGameCamera* camera = GetLocalPlayerTPSCamera();
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!camera || !mission)
        return point;
    VisMatrix4x4_cl aim;
    camera->GetAimMatrix(aim);
    const VisVector_cl p = aim.GetTranslation();
    const VisVector_cl f = Direction(aim.GetRotation().GetColumn(0), VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f));
    const VisVector_cl d = point - p;
    // Depth is measured along the view axis, not along the line to the point. Scaling the whole
    // offset by far / depth keeps the point on the same line of sight: at depth 4000 and a far
    // distance of 1000 it moves to a quarter of the way.
    const float depth = d.x * f.x + d.y * f.y + d.z * f.z;
    const float far = mission->mFarClipDistance;
    if (!(depth > far) || !(far > 0.0f))
        return point;
    return Point(p + (point - p) * (far / depth));
}

float cWeaponLaser::ReachFromMuzzle(const VisVector_cl& origin, const VisVector_cl& direction, float range) const
{
    // A crosshair ray starts where it crosses the muzzle's plane, which a camera tilted down over
    // the gunship puts far above the gun: the gun's reach still counts from the gun, so the ray
    // ends where it lies the range away from the muzzle.
    const VisVector_cl fromMuzzle = origin - mMuzzlePosition;
    const float along = fromMuzzle.x * direction.x + fromMuzzle.y * direction.y + fromMuzzle.z * direction.z;
    const float offSquared = fromMuzzle.x * fromMuzzle.x + fromMuzzle.y * fromMuzzle.y + fromMuzzle.z * fromMuzzle.z;
    // The distance s along a unit direction solves |fromMuzzle + direction·s| = range, so s =
    // -along + sqrt(along² - offSquared + range²). A ray starting 60 to the side with range 100
    // has along = 0 and reaches sqrt(6400) = 80. A start that is itself out of range falls back to
    // the plain range.
    const float rest = along * along - offSquared + range * range;
    if (!(rest > 0.0f) || !(offSquared < range * range))
        return range;
    const float reach = -along + std::sqrt(rest);
    return std::isfinite(reach) && reach > 0.0f ? reach : range;
}

// Builds the message for the next shot and advances the cycle of real and fake shots, so each
// message returned counts as a shot even if it is not sent. A null result leaves the counters as
// they were, and the same shot can be tried again.
cMsgLaserBullet* cWeaponLaser::PrepareShot()
{
    const cBulletClass* bulletClass = mBulletClass;
    if (!bulletClass || !mOwner)
        return nullptr;
    // A computer's real shot needs room for its ray: with the queue full it fires later.
    if (mFakeShotsLeft <= 0 && mShotsUntilRay <= 0 && !IsShooterPlayer() && !Raycast_IsPending(*this, mRaySlot) &&
        cRaycastManager::Instance().GetCount() >= cRaycastManager::CAPACITY)
        return nullptr;
    cMsgLaserBullet* msg = CreateMsgLaserBullet();
    if (!msg)
        return nullptr;
    msg->mPrimaryWeapon = mIsPrimary;
    // A negative index would wrap in the unsigned byte, -1 becoming 255, so it is raised to 0
    // first.
    msg->mGroupIndex = static_cast<uint8_t>(std::max(mGroupIndex, 0));
    msg->mWeaponIndex = static_cast<uint8_t>(std::max(mWeaponIndex, 0));
    const float speed = bulletClass->mSpeed > 0.0f ? bulletClass->mSpeed : cBulletClass::DEFAULT_SPEED;
    // A speed of 1000 and a life of 2 s give a range of 2000; a negative life counts as zero.
    const float range = speed * std::max(bulletClass->mLifeTime, 0.0f);
    VisVector_cl aim = Direction(mAimDirection, VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f));
    VisVector_cl origin = Point(mMuzzlePosition);
    VisVector_cl direction = aim;
    const bool crosshair = AimThroughCrosshair(origin, direction);
    // The direction before the wobble is kept, because the start offset below is the difference
    // between the two.
    aim = direction;

    // The wobble: along, across and up the shot.
    const VisVector_cl wobble = GetAimErrorOffset();
    if (IsFiniteVector(wobble))
        direction = Direction(direction + VisVector_cl(wobble.x, wobble.y, wobble.z, 0.0f), aim);
    // The start shifts the way the shot strays: a difference of 0.01 with a distance of 100 moves
    // it by 1.
    const VisVector_cl startOffset = (direction - aim) * bulletClass->mAimErrorStartPosCheatDist;

    // Set for each shot, since a player may take over or leave the owner between shots.
    mRay.mShooter.Set(mOwner);
    mRay.mShooterIsPlayer = IsShooterPlayer();
    mRay.vRayStart = origin;
    mRay.vRayEnd = Point(origin + direction * ReachFromMuzzle(origin, direction, range));

    cRefTargetEntity* target = GetBaseEntityTarget();
    auto* physicsTarget = dynamic_cast<cPhysXEntity*>(target);
    if ((bulletClass->mIsHoming || mLeadTimeBias != 0.0f) && physicsTarget)
    {
        VisVector_cl velocity = physicsTarget->GetVelocity();
        if (const auto* unit = dynamic_cast<const cAiUnit*>(physicsTarget))
            velocity = unit->GetVelocity();
        if (IsFiniteVector(velocity))
        {
            // If there is no meeting time t stays zero and only the bias leads the shot.
            float t = 0.0f;
            (void)SolveInterceptTime(origin, speed, physicsTarget->GetPhysicsPosition(), velocity, t);
            const float lead = mLeadTimeBias + t;
            if (std::isfinite(lead))
            {
                // Only the end of the ray moves, by the target's travel: velocity 20 and a lead of
                // 1.5 s shift it by 30. The direction is then taken anew from the unmoved start.
                mRay.vRayEnd = Point(mRay.vRayEnd + VisVector_cl(velocity.x, velocity.y, velocity.z, 0.0f) * lead);
                direction = Direction(mRay.vRayEnd - mRay.vRayStart, direction);
            }
        }
    }

    // A player's gun names the helicopter it shoots at, so the tracer can still meet it.
    const bool marking = bulletClass->mLaserBulletCollisionCheckRadius > 0.0f ||
                         (mOwner->IsPlayerControlled() && dynamic_cast<const cHeliAI*>(physicsTarget));
    msg->mHitEntity = marking && physicsTarget ? physicsTarget->GetHandle() : cEntityHandle();
    msg->mStartPosition = Point(mMuzzlePosition + VisVector_cl(startOffset.x, startOffset.y, startOffset.z, 0.0f));
    msg->mDirection = direction;
    msg->mEnableDamage = true;
    msg->mHitType = cMsgLaserBullet::HIT_NOTHING;
    const bool fake = mFakeShotsLeft > 0;
    bool fakeLands = fake && mLastHit;
    bool hit = false;
    VisVector_cl hitPoint, hitNormal(0.0f, 0.0f, 1.0f, 0.0f);
    if (fake)
    {
        // Along the shot's own line as far as the last real shot flew along its ray, or onto the
        // surface that shot struck where that lies close: beside the real shot, spread only by
        // the aim error, and never deep under the ground it struck.
        float along = mLastRayDistance;
        // The cosine between shot and surface normal is negative when the shot runs into the
        // surface. Near zero the shot grazes it and the division below would throw the point far
        // away.
        const float facing = direction.x * mLastHitNormal.x + direction.y * mLastHitNormal.y + direction.z * mLastHitNormal.z;
        if (mLastHit && facing < -0.05f)
        {
            const VisVector_cl toHit = mLastHitPoint - origin;
            const float onSurface = (toHit.x * mLastHitNormal.x + toHit.y * mLastHitNormal.y + toHit.z * mLastHitNormal.z) / facing;
            // After a real shot of 1000 only a distance between 500 and 2000 is accepted;
            // otherwise the fake flies the real shot's distance.
            if (std::isfinite(onSurface) && onSurface > 0.5f * along && onSurface < 2.0f * along)
                along = onSurface;
        }
        msg->mHitTimeAfterShot = mLastHitTime;
        hitPoint = Point(origin + direction * along);
        // Beside a splash the fake lands where its own line meets the water within reach, or
        // nowhere: at the real shot's distance its line may end in the air over the sea.
        if (mLastHit && mLastHitType == cMsgLaserBullet::HIT_WATER)
        {
            const VisVector_cl end = Point(origin + direction * ReachFromMuzzle(origin, direction, range));
            fakeLands = ApplyWater(origin, end, *msg);
            hitPoint = fakeLands ? Point(msg->mHitPosition) : end;
        }
    }
    else
    {
        // A player's ray is cast now and read by this shot; a computer's waits its turn and
        // serves the next real shot.
        if (mShotsUntilRay <= 0)
        {
            // The count drops by one after each real shot, so the interval of 1 that Load sets
            // gives each real shot its own request.
            mShotsUntilRay = mRayInterval;
            const cBaseEntity* rayTarget = dynamic_cast<const cBaseEntity*>(target);
            if (IsShooterPlayer())
                Raycast_CastNow(*this, mRaySlot, mRay, rayTarget);
            else if (!Raycast_IsPending(*this, mRaySlot) && !Raycast_Queue(*this, mRaySlot, mRay, rayTarget))
                mRaySlot = -1;
            // The query resets the mask; the ray keeps its filter values.
            mRay.mShooter.Set(mOwner);
            mRay.mShooterIsPlayer = IsShooterPlayer();
        }
        --mShotsUntilRay;
        // A fraction above 1 is the reset value or lies past the end of the ray, so it is no hit.
        hit = mRay.mHit && mRay.mFraction <= 1.0f;
        if (hit)
        {
            // The stored fraction is applied to this shot's own start and end: 0.25 on a ray of
            // 2000 lands 500 along it.
            hitPoint = Point(mRay.vRayStart + (mRay.vRayEnd - mRay.vRayStart) * mRay.mFraction);
            hitNormal = mRay.mNormal;
            msg->mDirection = Direction(hitPoint - mMuzzlePosition, direction);
            auto* entity = dynamic_cast<cPhysXEntity*>(mRay.mHitEntity.Get());
            if (mRay.mKind == cWeaponLaserRaycastClosestResult::KIND_ENTITY && entity)
            {
                if (marking)
                    msg->mHitEntity = entity->GetHandle();
                if (!dynamic_cast<cBuildingParts*>(entity) && entity->GetActor())
                {
                    // The entity may have moved since the ray: its shapes on this shot's line.
                    static std::vector<VisPhysicsHit_cl> shapeHits;
                    shapeHits.clear();
                    // If the shapes are no longer on the line, the shot becomes a miss and takes
                    // the last branch below.
                    if (entity->GetActor()->RaycastShapes(mRay.vRayStart, mRay.vRayEnd, shapeHits) > 0)
                    {
                        hitPoint = Point(shapeHits.front().vImpactPoint);
                        hitNormal = shapeHits.front().vImpactNormal;
                    }
                    else
                        hit = false;
                }
            }
        }
    }

    if (!fake && hit)
    {
        msg->mHitPosition = hitPoint;
        msg->mHitNormal = hitNormal;
        // The splash stands where the shot's own ray meets the water: from a view tilted down the
        // line from the muzzle to the sea bed crosses the surface nearer, below the crosshair.
        if (!ApplyWater(mRay.vRayStart, hitPoint, *msg))
        {
            auto* entity = dynamic_cast<cPhysXEntity*>(mRay.mHitEntity.Get());
            if (mRay.mKind == cWeaponLaserRaycastClosestResult::KIND_ENTITY && entity)
            {
                // The entity is named even when its class matches none of the cases and the type
                // stays HIT_NOTHING.
                msg->mHitEntity = entity->GetHandle();
                if (dynamic_cast<cAiUnit*>(entity))
                    msg->mHitType = cMsgLaserBullet::HIT_AI_UNIT;
                else if (dynamic_cast<cStaticBaseEntity*>(entity) || dynamic_cast<cBuildingParts*>(entity) ||
                         dynamic_cast<cIndestructibleStatic*>(entity))
                    msg->mHitType = cMsgLaserBullet::HIT_STATIC_ENTITY;
                else if (dynamic_cast<cAirPlaneOnPath*>(entity))
                    msg->mHitType = cMsgLaserBullet::HIT_PLANE_ON_PATH;
                else
                    msg->mHitType = cMsgLaserBullet::HIT_NOTHING;
            }
            else if (mRay.mKind >= VIS_PHYSX_HIT_STATIC_GEOMETRY && mRay.mKind <= 6)
                msg->mHitType = cMsgLaserBullet::HIT_SCENE;
        }
        cPlayerShotLog::Land(*this, 0, msg->mHitPosition, msg->mHitEntity.Get());
    }
    else if (fake)
    {
        // A fake shot lands on what the last real one struck: water only where that was water.
        msg->mHitPosition = hitPoint;
        msg->mHitNormal = mLastHitNormal;
        msg->mHitType = fakeLands ? mLastHitType : cMsgLaserBullet::HIT_NOTHING;
        if (fakeLands && mLastHitType != cMsgLaserBullet::HIT_WATER)
        {
            auto* entity = dynamic_cast<cPhysXEntity*>(mRay.mHitEntity.Get());
            if (mRay.mKind == cWeaponLaserRaycastClosestResult::KIND_ENTITY && entity)
            {
                msg->mHitEntity = entity->GetHandle();
                // Fake shots show the stream; only the real shot hurts a unit.
                if (dynamic_cast<cAiUnit*>(entity))
                    msg->mEnableDamage = false;
            }
        }
        if (fakeLands)
            cPlayerShotLog::Land(*this, 0, msg->mHitPosition, msg->mHitEntity.Get(), true);
    }
    else
    {
        // A miss flies for its whole life, yet can still end in water on the way. Otherwise a
        // crosshair shot ends at its ray's end, clipped to the view, and any other at life times
        // speed from its start.
        msg->mHitTimeAfterShot = bulletClass->mLifeTime;
        if (ApplyWater(mRay.vRayStart, mRay.vRayEnd, *msg))
            cPlayerShotLog::Land(*this, 0, msg->mHitPosition, nullptr);
        else
            msg->mHitPosition = crosshair ? ClipToFarDistance(mRay.vRayEnd)
                                          : Point(msg->mStartPosition + direction * (msg->mHitTimeAfterShot * speed));
    }

    if (!fake)
    {
        // Measured from the ray's origin, not from the muzzle, because fake shots lay this
        // distance along a line from their own origin. Fakes do not write these values, so errors
        // cannot build up from one fake to the next.
        const VisVector_cl flown = msg->mHitPosition - origin;
        mLastRayDistance = VisVector_cl(flown.x, flown.y, flown.z, 0.0f).GetLength();
        mLastHitPoint = Point(msg->mHitPosition);
        mLastHitNormal = msg->mHitNormal;
        mLastHitType = msg->mHitType;
        // Water counts as a hit even where the ray itself struck nothing.
        mLastHit = hit || msg->mHitType == cMsgLaserBullet::HIT_WATER;
        if (!std::isfinite(mLastRayDistance) || !IsFiniteVector(mLastHitNormal))
        {
            mLastRayDistance = 0.0f;
            mLastHit = false;
        }
    }
    // Direction and time are taken again from the final points, so the tracer leaves the shifted
    // muzzle start and arrives on time: 500 away at speed 1000 is 0.5 s.
    msg->mDirection = Direction(msg->mHitPosition - msg->mStartPosition, direction);
    msg->mHitTimeAfterShot = (msg->mHitPosition - msg->mStartPosition).GetLength() / speed;
    if (!std::isfinite(msg->mHitTimeAfterShot))
        msg->mHitTimeAfterShot = 0.0f;
    mLastHitTime = msg->mHitTimeAfterShot;
    // With a fake count of 3 a real shot sets 3, the next three shots count down to 0, and the one
    // after is real again.
    mFakeShotsLeft = mFakeShotsLeft > 0 ? mFakeShotsLeft - 1 : std::max(bulletClass->mFakeBulletCount, 0);
    return msg;
}

void cWeaponLaser::Fire()
{
    if (IsLocalPlayerWeapon() && mWeaponIndex <= 0)
        PlayFireSound();
    // A computer's ray still waits in the queue: no shot until it is cast.
    if (Raycast_IsPending(*this, mRaySlot))
        return;
    // Read before PrepareShot, which moves the counter on. Only real shots that were sent add to
    // the launch count.
    const bool real = mFakeShotsLeft <= 0;
    if (SendShot(PrepareShot()) && real)
        ++mLaunchCount;
}

// Takes over the message: it is either sent or released here, so the caller must not use it
// afterwards. A null message just gives false.
bool cWeaponLaser::SendShot(cMsgLaserBullet* msg)
{
    if (!msg)
        return false;
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network || !mOwner)
    {
        msg->Release();
        return false;
    }
    network->Send(mOwner, msg, cNetworkManager::TARGET_ALL);
    CountPlayerShot(*this);
    return true;
}

void cWeaponLaser::UpdateKind()
{
    if (mFireState == FIRE_IDLE)
    {
        // Each burst thus opens with a real shot instead of fakes that repeat the last burst's
        // hit.
        mFakeShotsLeft = 0;
        mTrailCounter = -1;
        mFakeMuzzle.Hide();
    }
    // The bias fades by 0.01 a step from either side, and the limits stop it at zero: 0.005 goes
    // to 0, not to -0.005.
    if (mLeadTimeBias > 0.0f)
        mLeadTimeBias = std::max(0.0f, mLeadTimeBias - 0.01f);
    else if (mLeadTimeBias < 0.0f)
        mLeadTimeBias = std::min(0.0f, mLeadTimeBias + 0.01f);
    if (mFakeMuzzleEnabled)
    {
        // No shot since the last step: the flash goes out.
        if (mShotCount == mShotCountAtLastStep && mWeaponIndex <= 0)
            mFakeMuzzle.Hide();
        mFakeMuzzle.Update(mAimDirection, mPrevMuzzleWorld, mMuzzlePosition,
                           MyGameManager::GlobalManager().GetInterpolationFactor(), cMersenneTwister::Global());
    }
    mShotCountAtLastStep = mShotCount;

    const bool pending = Raycast_IsPending(*this, mRaySlot);
    cRefTargetEntity* target = GetPhysicsTarget();
    // Pending last step and not now means that the queued ray has just been cast, so each result
    // is judged once.
    if (mAutoFire && !mIgnoreLineOfSight && mRayWasPending && !pending && target)
    {
        const auto* entity = dynamic_cast<const cPhysXEntity*>(target);
        const VisVector_cl start = Point(mRay.vRayStart);
        // A ray that began more than 50 from where the muzzle is now says too little about the
        // present view.
        if (entity && start.GetDistanceTo(Point(mMuzzlePosition)) <= 50.0f)
        {
            if (!mRay.mHit || mRay.mHitEntity.RefersTo(entity))
                SetLineOfSightResult(target, cLineOfSightRecord::CLEAR, 2.0f);
            else
            {
                const float l = start.GetDistanceTo(Point(mRay.vRayStart + (mRay.vRayEnd - mRay.vRayStart) * mRay.mFraction));
                const float r = start.GetDistanceTo(Point(entity->GetPhysicsPosition()));
                // A ray that stops just short of the target still counts as clear. With the target
                // at 1000 it is clear beyond 940 and blocked below 900; at 200 the limits are 150
                // and 100. Between the two the earlier result stands. A blocked result passes on
                // the share of the way that was open.
                if (l > std::min(0.94f * r, r - 50.0f))
                    SetLineOfSightResult(target, cLineOfSightRecord::CLEAR, 2.0f);
                else if (l < std::min(0.9f * r, r - 100.0f) && r > 0.0f)
                    SetLineOfSightResult(target, cLineOfSightRecord::BLOCKED, l / r);
            }
        }
    }
    mRayWasPending = pending;
}

void cWeaponLaser::OnLaserBullet(const cMsgLaserBullet& msg) { SpawnLaserBullet(msg); }
