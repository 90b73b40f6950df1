/*
 * Runs the parts of a collapsing building from their first simulated step until they are gone.
 * Think is the step: it counts lifetimes down, settles parts that lie on the terrain, places
 * smoke, applies drag, copies body poses into the parts and handles water. Contact messages arrive
 * separately through MessageFunction, which marks the touched part as hit and shortens its life;
 * that mark is what lets SettleParts take it up later. A settled part leaves persistent debris and
 * smoke with cDebrisLimiter, and ReleasePart gives up its body and effects. Random choices here
 * come from the entity's own generator, so the order of draws matters.
 */
#include "physics/cBuildingParts.h"

#include "MyGameManager.h"
#include "entities/cDestructionSettings.h"
#include "entities/cEntityDestruction.h"
#include "mission/cMission.h"
#include "physics/cDebrisLimiter.h"
#include "physics/cDestructionPhysics.h"
#include "physics/cEffectSystem.h"
#include "physics/cModelSpawnList.h"
#include "render/cMeshManager.h"

#include "Physics/vPhysXContactReport.h"
#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VisSkeletalAnimation.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VType.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisVisibilityBoundingBox.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Both limits are squared speeds: drag starts at a speed of 0.1 and stops growing at 300.
constexpr float DRAG_MIN_SPEED_SQUARED = 0.01f;
constexpr float DRAG_MAX_SPEED_SQUARED = 90000.0f;
// Seconds by which a corner's height is projected along its vertical velocity, so the settling
// force reacts to where the corner is heading.
constexpr float SETTLE_VELOCITY_LOOKAHEAD = 0.35f;
constexpr float SETTLE_MAX_FORCE = 1000.0f;
// A box resting on the terrain may have up to this many of its eight corners slightly above it; a
// fifth one keeps the part unsettled.
constexpr int SETTLE_CORNERS_ABOVE = 4;
constexpr int MAX_TRAIL_CANDIDATES = 128;
// All bits but the lowest two.
constexpr uint32_t DEBRIS_VISIBLE_MASK = ~3u;

// Lets callers read settings without a null check: an entity without a block shares one
// default-constructed set, which must stay unmodified.
const cDestructionSettings& Block(const cBuildingParts& entity)
{
    static const cDestructionSettings defaults;
    return entity.mBlock ? *entity.mBlock : defaults;
}

float TerrainHeight(const VisVector_cl& position) { return MyGameManager::GlobalManager().GetTerrainHeight(position); }

// A zero vector comes back unchanged, which avoids dividing by zero.
VisVector_cl Normalised(const VisVector_cl& v)
{
    const float length = v.GetLength();
    return length > 0.0f ? VisVector_cl(v.x / length, v.y / length, v.z / length) : v;
}

// The type is looked up by name at run time; a name that is not registered simply matches nothing.
bool IsOfClassNamed(const VTypedObject& object, const char* className)
{
    const VType* type = VType::FindType(className);
    return type && object.IsOfType(type);
}

// The box corners of settling parts; one list, emptied before each use.
std::vector<VisVector_cl>& CornerList()
{
    static std::vector<VisVector_cl> corners;
    return corners;
}

// Leftover lists: one filled per settled part.
cModelSpawnList& PickedList()
{
    static cModelSpawnList list;
    return list;
}
}

void cBuildingParts::ThinkFunction() { Think(); }

// Clearing the pointer makes a second call harmless and marks the slot as free, since the spawn
// methods test it before they place a new effect.
void cBuildingParts::FinishPartEffect(VSmartPtr<VisParticleEffect_cl>& effect)
{
    if (!effect)
        return;
    effect->SetHandleWhenVisible(false);
    effect->SetFinished();
    effect = nullptr;
}

// An empty name means the effect is not configured. The result is then null, which callers store
// as it is.
VisParticleEffect_cl* cBuildingParts::SpawnPartEffect(const VString& name, const VisVector_cl& position,
                                                      const VisVector_cl& orientation)
{
    if (name.IsEmpty())
        return nullptr;
    return cEffectSystem::Get().SpawnParticleEffect(name.AsChar(), position, orientation, 1.0f);
}

