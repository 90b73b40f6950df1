/*
 * Takes a base entity from its death to whatever is left of it. Destroy measures how much of the
 * screen the entity covers, picks a destruction block, makes the building parts and queues effects
 * and sound, then either finishes the removal or swaps in the fix model. Models and effects that
 * are not cached go to the zip loader, and answers for the entity itself come back through
 * OnEntityEvent. Destroy reads the fix model's name from mLodBaseName, so PrepareFixAndPartsModels
 * has to fill it first. State lives on the entity, its parts and its components, which are found
 * by the index and serial kept on the entity.
 */
#include "entities/cEntityDestruction.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "audio/cSoundTemplate.h"
#include "core/cMersenneTwister.h"
#include "core/cStringKey64.h"
#include "core/StringUtils.h"
#include "core/cZipLoadTask.h"
#include "entities/ScreenCoverage.h"
#include "entities/cBaseEntity.h"
#include "entities/cBaseEntityClass.h"
#include "entities/cChainExplosionMonitorComponent.h"
#include "entities/cDelayKillComponent.h"
#include "entities/cDelayedDieEffectComponent.h"
#include "entities/cStaticBaseEntityClass.h"
#include "mission/cMission.h"
#include "physics/cBuildingParts.h"
#include "physics/cEffectSystem.h"
#include "physics/cModelSpawnList.h"
#include "player/cBulletTPSGameCamera.h"
#include "render/cMeshManager.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VType.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int PARTS_NAME_MAX_CHARS = 511;
constexpr int FIX_NAME_MAX_CHARS = VModelTable::MAX_PATH_CHARS;
constexpr int EFFECT_NAME_MIN_CHARS = 17;          // anything shorter is the bare effect folder
// As unsigned, -3 is 0xFFFFFFFD: all bits set except bit 1.
constexpr uint32_t PARTS_VISIBLE_MASK = static_cast<uint32_t>(-3);
constexpr float BULLET_CAMERA_DELAY_SECONDS = 0.33f;
constexpr float BULLET_CAMERA_DELAY_SPREAD = 1.25f;

constexpr const char* BULLET_CAMERA_EFFECTS[] = {
    "impact_ground_rocketsmall.xml",        "impact_misc_rocketsmall.xml",    "impact_wood_rocketsmall.xml",
    "building_destroy_concrete_crack_s3.xml", "impact_concrete_rocketsmall.xml", "explosion_ground_s1.xml",
};
constexpr uint32_t BULLET_CAMERA_EFFECT_COUNT = sizeof(BULLET_CAMERA_EFFECTS) / sizeof(BULLET_CAMERA_EFFECTS[0]);

// A model that collapses specially in one campaign. Number and path must both match, so the same
// model in another campaign breaks up the ordinary way.
struct cCampaignCollapse
{
    int campaignNumber;
    const char* model;
};
constexpr cCampaignCollapse CAMPAIGN_COLLAPSES[] = {
    {4, "data\\level\\asset\\buildings\\columbia_bridge2.Model"},
    {5, "data\\level\\asset\\units\\bucketwheel_excavator_collapse.Model"},
};
constexpr const char* BUCKETWHEEL_BLOCKS[] = {"Bucketwheel_Destruction_MG", "Bucketwheel_Destruction_Rocket"};

// The path up to its first '.' plus a suffix; false when that is longer than maxChars.
// Unit classes that are not built yet are simply not registered: nothing is of them.
bool IsOfClassNamed(const VTypedObject& object, const char* className)
{
    const VType* type = VType::FindType(className);
    return type && object.IsOfType(type);
}

