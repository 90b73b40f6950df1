/*
 * Sets the parts of a broken building moving in a style picked by the collapse mode. Create turns
 * the mode into an object; Begin, SetUpPart and Update then act on the bodies of the
 * cBuildingParts entity passed to them. The collapse and tower styles hold the parts still and
 * move them later from Update, the explosions and the tree push them in SetUpPart, and the
 * animated style makes bodies follow bones. Random values come from the entity's own generator,
 * except the torque draws in the two tower Update methods, which use the global one, so changing
 * the order of draws changes how a break plays out.
 */
#include "physics/cDestructionPhysics.h"

#include "MyGameManager.h"
#include "core/cMersenneTwister.h"
#include "entities/cDestructionSettings.h"
#include "physics/cBuildingParts.h"

#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisParticleEffect_cl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float PI = std::numbers::pi_v<float>;

bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A zero vector comes back unchanged instead of being divided by zero; (3, 0, 4) has length 5 and
// becomes (0.6, 0, 0.8).
VisVector_cl Normalised(const VisVector_cl& v)
{
    const float length = v.GetLength();
    return length > 0.0f ? VisVector_cl(v.x / length, v.y / length, v.z / length) : v;
}

// A signed draw 2u - 1 in [-1, 1).
float Signed(cMersenneTwister& random) { return 2.0f * random.NextFloat() - 1.0f; }

// Three draws u1, u2, u3 in that order, used as (f(u3), f(u2), f(u1)).
VisVector_cl SignedTriple(cMersenneTwister& random, float scale)
{
    // Separate statements fix the order of the draws; as constructor arguments they could be
    // evaluated in an unspecified order.
    const float u1 = random.NextFloat();
    const float u2 = random.NextFloat();
    const float u3 = random.NextFloat();
    return VisVector_cl(scale * (2.0f * u3 - 1.0f), scale * (2.0f * u2 - 1.0f), scale * (2.0f * u1 - 1.0f));
}

// The amplitude bounds the angle on each axis: with 5, a draw of 0.75 gives 2.5. An amplitude of 0
// still uses up three draws, so later random values do not shift.
VisMatrix3x3_cl Twisted(const VisMatrix3x3_cl& orientation, cMersenneTwister& random, float amplitude)
{
    const VisVector_cl angles = SignedTriple(random, amplitude);
    VisMatrix3x3_cl twist;
    twist.SetEuler(angles.x, angles.y, angles.z);
    return orientation * twist;
}

// Floating, not pushed by contacts, until the behaviour lets it go.
void Hold(vPhysXActor& actor)
{
    actor.RaiseBodyFlag(V_PHYSX_BF_DISABLE_GRAVITY);
    actor.RaiseActorFlag(V_PHYSX_AF_DISABLE_RESPONSE);
}

// Stands in default settings when the entity has no block, so callers can read the fields without
// a null test.
const cDestructionSettings& Block(const cBuildingParts& entity)
{
    static const cDestructionSettings defaults;
    return entity.mBlock ? *entity.mBlock : defaults;
}

// A force with a NaN or infinite component is dropped, leaving the body's motion as it was, rather
// than handed to the physics engine.
void AddForce(vPhysXActor& actor, const VisVector_cl& force)
{
    if (IsFinite(force))
        actor.AddForce(force);
}

void AddTorque(vPhysXActor& actor, const VisVector_cl& torque)
{
    if (IsFinite(torque))
        actor.AddTorque(torque);
}
}

// The entity is used by the tower fall alone, whose constructor reads the fall angle and may take
// one random draw from it.
std::unique_ptr<cDestructionPhysics> cDestructionPhysics::Create(int collapseMode, cBuildingParts& entity)
{
    switch (collapseMode)
    {
    case cDestructionSettings::COLLAPSE:
        return std::make_unique<cDestructionPhysics_Collapse>(false);
    case cDestructionSettings::SMALL_EXPLOSION:
        return std::make_unique<cDestructionPhysics_SmallExplosion>();
    case cDestructionSettings::BIG_EXPLOSION:
        return std::make_unique<cDestructionPhysics_BigExplosion>();
    case cDestructionSettings::TREE_FALL:
        return std::make_unique<cDestructionPhysics_TreeFall>();
    case cDestructionSettings::COLLAPSE_FROM_TOP:
        return std::make_unique<cDestructionPhysics_Collapse>(true);
    case cDestructionSettings::TOWER_FALL:
        return std::make_unique<cDestructionPhysics_TowerFall>(entity);
    case cDestructionSettings::TOWER_COLLAPSE:
        return std::make_unique<cDestructionPhysics_TowerCollapse>();
    case cDestructionSettings::ANIMATED:
        return std::make_unique<cDestructionPhysics_Animated>();
    default:
        return nullptr;
    }
}