// Asks the mission once and keeps the answer, even if there was no mission. The fallback of
// -1000000 lies so deep that parts count as above water.
float cBuildingParts::GetMissionWaterHeight()
{
    if (!mWaterHeightCached)
    {
        const cMission* mission = MyGameManager::GlobalManager().GetMission();
        mWaterHeight = mission ? mission->GetWaterHeight() : -1000000.0f;
        mWaterHeightCached = true;
    }
    return mWaterHeight;
}

// The order of the passes matters: expired parts go first, the rest may settle, then poses are
// tracked, and the collision timers come last. A timer that ends here is therefore seen by
// SettleParts in the next step.
void cBuildingParts::Think()
{
    if (!mSetUp)
        return;
    // Headless nothing draws the destroy animation: its holder steps it, whatever the parts do.
    if (mDestroyAnimation)
        mDestroyAnimation->Advance(STEP_SECONDS);
    // While bodies are still to be created the step ends here, so neither the lifetimes nor the
    // total time run down before the parts can move.
    if (!mPendingActors.empty())
    {
        CreatePendingActors();
        return;
    }
    if (mParts.empty())
        return;
    if (mSoundTime > 0.0f)
    {
        mSoundTime -= STEP_SECONDS;
        if (mSoundTime <= 0.0f)
            mSound.Stop();
    }
    // An upper bound for the whole collapse. It also ends entities whose settled parts have a
    // practically endless lifetime of their own.
    mRemainingTime -= STEP_SECONDS;
    if (mRemainingTime <= 0.0f)
    {
        Finish();
        return;
    }
    if (mBehaviour)
        mBehaviour->Update(*this);

    // In animated mode an expired part loses its body and effects but is not moved to the hidden
    // coordinate.
    const bool animated = mCollapseMode == cDestructionSettings::ANIMATED;
    bool anyLeft = false;
    for (cBuildingPart& part : mParts)
    {
        // An expired part stays in the list and passes through ReleasePart again each step. That
        // is harmless, because its actor and effects are already null by then.
        part.mLifetime -= STEP_SECONDS;
        if (part.mLifetime <= 0.0f)
            ReleasePart(part, !animated);
        else
            anyLeft = true;
    }
    if (!anyLeft)
    {
        Finish();
        return;
    }
    SettleParts();

    const cDestructionSettings& block = Block(*this);
    // Subtracting the interval instead of zeroing the timer carries the surplus over: with an
    // interval of 0.5, a timer at 0.52 restarts at 0.02.
    mSmokeTimer += STEP_SECONDS;
    if (mSmokeTimer > mSmokeInterval)
    {
        mSmokeTimer -= mSmokeInterval;
        // Each interval gives smoke to at most one part, the one nearest to the point of the
        // damage that has none yet, so smoke spreads outwards from the hit. Squared distances are
        // enough for the comparison.
        cBuildingPart* smoking = nullptr;
        float best = 0.0f;
        for (cBuildingPart& part : mParts)
        {
            if (!part.mActor || part.mHitPoints <= 0.0f || part.mReleased || part.mStaticSmoke)
                continue;
            const float distance = (part.mActor->GetPosition() - mDamage.mHitPosition).GetLengthSquared();
            if (!smoking || distance < best)
            {
                smoking = &part;
                best = distance;
            }
        }
        if (smoking && !block.mStaticSmokeEffectName.IsEmpty())
            smoking->mStaticSmoke = SpawnPartEffect(block.mStaticSmokeEffectName, smoking->mActor->GetPosition(),
                                                    VisVector_cl(0.0f, 0.0f, 0.0f));
    }

    // A rotation's transpose is its inverse, so these two bring a body's world pose into the
    // entity's space.
    const VisMatrix4x4_cl world = GetWorldMatrix();
    const VisMatrix3x3_cl inverseRotation = GetRotationMatrix().GetTransposed();
    for (cBuildingPart& part : mParts)
    {
        if (!part.mActor)
            continue;
        if (block.mFrictionStrength > 0.0f && part.mHitPoints > 0.0f && !part.mHit)
        {
            const VisVector_cl velocity = part.mActor->GetLinearVelocity();
            float speedSquared = velocity.GetLengthSquared();
            if (speedSquared < DRAG_MIN_SPEED_SQUARED)
                continue;
            // Drag grows with the square of the speed and points against the motion. At speed 100
            // and a strength of 2 it is 10000 * 2 * 0.01 = 200; above speed 300 the capped square
            // holds it constant.
            speedSquared = std::min(speedSquared, DRAG_MAX_SPEED_SQUARED);
            const VisVector_cl drag = Normalised(velocity) * (-speedSquared * block.mFrictionStrength * 0.01f);
            // A broken velocity must not reach the body as a force, since a NaN would spread into
            // its pose.
            if (std::isfinite(drag.x) && std::isfinite(drag.y) && std::isfinite(drag.z))
                part.mActor->AddForce(drag);
        }
        part.mPreviousPosition = part.mCurrentPosition;
        // Parts with a bone are kept in entity space, as the bone translation expects; loose
        // parts, with a bone below 0, keep a plain world position.
        if (part.mBone >= 0)
        {
            part.mPreviousRotation = part.mCurrentRotation;
            const VisVector_cl local = inverseRotation * (part.mActor->GetPosition() - world.GetTranslation());
            part.mCurrentPosition = VisVector_cl(local.x, local.y, local.z, 1.0f);
            part.mCurrentRotation.SetMatrix(inverseRotation * part.mActor->GetRotation());
        }
        else
        {
            part.mCurrentPosition = part.mActor->GetPosition();
        }
        ProcessWater(part);
    }

    for (cBuildingPart& part : mParts)
    {
        // Exactly 0 means that no switch-off is pending. The expiry below stores 0 rather than the
        // negative remainder, so the flags are changed once per countdown.
        if (!part.mActor || part.mCollisionOffTimer == 0.0f)
            continue;
        part.mCollisionOffTimer -= STEP_SECONDS;
        if (part.mCollisionOffTimer > 0.0f)
            continue;
        // With gravity on and collision off, nothing holds the body any more except the corner
        // forces that SettleParts applies from now on.
        part.mActor->ClearBodyFlag(V_PHYSX_BF_DISABLE_GRAVITY);
        part.mActor->RaiseActorFlag(V_PHYSX_AF_DISABLE_COLLISION | V_PHYSX_AF_DISABLE_RESPONSE);
        part.mCollisionOffTimer = 0.0f;
    }
}