// Compares exactly, since callers use an all-zero vector to mean "not set", not "very small".
bool IsZero(const VisVector_cl& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

cZipLoadRequester RequesterOf(const cRefTargetEntity& entity)
{
    return cZipLoadRequester{entity.GetHandle().GetIndex(), entity.GetHandle().GetSerial()};
}

// A lookup can succeed and still hand back a null mesh, so both are tested before a model counts
// as ready.
bool IsCachedWithMesh(const char* path)
{
    VDynamicMesh* mesh = nullptr;
    return cMeshManager::Get().FindMesh(path, mesh) && mesh;
}

// Scales, turns and then moves the eight corners and takes their extremes. All eight are needed
// because after a rotation any corner may be the outermost on some axis.
void WorldBoxOfLocalBox(const VisObject3D_cl& object, const VisVector_cl& localMin, const VisVector_cl& localMax,
                        VisVector_cl& boxMin, VisVector_cl& boxMax)
{
    const VisVector_cl& scaling = object.GetScaling();
    const VisMatrix3x3_cl& rotation = object.GetRotationMatrix();
    const VisVector_cl& position = object.GetPosition();
    for (int corner = 0; corner < 8; ++corner)
    {
        // Bits 0, 1 and 2 of the corner number choose max over min for x, y and z: corner 5
        // (binary 101) is max x, min y, max z.
        const VisVector_cl local((corner & 1 ? localMax.x : localMin.x) * scaling.x,
                                 (corner & 2 ? localMax.y : localMin.y) * scaling.y,
                                 (corner & 4 ? localMax.z : localMin.z) * scaling.z);
        const VisVector_cl world = rotation * local + position;
        // The first corner starts the box; growing it from a zero box would wrongly pull in the
        // world origin.
        if (corner == 0)
        {
            boxMin = world;
            boxMax = world;
            continue;
        }
        boxMin = VisVector_cl(std::min(boxMin.x, world.x), std::min(boxMin.y, world.y), std::min(boxMin.z, world.z));
        boxMax = VisVector_cl(std::max(boxMax.x, world.x), std::max(boxMax.y, world.y), std::max(boxMax.z, world.z));
    }
}

// Rejects NaN, infinite and inverted boxes. A box of zero size passes, which is why WorldBoxOf
// tests for the all-zero box itself.
bool IsUsableBox(const VisVector_cl& min, const VisVector_cl& max)
{
    const float values[] = {min.x, min.y, min.z, max.x, max.y, max.z};
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    return min.x <= max.x && min.y <= max.y && min.z <= max.z;
}

// The mesh's box when the entity shows one, else the loaded model box, else a cube of the
// entity's radius around it.
void WorldBoxOf(const cPhysXEntity& entity, VisVector_cl& boxMin, VisVector_cl& boxMax)
{
    VisVector_cl localMin = entity.GetModelBoxMin();
    VisVector_cl localMax = entity.GetModelBoxMax();
    if (const VDynamicMesh* mesh = entity.GetMesh())
        mesh->GetBoundingBox(localMin, localMax);
    if (!IsUsableBox(localMin, localMax) || (IsZero(localMin) && IsZero(localMax)))
    {
        // The cube is still in local space, so the entity's scaling applies to it too: radius 5 at
        // scale 2 gives a cube 20 wide when unrotated.
        const float radius = entity.GetRadius();
        localMin = VisVector_cl(-radius, -radius, -radius);
        localMax = VisVector_cl(radius, radius, radius);
    }
    WorldBoxOfLocalBox(entity, localMin, localMax, boxMin, boxMax);
}

int CampaignNumber()
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    // Without a mission the number is 0, which matches no entry in CAMPAIGN_COLLAPSES.
    return mission ? mission->mCampaignNumber : 0;
}

bool SamePath(const char* a, const char* b) { return VModelTable::NormalisePath(a) == VModelTable::NormalisePath(b); }