void cDestructionPhysics_Collapse::SetUpPart(cBuildingPart& part, cBuildingParts& entity)
{
    // A negative start makes the waiting time part of the same countdown: with a wait of 3 and a
    // final step of 0.5 the first part goes when 3.5 seconds have passed. Each part writes the
    // same value, before the body test, so a part without a body sets it too.
    mTimer = -Block(entity).mTimeBeforeCollapse;
    if (!part.mActor)
        return;
    Hold(*part.mActor);
    part.mActor->PutToSleep();
    // The small random twist shows as cracks while the building still stands.
    entity.SetPartOrientation(part, Twisted(entity.GetBoneOrientation(part), entity.mRandom, entity.mCrackStrength));
}

// Lets go of at most one part a step, whenever the timer has gathered another mFinalCollapseStep.
void cDestructionPhysics_Collapse::Update(cBuildingParts& entity)
{
    mTimer += cBuildingParts::STEP_SECONDS;
    if (mTimer < entity.mFinalCollapseStep)
        return;
    // Subtracting the interval, not zeroing the timer, carries the remainder over and keeps the
    // average release rate.
    mTimer -= entity.mFinalCollapseStep;
    // Parts are released outwards from the hit point. For a collapse from the top the reference is
    // lifted far above the building, so that the highest parts are the nearest ones.
    VisVector_cl reference = entity.mDamage.mHitPosition;
    if (mFromTop)
        reference.z = 100000.0f;
    cBuildingPart* part = entity.FindNearestPart(reference, true, true);
    if (!part)
        return;
    part->mReleased = true;
    part->mLifetime = 2.0f;
    vPhysXActor& actor = *part->mActor;
    // Gravity and collision come back, but the no-response flag raised by Hold stays, so contacts
    // still do not push the falling part.
    actor.ClearBodyFlag(V_PHYSX_BF_DISABLE_GRAVITY);
    actor.ClearActorFlag(V_PHYSX_AF_DISABLE_COLLISION);
    entity.SpawnTrailEffect(*part);
    const VisVector_cl d = entity.GetPosition() - actor.GetPosition();
    const float height = entity.GetEntityBoxHeight();
    // The 0.1 keeps the divisor above zero for a flat box. A part above the entity's origin has a
    // negative d.z and is pulled down harder: d.z = -8 with height 15.9 gives t = -0.5 and a
    // vertical factor of 3 * 1.5 = 4.5, against 6 at t = -1 and 0 at t = 1.
    const float t = std::clamp(d.z / (height + 0.1f), -1.0f, 1.0f);
    const VisVector_cl dn = Normalised(d);
    AddForce(actor, VisVector_cl(1000.0f * dn.x, 1000.0f * dn.y, 3.0f * (1.0f - t) * 1000.0f * dn.z));
    actor.AddLocalAngularImpulse(SignedTriple(entity.mRandom, 1000.0f));
}

void cDestructionPhysics_SmallExplosion::Begin(cBuildingParts& entity) { entity.AssignTrails(); }

// Gives the whole burst at once, as this style has no Update: a push away from the middle of the
// building's box and a spin about a random axis.
void cDestructionPhysics_SmallExplosion::SetUpPart(cBuildingPart& part, cBuildingParts& entity)
{
    if (!part.mActor)
        return;
    const cDestructionSettings& block = Block(entity);
    vPhysXActor& actor = *part.mActor;
    const VisVector_cl centre = entity.GetPosition() + entity.GetEntityBoxMiddle();
    actor.RaiseActorFlag(V_PHYSX_AF_DISABLE_RESPONSE);
    entity.SetPartOrientation(part, Twisted(entity.GetBoneOrientation(part), entity.mRandom, 5.0f));
    // Read after the new orientation is set, because turning the body can move its centre of mass.
    const VisVector_cl mass = actor.GetCenterOfMassPosition();
    AddForce(actor, entity.ComputePartForce(mass - centre, mass));
    // With a strength of 2 and a random share of 3 this lies from 2 up to 5. The axis below has
    // unit length, so this number alone sets the size of the torque.
    const float strength = block.mTorqueStrength + entity.mRandom.NextFloat() * block.mTorqueStrengthRandom;
    const VisVector_cl axis = Normalised(SignedTriple(entity.mRandom, 1.0f));
    AddTorque(actor, axis * (strength * 1000.0f));
    actor.ClearBodyFlag(V_PHYSX_BF_FROZEN);
}