// Acts in two stages: from the surface down the part's trail and smoke end and a splash is placed,
// and only well below it is the body given up. Needs a live actor. Parts that are already hit are
// left to SettleParts.
void cBuildingParts::ProcessWater(cBuildingPart& part)
{
    const VisVector_cl centre = part.mActor->GetCenterOfMassPosition();
    const float water = GetMissionWaterHeight();
    if (centre.z > water || part.mLifetime <= 0.0f || part.mHit)
        return;
    FinishPartEffect(part.mTrail);
    FinishPartEffect(part.mStaticSmoke);
    SpawnPartHitWaterEffect(part, centre);
    // Larger parts sink further before they go: a part of size 20 is released once its centre is
    // more than 100 + 5 * 20 = 200 below the surface.
    if (centre.z >= water - (100.0f + 5.0f * part.mSize))
        return;
    // The animated mode gives up only the body and leaves the lifetime running. Marking the part
    // as hit with no hit points left takes it out of the smoke and drag choices.
    if (mCollapseMode == cDestructionSettings::ANIMATED)
    {
        if (vPhysXModule* module = vPhysXModule::GetInstance())
            module->GetScene().ReleaseActor(part.mActor);
        part.mActor = nullptr;
        part.mHit = true;
        part.mHitPoints = 0.0f;
        --sLivePartActors;
        return;
    }
    // This leaves the part where it is but sets its lifetime to 0, so the lifetime pass of the
    // next step hides it, unless the entity is to be kept.
    ReleasePart(part, false);
    part.mHitPoints = 0.0f;
}