// Asks for a model and its material description in one group, counted on the parts.
void RequestModelWithMaterials(cBuildingParts& parts, const char* model, int modelKind)
{
    cZipLoadTask& loader = cZipLoadTask::Instance();
    const int group = loader.NextGroupId();
    // The count goes up before the loader receives its address, so a load cannot be reported as
    // done before it has been counted.
    parts.mPendingLoads += 1;
    loader.AddRequest(RequesterOf(parts), model, 0, modelKind, &parts.mPendingLoads, group, nullptr);
    VString materials;
    // "a\b.Model" becomes "a\b_data\materials.xml". If the result would be too long, the model is
    // requested without its materials.
    if (ReplaceFromFirstDot(model, "_data\\materials.xml", PARTS_NAME_MAX_CHARS, materials))
    {
        parts.mPendingLoads += 1;
        loader.AddRequest(RequesterOf(parts), materials.AsChar(), 0, cEntityDestruction::KIND_MATERIALS,
                          &parts.mPendingLoads, group, nullptr);
    }
}

void RequestPartsEffect(cBuildingParts& parts, const VString& effect)
{
    // A preloaded effect needs no request and adds nothing to the pending count; the others are
    // asked for under their compiled name.
    if (effect.GetLength() < EFFECT_NAME_MIN_CHARS || cEffectSystem::Get().FindPreloadedEffect(effect.AsChar()))
        return;
    const VString compiled = cDelayedDieEffectComponent::CompiledEffectName(effect);
    parts.mPendingLoads += 1;
    cZipLoadTask::Instance().AddRequest(RequesterOf(parts), compiled.AsChar(), 0, cEntityDestruction::KIND_PARTS_EFFECT,
                                        &parts.mPendingLoads, 0, nullptr);
}

// The leftover models a building may scatter, read as the parts themselves read the list.
void RequestPersistentParts(cBuildingParts& parts, const VString& fileNames)
{
    // The list is static and shared by all calls, so it is initialised before each parse, and this
    // function must not be entered again while it is still walking the list.
    static cModelSpawnList list;
    list.Init();
    ParseModelSpawnList(fileNames.AsChar(), list);
    for (uint32_t i = 0; i < list.GetCount(); ++i)
    {
        const char* model = list.GetEntry(i).mPath;
        if (!IsCachedWithMesh(model))
            RequestModelWithMaterials(parts, model, cEntityDestruction::KIND_PERSISTENT_PART);
    }
}
}

const cDestructionSettings* cEntityDestruction::ChooseBlock(const cBaseEntityClass& configuration, int destroyMode,
                                                            int lastWeaponType)
{
    // The result points into the configuration, so it is good only as long as the configuration
    // is. Modes other than the three named go by the last weapon: machine gun takes the MG block,
    // anything else the rocket block.
    switch (destroyMode)
    {
    case cBaseEntity::DESTROY_NONE:
        return nullptr;
    case cBaseEntity::DESTROY_MACHINE_GUN:
        return &configuration.mDestructionMG;
    case cBaseEntity::DESTROY_ROCKET:
        return &configuration.mDestructionRocket;
    default:
        return lastWeaponType == WEAPON_MACHINE_GUN ? &configuration.mDestructionMG : &configuration.mDestructionRocket;
    }
}

uint32_t cEntityDestruction::ComputeBuildingPartsSeed(const VisVector_cl& position)
{
    // Position (10, 2, 1) gives 10 + 68206 + 65498 = 133714. The same position gives the same
    // seed, so a building's random draws can be repeated.
    const long double sum = static_cast<long double>(position.x) + 34103.0L * static_cast<long double>(position.y) +
                            65498.0L * static_cast<long double>(position.z);
    // NaN or infinity cannot be converted to an integer, so such a position gets seed 0.
    if (!std::isfinite(sum))
        return 0;
    // The remainder keeps the low 32 bits of any integer, however large or negative.
    constexpr long double TWO_TO_32 = 4294967296.0L;
    // fmod keeps the sign of its input, so a negative sum needs 2^32 added before the cast: -1
    // becomes 4294967295, the same bits as a wrapped 32-bit integer.
    long double low = std::fmod(std::trunc(sum), TWO_TO_32);
    if (low < 0.0L)
        low += TWO_TO_32;
    return static_cast<uint32_t>(low);
}