void cDestructionPhysics_BigExplosion::SetUpPart(cBuildingPart& part, cBuildingParts& entity)
{
    if (!part.mActor)
        return;
    vPhysXActor& actor = *part.mActor;
    VisVector_cl d = actor.GetPosition() - entity.GetPosition();
    part.mReleased = true;
    part.mLifetime = entity.mRemainingTime;
    actor.ClearActorFlag(V_PHYSX_AF_DISABLE_COLLISION | V_PHYSX_AF_DISABLE_RESPONSE);
    // Remainders 0 to 69 flip the outward direction, so about 70 parts in 100 hand
    // ComputePartForce a vector that points inwards. The draw comes before the three for the spin
    // and must stay there to keep the sequence.
    if (entity.mRandom.NextUInt32() % 100 < 70)
    {
        d = VisVector_cl(-d.x, -d.y, -d.z);
        ++mReversed;
    }
    AddForce(actor, entity.ComputePartForce(d, actor.GetPosition()));
    actor.AddLocalAngularImpulse(SignedTriple(entity.mRandom, 1000.0f));
}

void cDestructionPhysics_TreeFall::SetUpPart(cBuildingPart& part, cBuildingParts& entity)
{
    if (!part.mActor)
        return;
    const cDestructionSettings& block = Block(entity);
    vPhysXActor& actor = *part.mActor;
    entity.SetPartOrientation(part, entity.GetBoneOrientation(part));
    part.mReleased = true;
    part.mLifetime = entity.mRemainingTime;
    actor.ClearBodyFlag(V_PHYSX_BF_DISABLE_GRAVITY);
    actor.ClearActorFlag(V_PHYSX_AF_DISABLE_COLLISION | V_PHYSX_AF_DISABLE_RESPONSE);
    const float height = part.mHalfExtents.z * 2.0f;
    const VisVector_cl p = actor.GetCenterOfMassPosition();
    const float u1 = entity.mRandom.NextFloat();
    const float u2 = entity.mRandom.NextFloat();
    // Pushes 30% of the part's height above its centre of mass (3 units up for a height of 10),
    // which tips the trunk over instead of only sliding it. The force is 400 to 800 along x and
    // 200 to 400 along y, so trees lean towards positive x and y.
    actor.AddForceAtPosition(VisVector_cl((u1 + 1.0f) * 400.0f, (u2 + 1.0f) * 200.0f, 0.0f),
                             VisVector_cl(p.x, p.y, p.z + height * 0.5f * 0.6f));
    const float strength = block.mTorqueStrength + entity.mRandom.NextFloat() * block.mTorqueStrengthRandom;
    const float v2 = entity.mRandom.NextFloat();
    const float v3 = entity.mRandom.NextFloat();
    // With z at 0 the spin axis is horizontal, so the torque tips the tree and does not turn it
    // about its trunk.
    const VisVector_cl axis = Normalised(VisVector_cl(2.0f * v3 - 1.0f, 2.0f * v2 - 1.0f, 0.0f));
    AddTorque(actor, axis * (strength * 110.0f));
}

// Switches contacts off for the last 2 seconds of a part's lifetime; gravity is on since
// SetUpPart, so the trunk sinks away before it is removed.
void cDestructionPhysics_TreeFall::Update(cBuildingParts& entity)
{
    for (cBuildingPart& part : entity.mParts)
        if (part.mActor && part.mLifetime < 2.0f)
            part.mActor->RaiseActorFlag(V_PHYSX_AF_DISABLE_RESPONSE | V_PHYSX_AF_DISABLE_COLLISION);
}