void cBuildingParts::SpawnPartHitWaterEffect(cBuildingPart& part, const VisVector_cl& centre)
{
    const cDestructionSettings& block = Block(*this);
    if (part.mWaterEffectDone || part.mReserved || block.mPartHitWaterEffectName.IsEmpty())
        return;
    // Set before the spawn, so a part splashes at most once, even if no effect comes back. The
    // effect sits at the water level straight above or at the part's centre.
    part.mWaterEffectDone = true;
    const VisVector_cl surface(centre.x, centre.y, GetMissionWaterHeight());
    part.mReserved = SpawnPartEffect(block.mPartHitWaterEffectName, surface, VisVector_cl(0.0f, 0.0f, 0.0f));
}

// Needs mLastContactPoint to be current, which OnPartContact sees to. An effect already placed by
// OnEntityContact for the same part blocks this one.
void cBuildingParts::SpawnPartHitGroundEffect(cBuildingPart& part)
{
    const cDestructionSettings& block = Block(*this);
    if (part.mGroundEffectDone || part.mHitGround || !part.mActor || block.mPartHitGroundEffectName.IsEmpty())
        return;
    part.mGroundEffectDone = true;
    // Halfway between the contact and the centre of mass, then dropped onto the terrain, so the
    // dust appears under the part rather than at its edge.
    VisVector_cl position = (part.mLastContactPoint + part.mActor->GetCenterOfMassPosition()) * 0.5f;
    position.z = TerrainHeight(position);
    part.mHitGround = SpawnPartEffect(block.mPartHitGroundEffectName, position, VisVector_cl(0.0f, 90.0f, 0.0f));
}

// Ends a part's simulation and can be called repeatedly. The live actor count drops only when
// there was an actor, so it stays matched to the bodies. Callers that want the part to remain must
// set its lifetime again afterwards, because this zeroes it.
void cBuildingParts::ReleasePart(cBuildingPart& part, bool hide)
{
    part.mLifetime = 0.0f;
    if (hide && !mKeepEntity)
    {
        part.mPreviousPosition = part.mCurrentPosition;
        part.mCurrentPosition = VisVector_cl(HIDDEN_COORDINATE, HIDDEN_COORDINATE, HIDDEN_COORDINATE, 1.0f);
        // Previous and current position end up equal, so the jump to the hidden coordinate leaves
        // no movement between the two.
        part.mPreviousPosition = part.mCurrentPosition;
        if (part.mBone >= 0)
            SetBoneTranslation(part.mBone, part.mCurrentPosition, nullptr);
    }
    if (part.mActor)
    {
        part.mActor->RaiseBodyFlag(V_PHYSX_BF_KINEMATIC | V_PHYSX_BF_FROZEN | V_PHYSX_BF_DISABLE_GRAVITY);
        part.mActor->RaiseActorFlag(V_PHYSX_AF_DISABLE_COLLISION | V_PHYSX_AF_DISABLE_RESPONSE);
        if (vPhysXModule* module = vPhysXModule::GetInstance())
            module->GetScene().ReleaseActor(part.mActor);
        --sLivePartActors;
        part.mActor = nullptr;
    }
    FinishPartEffect(part.mTrail);
    FinishPartEffect(part.mStaticSmoke);
    FinishPartEffect(part.mCrack);
    FinishPartEffect(part.mHitGround);
    FinishPartEffect(part.mDisappear);
}