void cEntityDestruction::GetWorldBoundingBox(const cPhysXEntity& entity, VisVector_cl& boxMin, VisVector_cl& boxMax)
{
    WorldBoxOf(entity, boxMin, boxMax);
}

cDelayedDieEffectComponent* cEntityDestruction::GetDelayedDieEffect(const cBaseEntity& entity)
{
    return tComponentManager2<cDelayedDieEffectComponent>::Instance().Find(entity.mDelayedDieEffect.mIndex,
                                                                           entity.mDelayedDieEffect.mSerial);
}

// Makes the component on first need and stores its index and serial so that later lookups find the
// same one. Returns null, with the slot unchanged, when none could be added.
cDelayedDieEffectComponent* cEntityDestruction::GetOrCreateDelayedDieEffect(cBaseEntity& entity)
{
    if (cDelayedDieEffectComponent* existing = GetDelayedDieEffect(entity))
        return existing;
    cDelayedDieEffectComponent* created = tComponentManager2<cDelayedDieEffectComponent>::Instance().Add(&entity);
    if (created)
        entity.mDelayedDieEffect = cComponentHandleSlot{created->mIndex, created->mSerial};
    return created;
}

cBuildingParts* cEntityDestruction::GetBuildingPartsEntity(const cBaseEntity& entity)
{
    // Parts already marked as removed count as absent, so callers do not work on an entity that is
    // on its way out.
    auto* parts = dynamic_cast<cBuildingParts*>(entity.mBuildingParts.Get());
    return parts && !parts->IsRemoved() ? parts : nullptr;
}

void cEntityDestruction::QueueDieEffects(cBaseEntity& entity, const cDestructionSettings& block)
{
    cMersenneTwister& random = cMersenneTwister::Global();
    if (!block.mDieEffectSets.empty())
    {
        const auto setCount = static_cast<uint32_t>(block.mDieEffectSets.size());
        // One whole set is picked, not a mix: a draw of 7 with three sets gives set 1. The draw is
        // taken even when there is one set, so the global generator advances either way.
        const cDieEffectSet& set = block.mDieEffectSets[random.NextUInt32() % setCount];
        // An empty set is a valid pick and means no effects; no component is made for it.
        if (!set.empty())
        {
            if (cDelayedDieEffectComponent* effects = GetOrCreateDelayedDieEffect(entity))
            {
                for (const cDieEffectDesc& effect : set)
                    if (!effect.fileName.IsEmpty())
                        (void)effects->AddEffect(effect.delaySeconds, effect.offset, effect.fileName.AsChar());
            }
        }
    }
    // The bullet camera adds one more random blast on top of the chosen set, even when the block
    // has no sets at all.
    if (IsLocalBulletCameraActive())
    {
        if (cDelayedDieEffectComponent* effects = GetOrCreateDelayedDieEffect(entity))
        {
            const float delay = BULLET_CAMERA_DELAY_SECONDS + BULLET_CAMERA_DELAY_SPREAD * random.NextFloat();
            const char* name = BULLET_CAMERA_EFFECTS[random.NextBelow(BULLET_CAMERA_EFFECT_COUNT)];
            (void)effects->AddEffect(delay, VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f), name);
        }
    }
}