void cDestructionPhysics_TowerCollapse::SetUpPart(cBuildingPart& part, cBuildingParts& entity)
{
    mTimer = -Block(entity).mTimeBeforeCollapse;
    if (!part.mActor)
        return;
    // Keeps the part well above the zero hit points at which Update stops pulling it down.
    part.mHitPoints = 1000000.0f;
    Hold(*part.mActor);
    part.mActor->PutToSleep();
    entity.SetPartOrientation(part, Twisted(entity.GetBoneOrientation(part), entity.mRandom, entity.mCrackStrength));
}

void cDestructionPhysics_TowerCollapse::Update(cBuildingParts& entity)
{
    const float previous = mTimer;
    mTimer += cBuildingParts::STEP_SECONDS;
    if (mTimer < 0.0f)
        return;
    const cDestructionSettings& block = Block(entity);
    // True in the one step where the timer crosses from negative to zero or more, so the opening
    // push, spin and trail are given once.
    if (previous < 0.0f)
    {
        for (cBuildingPart& part : entity.mParts)
        {
            if (!part.mActor)
                continue;
            part.mReleased = true;
            const VisVector_cl position = part.mActor->GetPosition();
            const VisVector_cl force = entity.ComputePartForce(position - entity.GetPosition(), position);
            AddForce(*part.mActor, force);
            // The signed draw can reverse the spin: a strength of 2 with a random share of 3 gives
            // -1 up to 5.
            const float strength =
                block.mTorqueStrength + Signed(cMersenneTwister::Global()) * block.mTorqueStrengthRandom;
            AddTorque(*part.mActor, force * strength);
            entity.SpawnTrailEffect(part);
        }
    }
    // This class does not clear the no-gravity flag set by Hold, so a steady downward force takes
    // gravity's place.
    for (cBuildingPart& part : entity.mParts)
        if (part.mActor && part.mHitPoints > 0.0f)
            part.mActor->AddForce(VisVector_cl(0.0f, 0.0f, -60.0f));
}

cDestructionPhysics_TowerFall::cDestructionPhysics_TowerFall(cBuildingParts& entity)
{
    const float angle = Block(entity).mTowerFallAngle;
    // A negative angle asks for a random heading over the full circle; 0 is a valid fixed heading.
    // An angle of 90 gives the direction (0, 1, 0) and the tilt axis (-1, 0, 0).
    mFallAngle = angle >= 0.0f ? angle * PI / 180.0f : entity.mRandom.NextFloat() * 2.0f * PI;
    mFallDirection = VisVector_cl(std::cos(mFallAngle), std::sin(mFallAngle), 0.0f);
    // Horizontal and a quarter turn from the fall direction, so that turning about it carries the
    // top of the tower towards that direction.
    mTiltAxis = VisVector_cl(-std::sin(mFallAngle), std::cos(mFallAngle), 0.0f);
}

void cDestructionPhysics_TowerFall::Begin(cBuildingParts& entity) { entity.AssignTrails(); }

void cDestructionPhysics_TowerFall::SetUpPart(cBuildingPart& part, cBuildingParts& entity)
{
    if (!part.mActor)
        return;
    part.mHitPoints = 1000000.0f;
    part.mReleased = false;
    Hold(*part.mActor);
    part.mActor->PutToSleep();
    entity.SetPartOrientation(part, Twisted(entity.GetBoneOrientation(part), entity.mRandom, entity.mCrackStrength));
}