// Takes up parts that were hit and whose collision has been switched off, and pulls their box
// corners towards the terrain until they lie on it. A part has to settle before its lifetime,
// reset to 2 seconds by a contact, runs out; otherwise Think releases it. Falling trees do not
// take part.
void cBuildingParts::SettleParts()
{
    if (mCollapseMode == cDestructionSettings::TREE_FALL)
        return;
    const cDestructionSettings& block = Block(*this);
    const VisAnimConfig_cl* config = GetAnimConfig();
    const VisSkeleton_cl* skeleton = config ? config->GetSkeleton() : nullptr;
    // The entity is seen wherever its falling parts are, not only within its model's box.
    VisVector_cl seenMin;
    VisVector_cl seenMax;
    cEntityDestruction::GetWorldBoundingBox(*this, seenMin, seenMax);
    for (cBuildingPart& part : mParts)
    {
        if (!part.mActor || !part.mHit || part.mSettled || part.mCollisionOffTimer > 0.0f)
            continue;
        // A loose part has no bone box to test. If the terrain is above its centre it is buried
        // and vanishes at once; otherwise it counts as settled without further checks.
        if (part.mBone < 0)
        {
            const VisVector_cl centre = part.mActor->GetCenterOfMassPosition();
            if (TerrainHeight(centre) > centre.z)
            {
                ReleasePart(part, true);
                continue;
            }
        }
        else
        {
            VisMatrix4x4_cl world;
            VisVector_cl boxMin;
            VisVector_cl boxMax;
            if (!skeleton || !GetBoneWorldTransform(part.mBone, world) ||
                !skeleton->GetBoneBox(part.mBone, boxMin, boxMax))
                continue;
            // The bone still shows the last tracked pose; the body is where it is now.
            world = VisMatrix4x4_cl(part.mActor->GetRotation(), part.mActor->GetPosition());
            VisVector_cl corners[8];
            TransformBoxCorners(boxMin, boxMax, world, corners);
            std::vector<VisVector_cl>& list = CornerList();
            list.assign(std::begin(corners), std::end(corners));
            for (const VisVector_cl& corner : list)
            {
                seenMin = VisVector_cl(std::min(seenMin.x, corner.x), std::min(seenMin.y, corner.y),
                                       std::min(seenMin.z, corner.z));
                seenMax = VisVector_cl(std::max(seenMax.x, corner.x), std::max(seenMax.y, corner.y),
                                       std::max(seenMax.z, corner.z));
            }
            const VisVector_cl size = boxMax - boxMin;
            // The tolerance grows with the part: the setting is a share of the longest side of its
            // unscaled bone box.
            const float tolerance = block.mPersistentParts_RelativeGroundLevel * std::max({size.x, size.y, size.z});
            bool settled = true;
            int above = 0;
            for (const VisVector_cl& corner : list)
            {
                // Each corner has its own terrain height, so on a slope the forces also turn the
                // part until it lies along the ground.
                const float height = TerrainHeight(corner);
                const float ahead = corner.z + SETTLE_VELOCITY_LOOKAHEAD * part.mActor->GetPointVelocity(corner).z;
                float force = 0.0f;
                // Inside the tolerance band no force acts. With ground at 0 and a tolerance of 10,
                // a projected height of 30 gives (30 - 10) * -20 = -400, and one of -30 gives (30
                // - 10) * 5 = 100: the pull down is four times as strong as the push up.
                if (ahead > height + tolerance)
                    force = (ahead - height - tolerance) * -20.0f;
                else if (ahead < height - tolerance)
                    force = (height - ahead - tolerance) * 5.0f;
                // The downward pull reaches this limit 50 units beyond the tolerance, the upward
                // push at 200.
                force = std::clamp(force, -SETTLE_MAX_FORCE, SETTLE_MAX_FORCE);
                if (std::isfinite(force))
                    part.mActor->AddForceAtPosition(VisVector_cl(0.0f, 0.0f, force), corner);
                // This test uses the real corner height, not the projected one. One corner above
                // the band is enough to fail; corners within the band but above the ground are
                // only counted.
                if (corner.z > height + tolerance)
                    settled = false;
                else if (corner.z > height && ++above > SETTLE_CORNERS_ABOVE)
                    settled = false;
            }
            if (!settled)
                continue;
        }
        // The leftovers must come first: they need the actor, which ReleasePart drops, and they
        // are refused once mSettled is set.
        SpawnPersistentParts(part);
        part.mSettled = true;
        ReleasePart(part, false);
        // ReleasePart has just zeroed the lifetime, which would hide the part in the next step.
        // This large value keeps it lying there until the entity's total time ends.
        part.mLifetime = 1000000.0f;
    }
    (void)VisVisibilityBoundingBox::SetCurrentForEntity(*this, seenMin, seenMax);
}