// Fills the new parts entity from the dying one, then requests what it still lacks. The parts keep
// plain pointers to the configuration and the block, so both must outlive them.
void cEntityDestruction::SetUpBuildingParts(cBuildingParts& parts, cBaseEntity& entity,
                                            const cBaseEntityClass& configuration, const cDestructionSettings& block,
                                            const char* partsModel)
{
    const char* model = entity.GetModelFile().AsChar();
    const int campaign = CampaignNumber();
    for (const cCampaignCollapse& collapse : CAMPAIGN_COLLAPSES)
        if (campaign == collapse.campaignNumber && SamePath(model, collapse.model))
            parts.mCollapseSpecial = true;
    const cStringKey64 blockKey(block.mGroupName.AsChar());
    for (const char* name : BUCKETWHEEL_BLOCKS)
        if (blockKey == cStringKey64(name))
            parts.mBucketwheelBlock = true;

    // Seeding comes before the parts draw any numbers, and Reload follows it so that the
    // generator's output comes from the new seed.
    parts.mRandom.Seed(ComputeBuildingPartsSeed(entity.GetPosition()));
    parts.mRandom.Reload();

    parts.mSourceClass = &configuration;
    parts.mBlock = &block;
    parts.mCollapseMode = block.mCollapseMode;
    parts.mSourceEntity = entity.GetHandle();
    parts.mDamage = entity.mLastDamage;
    parts.mPersistentPartsLimit = block.mPersistentParts_MaxCountPerEntity;
    // Capped while still unsigned, because the budget is a signed int: 4294967295 becomes 1000000
    // instead of turning negative.
    parts.mPersistentPartsBudget = static_cast<int>(std::min(block.mPersistentParts_MaxCountPerEntity, 1000000u));

    VisVector_cl collisionMin;
    VisVector_cl collisionMax;
    if (const VDynamicMesh* collision = entity.GetCollisionModel())
    {
        collision->GetBoundingBox(collisionMin, collisionMax);
        // Half the diagonal of the collision box: a box of 300 x 400 x 0 has a diagonal of 500 and
        // gives radius 250. The entity's scaling is not applied here.
        parts.mPartsRadius = 0.5f * (collisionMax - collisionMin).GetLength();
    }
    else
    {
        parts.mPartsRadius = configuration.mBoundingRadius;
    }

    // The intact mesh stands in first, so the coverage test below has a real box to measure; the
    // parts model replaces it later.
    if (partsModel)
        parts.SetMesh(entity.GetMesh());

    VisVector_cl boxMin;
    VisVector_cl boxMax;
    WorldBoxOf(parts, boxMin, boxMax);
    parts.mVisibility = ComputeScreenCoverage(boxMin, boxMax);
    // Parts that cover nothing on screen are dropped here, before any load is requested for them.
    if (parts.mVisibility <= 0.0f)
    {
        parts.Free();
        return;
    }

    if (partsModel)
    {
        VDynamicMesh* cached = nullptr;
        if (cMeshManager::Get().FindMesh(partsModel, cached) && cached)
            parts.SetMesh(cached);
        else
            RequestModelWithMaterials(parts, partsModel, KIND_PARTS_MODEL);
    }
    const VString* effects[] = {&block.mPartTrailEffectName,   &block.mStaticSmokeEffectName,
                                &block.mCrackEffectName,       &block.mPartHitGroundEffectName,
                                &block.mPartHitWaterEffectName, &block.mPartDisappearEffectName,
                                &block.mPersistentSmokeEffectName};
    for (const VString* effect : effects)
        RequestPartsEffect(parts, *effect);
    RequestPersistentParts(parts, block.mPersistentPartsFileNames);
    // Comes last, so that all loads requested above are already in mPendingLoads when the parts
    // check whether they can set up.
    parts.RunSetUpWhenLoaded();
}