void cDestructionPhysics_TowerFall::Update(cBuildingParts& entity)
{
    const cDestructionSettings& block = Block(entity);
    mTimer += cBuildingParts::STEP_SECONDS;
    // A final step of -1 would divide by zero: such a tower only falls by gravity.
    const float s = mTimer / (entity.mFinalCollapseStep + 1.0f);
    const bool pushable = std::isfinite(s);
    const MyGameManager& game = MyGameManager::GlobalManager();
    for (cBuildingPart& part : entity.mParts)
    {
        // Setting mReleased in the landing branch below makes later steps skip the part here, so
        // it is handed over to gravity once.
        if (!part.mActor || part.mHitPoints <= 0.0f || part.mHit || part.mReleased)
            continue;
        vPhysXActor& actor = *part.mActor;
        const VisVector_cl p = actor.GetCenterOfMassPosition();
        const VisVector_cl d = p - entity.GetPosition();
        // A part counts as landed when its underside is within 10 units of the ground: ground 100,
        // centre 135 and size 30 give 110 > 105. The first second is left out so that parts
        // already standing low are not released at the start.
        if (mTimer > 1.0f && game.GetGroundHeight(p) + 10.0f > p.z - part.mSize)
        {
            part.mLifetime = 2.0f;
            // The minimum keeps a shorter timer that is already running from being lengthened.
            part.mCollisionOffTimer = std::min(part.mCollisionOffTimer, block.mActorRemoveTimeAfterCollision);
            part.mReleased = true;
            actor.ClearBodyFlag(V_PHYSX_BF_DISABLE_GRAVITY);
            actor.RaiseActorFlag(V_PHYSX_AF_DISABLE_RESPONSE);
            // SetUpPart put the body to sleep; it has to be awake for gravity to move it.
            actor.WakeUp(0.4f);
            continue;
        }
        if (!pushable)
            continue;
        if (part.mBone < 0)
        {
            AddForce(actor, entity.ComputePartForce(d, p));
            const float strength =
                block.mTorqueStrength + Signed(cMersenneTwister::Global()) * block.mTorqueStrengthRandom;
            AddTorque(actor, d * strength);
            continue;
        }
        const float k = block.mUpForceStrength + entity.mRandom.NextFloat() * block.mUpForceStrengthRandom;
        // Moves the part as if the tower turned stiffly about its base at the rate s: at height
        // 200 with s = 0.5 the sideways speed is 100, at height 0 it is 0. The angular velocity
        // set below uses the same rate, so the parts stay lined up. The upward share grows with
        // time.
        const VisVector_cl velocity(std::cos(mFallAngle) * d.z * s, std::sin(mFallAngle) * d.z * s, k * s * mTimer);
        if (IsFinite(velocity))
        {
            actor.SetLinearVelocity(velocity);
            actor.SetAngularVelocity(mTiltAxis * s);
        }
    }
}

cDestructionPhysics_Animated::cDestructionPhysics_Animated()
{
    for (VisVector_cl& position : mPreviousPositions)
        position = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
}

cDestructionPhysics_Animated::~cDestructionPhysics_Animated()
{
    for (VisVector_cl& position : mPreviousPositions)
        position = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    mCount = 0;
}

void cDestructionPhysics_Animated::SetUpPart(cBuildingPart& part, cBuildingParts& entity)
{
    if (!part.mActor)
        return;
    part.mHitPoints = 1000000.0f;
    part.mReleased = true;
    Hold(*part.mActor);
    entity.SetPartOrientation(part, entity.GetBoneOrientation(part));
    entity.SpawnTrailEffect(part);
    // Gives the first Update a starting point; otherwise its velocity would be measured from an
    // unrelated position.
    part.mPreviousPosition = part.mActor->GetPosition();
}

void cDestructionPhysics_Animated::Update(cBuildingParts& entity)
{
    // The position array holds MAX_POSITIONS entries, so parts past that index are not driven by
    // the animation.
    const int count = std::min(static_cast<int>(entity.mParts.size()), mCount);
    for (int index = 0; index < count; ++index)
    {
        cBuildingPart& part = entity.mParts[static_cast<size_t>(index)];
        if (part.mHitPoints <= 0.0f)
            continue;
        VisMatrix4x4_cl world;
        // A failed lookup leaves mPreviousPosition alone, so the next good one covers the whole
        // gap in a single step.
        if (!entity.GetBoneWorldTransform(part.mBone, world))
            continue;
        const VisVector_cl position = world.GetTranslation();
        if (part.mActor)
        {
            part.mActor->SetRotation(world.GetRotation());
            // The first step starts from where the body was made.
            const VisVector_cl& previous = part.mPreviousPosition;
            // The distance the bone moved, divided by the step, is the velocity that brings the
            // body to the bone by the end of the step. The rotation is set directly instead.
            part.mActor->SetLinearVelocity((position - previous) * (1.0f / cBuildingParts::STEP_SECONDS));
        }
        mPreviousPositions[index] = position;
        part.mPreviousPosition = position;
        if (part.mTrail)
            part.mTrail->SetPosition(position);
    }
    if (entity.IsAnimationPlaying())
        return;
    entity.mRemainingTime = 60.0f;
}