// Scatters models picked from the configured list around a settled part. The budget belongs to the
// entity and is shared by its parts, and the entities come from cDebrisLimiter, which may take
// back its oldest one to serve the request.
void cBuildingParts::SpawnPersistentParts(cBuildingPart& part)
{
    const cDestructionSettings& block = Block(*this);
    if (!part.mActor || mPersistentPartsBudget <= 0)
        return;
    if (block.mPersistentParts_MinCount > block.mPersistentParts_MaxCount || block.mPersistentParts_MaxCount == 0 ||
        part.mSettled)
        return;
    // The list is shared between all entities, so it has to be cleared before it is filled.
    cModelSpawnList& list = PickedList();
    list.Clear();
    PickModelSpawnList(block.mPersistentPartsFileNames.AsChar(), list, block.mPersistentParts_MinCount,
                       block.mPersistentParts_MaxCount, mRandom);
    const VisVector_cl centre = part.mActor->GetCenterOfMassPosition();
    cDebrisLimiter& limiter = cDebrisLimiter::Get();
    for (uint32_t i = 0; i < list.GetCount(); ++i)
    {
        const cModelSpawnEntry& entry = list.GetEntry(i);
        if (!entry.mPath[0])
            continue;
        // The draws are held in named variables because the evaluation order of call arguments is
        // not fixed in C++, and a different order would change the layout.
        const float u1 = mRandom.NextFloat();
        const float u2 = mRandom.NextFloat();
        const float u3 = mRandom.NextFloat();
        // Maps a draw from 0..1 to the part's extent on either side of its centre: 0.75 with a
        // half extent of 50 gives an offset of 25. The height drawn here is replaced by the
        // terrain height.
        VisVector_cl position(centre.x + part.mHalfExtents.x * (2.0f * u3 - 1.0f),
                              centre.y + part.mHalfExtents.y * (2.0f * u2 - 1.0f),
                              centre.z + part.mHalfExtents.z * (2.0f * u1 - 1.0f));
        position.z = TerrainHeight(position);
        // Smoke is tried before the distance test, so a spot too close to existing debris can
        // still smoke. It has its own spacing rule.
        SpawnPersistentSmoke(position);
        position.z += 1.0f;
        if (!limiter.IsFarFromDebris(position))
            continue;
        // As tuned: a budget of N leaves at most N - 1 models.
        if (--mPersistentPartsBudget <= 0)
            return;
        VDynamicMesh* mesh = nullptr;
        // A model that is not loaded yet is requested and left out this time. Its share of the
        // budget is already spent.
        if (!cMeshManager::Get().FindMesh(entry.mPath, mesh) || !mesh)
        {
            cMeshManager::Get().PreloadModelResources(entry.mPath, GetHandle());
            continue;
        }
        VisBaseEntity_cl* debris = limiter.AcquireDebrisEntity();
        if (!debris)
            continue;
        debris->SetPosition(position);
        debris->SetModelFileName(entry.mPath);
        VisMatrix3x3_cl rotation;
        const float x = mRandom.NextFloatRange(entry.mRotationMin.x, entry.mRotationMax.x);
        const float y = mRandom.NextFloatRange(entry.mRotationMin.y, entry.mRotationMax.y);
        const float z = mRandom.NextFloatRange(entry.mRotationMin.z, entry.mRotationMax.z);
        rotation.SetEuler(x, y, z);
        debris->SetRotationMatrix(rotation);
        // One draw serves all three axes, so the model keeps its proportions.
        const float scale = mRandom.NextFloatRange(entry.mScaleMin, entry.mScaleMax) * block.mPersistentParts_Scale;
        debris->SetScaling(VisVector_cl(scale, scale, scale));
        debris->SetVisibleBitmask(DEBRIS_VISIBLE_MASK);
        if (const cMission* mission = MyGameManager::GlobalManager().GetMission())
            mission->ApplyFarClip(debris);
        debris->SetCastShadows(false);
    }
}