void cEntityDestruction::Destroy(cBaseEntity& entity)
{
    VisVector_cl boxMin;
    VisVector_cl boxMax;
    WorldBoxOf(entity, boxMin, boxMax);
    // Zero coverage skips the parts, the queued effects and the sound. Removal or the change to
    // the fix model still goes ahead.
    const float visibility = ComputeScreenCoverage(boxMin, boxMax);

    const cBaseEntityClass* configuration = entity.GetBaseEntityClass();
    // The block stays null without a configuration or with DESTROY_NONE, and the code below treats
    // both the same way.
    const cDestructionSettings* block =
        configuration ? ChooseBlock(*configuration, entity.mDestroyMode, entity.mLastDamage.mWeaponType) : nullptr;
    // Destroying with no block also clears away parts left by an earlier destruction of this
    // entity.
    if (entity.mDestroyMode == cBaseEntity::DESTROY_NONE)
    {
        if (cBuildingParts* earlier = GetBuildingPartsEntity(entity))
            earlier->Free();
    }

    VString partsModel;
    const auto* staticClass = dynamic_cast<const cStaticBaseEntityClass*>(configuration);
    // A static class with a destroy animation uses its own model as the parts model. Others use
    // the "_parts.Model" file beside it, except cHeliAI, whose name stays empty and so counts as
    // having no parts.
    if (staticClass && !staticClass->mDestroyAnimationName.IsEmpty())
        partsModel = entity.GetModelFile();
    else if (!IsOfClassNamed(entity, "cHeliAI"))
        (void)ReplaceFromFirstDot(entity.GetModelFile().AsChar(), "_parts.Model", PARTS_NAME_MAX_CHARS, partsModel);
    const bool partsExist = !partsModel.IsEmpty() && VModelTable::Global().Exists(partsModel.AsChar());

    if (block && visibility > 0.0f)
    {
        // Without a parts file the parts entity is still made if the block allows fake parts; it
        // then gets a null parts model.
        if (partsExist || block->mFakePart_MaxCount != 0)
        {
            if (IsOfClassNamed(entity, "cTankAI"))
                entity.AddRemovalFlags(cPhysXEntity::REMOVAL_HIDE | cPhysXEntity::REMOVAL_DROP_ACTOR);
            auto* parts = dynamic_cast<cBuildingParts*>(
                Vision::Game().CreateEntity("cBuildingParts", entity.GetPosition()));
            entity.mBuildingParts.Set(parts);
            if (parts)
            {
                parts->SetScaling(entity.GetScaling());
                parts->SetTransform(entity.GetPosition(), entity.GetRotationMatrix());
                parts->SetRotationMatrix(entity.GetRotationMatrix());
                parts->SetVisibleBitmask(PARTS_VISIBLE_MASK);
                // With no damage recorded there is no hit to take a direction from, so the destroy
                // direction is used. This must precede SetUpBuildingParts, which copies
                // mLastDamage into the parts.
                if (entity.mLastDamage.mDamage <= 0.0f)
                    entity.mLastDamage.mHitDirection = entity.mDestroyDirection;
                SetUpBuildingParts(*parts, entity, *configuration, *block, partsExist ? partsModel.AsChar() : nullptr);
                parts->mPartHitDamage = std::max(entity.mHitDamage, block->mPartHitDamage);
            }
        }
        QueueDieEffects(entity, *block);
    }

    if (visibility > 0.0f && configuration && configuration->mDestroySound[0] != '\0')
    {
        cSoundTemplate sound;
        sound.SetEventName(configuration->mDestroySound);
        const VisVector_cl& hit = entity.mLastDamage.mHitPosition;
        // A hit position of exactly zero means none was recorded, so the sound plays at the entity
        // instead.
        sound.SetPosition(IsZero(hit) ? entity.GetPosition() : hit);
        sound.Play();
    }

    bool useFixModel = false;
    // With no block chosen, the rocket block's flag decides, so DESTROY_NONE can still leave a
    // wreck.
    if (block)
        useFixModel = block->mUseFixModel;
    else if (configuration)
        useFixModel = configuration->mDestructionRocket.mUseFixModel;
    if (!useFixModel)
    {
        entity.FinishRemoval();
    }
    else
    {
        const char* fixModel = entity.mLodBaseName.AsChar();
        // A cached wreck is swapped in at once, a file that does not exist ends in removal, and
        // the rest is loaded in the background and answered by KIND_FIX_MODEL in OnEntityEvent.
        if (IsCachedWithMesh(fixModel))
            LoadFixModel(entity);
        else if (!VModelTable::Global().Exists(fixModel))
            entity.FinishRemoval();
        else
            cZipLoadTask::Instance().AddRequest(RequesterOf(entity), fixModel, 0, KIND_FIX_MODEL, nullptr, 0, nullptr);
    }

    // Runs after QueueDieEffects, which may have just created the component; earlier there might
    // be nothing to tell.
    if (useFixModel || partsExist)
        if (cDelayedDieEffectComponent* effects = GetDelayedDieEffect(entity))
            effects->SetWaitForLoads();

    if (configuration && configuration->mDyingEffect[0] != '\0')
    {
        VisParticleEffect_cl* dying = cEffectSystem::Get().SpawnParticleEffect(
            configuration->mDyingEffect, entity.GetPosition(), VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f), 1.0f);
        // Unlike the queued effects, this one ignores screen coverage and the block. It is
        // attached to the entity so that it moves along with it.
        entity.mDyingEffect = dying;
        if (dying)
            (void)dying->AttachToParent(&entity);
    }
}