// Draws random numbers only if the effect is configured and the spot is free; both tests therefore
// influence every later draw of this entity.
void cBuildingParts::SpawnPersistentSmoke(const VisVector_cl& position)
{
    const cDestructionSettings& block = Block(*this);
    cDebrisLimiter& limiter = cDebrisLimiter::Get();
    if (block.mPersistentSmokeEffectName.IsEmpty() || !limiter.IsFarFromDebrisEffects(position))
        return;
    const VisVector_cl ground(position.x, position.y, TerrainHeight(position));
    const float u1 = mRandom.NextFloat();
    const float u2 = mRandom.NextFloat();
    const float u3 = mRandom.NextFloat();
    // Any heading, with a tilt of at most 10 degrees on the other two axes: a draw of 0.75 gives
    // 20 * 0.75 - 10 = 5.
    VisParticleEffect_cl* smoke = SpawnPartEffect(block.mPersistentSmokeEffectName, ground,
                                                  VisVector_cl(360.0f * u1, 20.0f * u2 - 10.0f, 20.0f * u3 - 10.0f));
    // The limiter keeps the effect from here on and may finish an older one to make room; a null
    // effect is ignored.
    limiter.AddEffect(smoke);
}

// Gives a random share of the bone parts a trail, and every loose part one. Only the first 128
// bone parts with a body are candidates.
void cBuildingParts::AssignTrails()
{
    const cDestructionSettings& block = Block(*this);
    int candidates[MAX_TRAIL_CANDIDATES];
    int count = 0;
    for (size_t i = 0; i < mParts.size() && count < MAX_TRAIL_CANDIDATES; ++i)
        if (mParts[i].mBone >= 0 && mParts[i].mActor)
            candidates[count++] = static_cast<int>(i);
    // The part's own generator: every peer gives the same parts a trail.
    for (int i = 0; i + 1 < count; ++i)
        std::swap(candidates[i], candidates[i + static_cast<int>(mRandom.NextBelow(static_cast<uint32_t>(count - i)))]);
    const float chance = mRandom.NextFloatRange(block.mPartTrailMinChance, block.mPartTrailMaxChance);
    // The chance is a percentage and the result is rounded down: 30 candidates at 25 give 7
    // trails. The clamp keeps settings above 100 or below 0 within the array.
    const int trails = std::clamp(static_cast<int>(static_cast<float>(count) * chance * 0.01f), 0, count);
    for (int i = 0; i < trails; ++i)
        SpawnTrailEffect(mParts[static_cast<size_t>(candidates[i])]);
    for (cBuildingPart& part : mParts)
        if (part.mBone < 0 && !part.mTrail)
            SpawnTrailEffect(part);
}

void cBuildingParts::SpawnTrailEffect(cBuildingPart& part)
{
    const cDestructionSettings& block = Block(*this);
    if (part.mTrail || block.mPartTrailEffectName.IsEmpty())
        return;
    // A part without a body starts its trail at its last tracked position.
    const VisVector_cl position = part.mActor ? part.mActor->GetPosition() : part.mCurrentPosition;
    part.mTrail = SpawnPartEffect(block.mPartTrailEffectName, position, VisVector_cl(0.0f, 0.0f, 0.0f));
}

void cBuildingParts::SpawnCrackEffect(cBuildingPart& part)
{
    const cDestructionSettings& block = Block(*this);
    if (part.mCrack || !part.mActor || block.mCrackEffectName.IsEmpty())
        return;
    part.mCrack = SpawnPartEffect(block.mCrackEffectName, part.mActor->GetPosition(), VisVector_cl(0.0f, 0.0f, 0.0f));
}

// For contact messages paramA carries a pointer to the report. Messages of other kinds go on to
// the base class.
void cBuildingParts::MessageFunction(int id, intptr_t paramA, intptr_t paramB)
{
    if (id != VIS_MSG_PHYSX_CONTACT)
    {
        cPhysXEntity::MessageFunction(id, paramA, paramB);
        return;
    }
    if (paramA == 0)
        return;
    const auto& contact = *reinterpret_cast<const vPhysXContactReport*>(paramA);
    const vPhysXActor* first = contact.mPartners[0].mActor;
    const vPhysXActor* second = contact.mPartners[1].mActor;
    const bool firstOurs = first && first->GetOwner() == this;
    const bool secondOurs = second && second->GetOwner() == this;
    if (!firstOurs && !secondOurs)
        return;
    // If both partners belong to this entity, the other owner is this entity too, and only
    // OnPartContact runs. The entity contact comes first, so its ground effect at the contact
    // point wins over the one at the terrain.
    const vPhysXActor* other = firstOurs ? second : first;
    if (other && other->GetOwner() && other->GetOwner() != this)
        OnEntityContact(other->GetOwner(), contact);
    OnPartContact(contact);
}

// Handles touching a foreign entity. Other buildings, bullets and entities with an empty
// visibility mask do not count, nor do contacts before all bodies exist.
void cBuildingParts::OnEntityContact(VisBaseEntity_cl* other, const vPhysXContactReport& contact)
{
    const cDestructionSettings& block = Block(*this);
    if (mCollapseMode == cDestructionSettings::TOWER_COLLAPSE || mCollapseMode == cDestructionSettings::TREE_FALL ||
        !block.mEnableObjectCollisions || !mPendingActors.empty())
        return;
    if (!other || other == this || dynamic_cast<cBuildingParts*>(other) || IsOfClassNamed(*other, "cBullet") ||
        other->GetVisibleBitmask() == 0)
        return;
    cBuildingPart* part = FindHitPart(contact.mPoint, 1.0f);
    if (!part)
        return;
    part->mHit = true;
    part->mLifetime = 2.0f;
    // The minimum means a contact can only shorten the countdown: with a setting of 0.5, a timer
    // at 5 drops to 0.5, while one at 0.3 goes on undisturbed.
    part->mCollisionOffTimer = std::min(part->mCollisionOffTimer, block.mActorRemoveTimeAfterCollision);
    if (!block.mPartHitGroundEffectName.IsEmpty() && !part->mHitGround)
        part->mHitGround = SpawnPartEffect(block.mPartHitGroundEffectName, contact.mPoint, VisVector_cl(0.0f, 90.0f, 0.0f));
}

// Runs for each contact of a part, whatever it touched. A new contact renews the lifetime.
void cBuildingParts::OnPartContact(const vPhysXContactReport& contact)
{
    if (!mPendingActors.empty())
        return;
    const cDestructionSettings& block = Block(*this);
    cBuildingPart* part = FindHitPart(contact.mPoint, 1.0f);
    if (!part)
        return;
    part->mHit = true;
    if (mCollapseMode == cDestructionSettings::TREE_FALL)
    {
        // Trees stay for longer and are strongly damped so that they come to rest. Their collision
        // timer is not shortened, as SettleParts skips this mode.
        part->mLifetime = 10.0f;
        part->mActor->SetLinearDamping(1.9f);
        part->mActor->SetAngularDamping(1.9f);
    }
    else
    {
        part->mLifetime = 2.0f;
        part->mCollisionOffTimer = std::min(part->mCollisionOffTimer, block.mActorRemoveTimeAfterCollision);
    }
    // Must be stored before the call below, which places its effect between this point and the
    // centre of mass.
    part->mLastContactPoint = contact.mPoint;
    SpawnPartHitGroundEffect(*part);
}