// Reached straight from Destroy when the mesh is cached, or from OnEntityEvent after loading. The
// look is changed first, then the physics, then the death launch, so the launch acts on the body
// the wreck ends up with.
void cEntityDestruction::LoadFixModel(cBaseEntity& entity)
{
    const char* fixModel = entity.mLodBaseName.AsChar();
    VDynamicMesh* mesh = cMeshManager::Get().LoadMesh(fixModel);
    if (entity.mLodMeshAvailable && mesh)
    {
        // An entity hidden for good stays invisible; giving it the wreck's mesh is skipped.
        if (entity.IsHiddenForGood())
            entity.SetVisibleBitmask(0);
        else
            entity.SetMesh(mesh);
        entity.ClearColorShader();
    }

    if (cPhysXRigidBody* body = entity.GetRigidBody())
    {
        const cBaseEntityClass* configuration = entity.GetBaseEntityClass();
        const int mode = configuration ? configuration->mFixModelWithPhysics : 0;
        VisVector_cl fixMin;
        VisVector_cl fixMax;
        if (mesh)
            mesh->GetBoundingBox(fixMin, fixMax);
        // A static wreck at least 100 units high keeps physics built from its render model unless
        // the mode is 1. A box from z = -20 to 90 is 110 high and qualifies.
        const bool tallStatic = mode != 1 && mesh && configuration &&
                                configuration->HasKind(ENTITY_CLASS_KIND_STATIC) && fixMax.z - fixMin.z >= 100.0f;
        if (tallStatic)
        {
            body->mGeometry = cPhysXRigidBody::GEOM_RENDER_MODEL;
            // The geometry kind is set first because LoadPhysics builds from the body's current
            // setting.
            entity.LoadPhysics();
        }
        else if (mode != 2)
        {
            entity.RemovePhysicsActor();
        }
        else
        {
            // Shapes made for the intact model do not fit the wreck: build them from the fix model.
            if (body->mGeometry == cPhysXRigidBody::GEOM_CUSTOM_MESH ||
                body->mGeometry == cPhysXRigidBody::GEOM_DESCRIPTION)
                body->mGeometry = cPhysXRigidBody::GEOM_RENDER_MODEL;
            entity.LoadPhysics();
        }
    }

    // The flag lets the launch happen once, even if the fix model is loaded again. AI units are
    // left out.
    if (!dynamic_cast<const cAiUnit*>(&entity) && !entity.mDeathLaunchDone)
    {
        entity.mDeathLaunchDone = true;
        entity.ApplyDeathLaunch(entity.mLastDamage.mWeaponType);
    }
}

void cEntityDestruction::PrepareFixAndPartsModels(cBaseEntity& entity)
{
    const char* model = entity.GetModelFile().AsChar();
    if (!model[0])
        return;
    const cEntityClass* configuration = entity.GetEntityClass();
    VString fixModel;
    // A name set in the configuration wins. Otherwise "a\house.v2.Model" gives
    // "a\house_fix.Model", because everything from the first dot is replaced.
    if (configuration && !configuration->mFixModelFileName.IsEmpty())
        fixModel = configuration->mFixModelFileName;
    else
        (void)ReplaceFromFirstDot(model, "_fix.Model", FIX_NAME_MAX_CHARS, fixModel);
    // Stored whether or not the file exists; Destroy makes that check when it needs the wreck.
    entity.mLodBaseName = fixModel;
    VString partsModel;
    (void)ReplaceFromFirstDot(model, "_parts.Model", PARTS_NAME_MAX_CHARS, partsModel);

    VModelTable& models = VModelTable::Global();
    for (const VString* name : {&fixModel, &partsModel})
        if (!name->IsEmpty() && models.Exists(name->AsChar()))
            cMeshManager::Get().PreloadModelResources(name->AsChar(), entity.GetHandle());
}

// Handles loads requested under the entity's own handle. Parts models, materials and parts effects
// are requested under the parts' handle, so their kinds fall to the default here.
void cEntityDestruction::OnEntityEvent(cBaseEntity& entity, const ZipLoadRequest& request)
{
    switch (request.kind)
    {
    case KIND_DIE_EFFECT:
        if (cDelayedDieEffectComponent* effects = GetDelayedDieEffect(entity))
            effects->OnEffectLoaded(request.value, request.stream != nullptr);
        break;
    case KIND_COOKED_SHAPES:
        // Cooked shapes that arrive while the entity is alive are ignored here.
        if (!entity.IsAlive())
            entity.LoadPhysics();
        break;
    case KIND_FIX_MODEL:
        LoadFixModel(entity);
        break;
    default:
        break;
    }
}

void cEntityDestruction::RequestDelayedKill(cBaseEntity& entity, float delaySeconds)
{
    auto& manager = tComponentManager2<cDelayKillComponent>::Instance();
    cDelayKillComponent* kill = manager.Find(entity.mDelayKill.mIndex, entity.mDelayKill.mSerial);
    // A second request reuses the running component and sets its delay anew, so it replaces the
    // first instead of adding another kill.
    if (!kill)
    {
        kill = manager.Add(&entity);
        if (!kill)
            return;
        entity.mDelayKill = cComponentHandleSlot{kill->mIndex, kill->mSerial};
    }
    kill->SetDelay(delaySeconds);
}

void cEntityDestruction::SetChainExplosion(cBaseEntity& entity, cBaseEntity* const* targets, int count, float speed,
                                           float randomSpeedRatio)
{
    auto& manager = tComponentManager2<cChainExplosionMonitorComponent>::Instance();
    // A chain already running is kept as it is, and the new speed and targets are dropped.
    if (manager.Find(entity.mChainExplosion.mIndex, entity.mChainExplosion.mSerial))
        return;
    const float r = cMersenneTwister::Global().NextFloat();
    // The draw r spreads the speed evenly around the given one: speed 1000, ratio 0.4 and r = 0.75
    // give (0.5 * 0.4 + 1) * 1000 = 1200.
    const float chainSpeed = ((2.0f * r - 1.0f) * randomSpeedRatio + 1.0f) * speed;
    // Also keeps NaN out: a delay divided by it would never run out.
    if (!(chainSpeed > 1.0f) || !std::isfinite(chainSpeed))
        return;
    cChainExplosionMonitorComponent* chain = manager.Add(&entity);
    if (!chain)
        return;
    entity.mChainExplosion = cComponentHandleSlot{chain->mIndex, chain->mSerial};
    cEntityHandle handles[cChainExplosionMonitorComponent::MAX_TARGETS];
    // A null list or negative count gives no targets, and extra ones beyond MAX_TARGETS are cut
    // off so the array is not overrun.
    const int listed = targets ? std::clamp(count, 0, cChainExplosionMonitorComponent::MAX_TARGETS) : 0;
    for (int i = 0; i < listed; ++i)
        handles[i].Set(targets[i]);
    chain->Set(chainSpeed, handles, listed);
}
