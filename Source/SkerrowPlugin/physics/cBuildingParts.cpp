/*
 * Breaks a destroyed building's model into box-shaped physics bodies or, where its class names
 * one, plays a destroy animation. SetUp waits until the pending loads are done, turns bones into
 * parts, queues body requests for some of them and adds boneless fake parts. CreatePendingActors
 * works off the queue under a budget shared by all buildings, keeps the new bodies frozen, and
 * starts the behaviour once the queue is empty. UpdateRenderPose then blends the last two poses of
 * the parts onto the bones, until Finish frees the entity or leaves it as a wreck.
 */
#include "physics/cBuildingParts.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "core/MathUtils.h"
#include "core/cZipLoadTask.h"
#include "entities/cBaseEntityClass.h"
#include "entities/cDestructionSettings.h"
#include "entities/cEntityVisibility2.h"
#include "entities/cStaticBaseEntity.h"
#include "entities/cStaticBaseEntityClass.h"
#include "mission/cMission.h"
#include "physics/cDebrisLimiter.h"
#include "physics/cDestructionPhysics.h"
#include "physics/cEffectSystem.h"
#include "render/cMeshManager.h"
#include "ui/cGuiOverlay.h"

#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VTransitionManager.h"
#include "Vision/VisError_cl.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisAnimSequenceSet_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisSkeletalAnimation.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

V_IMPLEMENT_SERIAL(cBuildingParts, cPhysXEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cBuildingParts, cPhysXEntity, "cBuildingParts", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

int cBuildingParts::sLivePartActors = 0;
// Static like the body count above, so buildings collapsing at the same time draw on one budget.
int cBuildingParts::sCreationBudget = cBuildingParts::ACTORS_PER_STEP;

namespace
{
constexpr int KIND_PARTS_MODEL = 1;
constexpr int KIND_MODEL_RESOURCES = 2;
constexpr int KIND_PARTS_EFFECT = 5;
constexpr float BOX_SHRINK = 0.7f;

// An entity without a settings block reads the defaults, so callers need no null check.
const cDestructionSettings& Block(const cBuildingParts& entity)
{
    static const cDestructionSettings defaults;
    return entity.mBlock ? *entity.mBlock : defaults;
}

vPhysXScene* Scene()
{
    vPhysXModule* module = vPhysXModule::GetInstance();
    return module ? &module->GetScene() : nullptr;
}

// A zero vector comes back unchanged instead of being divided by its length.
VisVector_cl Normalised(const VisVector_cl& v)
{
    const float length = v.GetLength();
    return length > 0.0f ? VisVector_cl(v.x / length, v.y / length, v.z / length) : v;
}

VisVector_cl Lerp(const VisVector_cl& a, const VisVector_cl& b, float t)
{
    return VisVector_cl(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

// Tells a real box from an inverted one; NaN in a coordinate also makes it false.
bool IsOrderedBox(const VisVector_cl& boxMin, const VisVector_cl& boxMax)
{
    return boxMin.x <= boxMax.x && boxMin.y <= boxMax.y && boxMin.z <= boxMax.z;
}

cPartActorRequest MakeBoxRequest(int partIndex, const VisVector_cl& centre, const VisVector_cl& halfExtents,
                                 int group, float mass, const VisVector_cl& position, const VisMatrix3x3_cl& rotation,
                                 VisBaseEntity_cl* owner)
{
    cPartActorRequest request;
    // An index and not a pointer, because SpawnFakeParts still appends to mParts while earlier
    // requests are waiting.
    request.mPartIndex = partIndex;
    vPhysXShapeDesc& shape = request.mDesc.mShapes.emplace_back();
    shape.mKind = vPhysXShapeDesc::eKind::Box;
    shape.mLocalPosition = centre;
    shape.mHalfExtents = halfExtents;
    request.mDesc.mType = vPhysXActorType::Dynamic;
    request.mDesc.mMass = mass;
    request.mDesc.mPosition = position;
    request.mDesc.mRotation = rotation;
    request.mDesc.mCollisionGroup = group;
    request.mDesc.mOwner = owner;
    return request;
}
}

// The corners come in a fixed order, z changing fastest and x slowest: index 5 is max x, min y,
// max z.
void TransformBoxCorners(const VisVector_cl& boxMin, const VisVector_cl& boxMax, const VisMatrix4x4_cl& matrix,
                         VisVector_cl (&corners)[8])
{
    int index = 0;
    for (float x : {boxMin.x, boxMax.x})
        for (float y : {boxMin.y, boxMax.y})
            for (float z : {boxMin.z, boxMax.z})
                corners[index++] = matrix.TransformPoint(VisVector_cl(x, y, z, 1.0f));
}

cBuildingParts::cBuildingParts() = default;

cBuildingParts::~cBuildingParts()
{
    // The behaviour goes first, while the parts it works on still exist.
    mBehaviour.reset();
    for (cBuildingPart& part : mParts)
        if (part.mActor)
            ReleasePart(part, true);
    mParts.clear();
    mPendingActors.clear();
}

void cBuildingParts::OnDeserializationCallback()
{
    ResetTrackedPose(GetPosition(), GetRotationMatrix());
}

void cBuildingParts::OnEntityEvent(ZipLoadRequest* request)
{
    if (!request)
        return;
    // A null stream means the request brought no file data. For models that is no failure yet, as
    // the model table is asked next.
    const bool hasData = request->stream != nullptr;
    switch (request->kind)
    {
    case KIND_PARTS_MODEL:
        // Models live in the model table, not in files of their own.
        SetMesh(hasData || VModelTable::Global().Exists(request->name.AsChar())
                    ? cMeshManager::Get().LoadMesh(request->name.AsChar())
                    : nullptr);
        break;
    case KIND_PARTS_EFFECT:
        if (hasData)
        {
            VString name = request->name;
            // The loader is given the .xml name for a .vpfx file: "fire.vpfx" loses its last 5
            // characters and becomes "fire.xml".
            if (name.GetLength() >= 5 && name.EndsWith(".vpfx", false))
                name = VString(name.AsChar(), name.GetLength() - 5) + ".xml";
            (void)cEffectSystem::Get().LoadParticleEffect(name.AsChar());
        }
        break;
    case KIND_MODEL_RESOURCES:
        if (hasData || VModelTable::Global().Exists(request->name.AsChar()))
            (void)cMeshManager::Get().LoadMesh(request->name.AsChar());
        break;
    default:
        break;
    }
    // Checked after every request, even one of an unknown kind, since any of them may be the last
    // that set-up was waiting for.
    RunSetUpWhenLoaded();
}

void cBuildingParts::RunSetUpWhenLoaded()
{
    if (mSetUp || mPendingLoads > 0)
        return;
    SetUp();
}

bool cBuildingParts::GetBoneWorldTransform(int bone, VisMatrix4x4_cl& world) const
{
    const VisAnimConfig_cl* config = GetAnimConfig();
    if (!config || !config->GetFinalResult() || bone < 0)
        return false;
    VisMatrix4x4_cl objectSpace;
    if (!config->GetFinalResult()->GetCurrentObjectSpaceResult()->GetBoneTransformationMatrix(bone, objectSpace))
        return false;
    // The bone matrix is relative to the entity, so it is applied first and the entity's world
    // matrix after it. On the failing paths above, world is left untouched.
    world = GetWorldMatrix() * objectSpace;
    return true;
}

// Fake parts have no bone (mBone is -1), so they and unreadable bones get the entity's own
// rotation.
VisMatrix3x3_cl cBuildingParts::GetBoneOrientation(const cBuildingPart& part) const
{
    VisMatrix4x4_cl world;
    if (part.mBone >= 0 && GetBoneWorldTransform(part.mBone, world))
        return world.GetRotation();
    return GetRotationMatrix();
}

void cBuildingParts::SetPartOrientation(cBuildingPart& part, const VisMatrix3x3_cl& orientation)
{
    if (part.mActor)
        part.mActor->SetRotation(orientation, false);
    // The old rotation is kept as the previous pose, so rendering turns the part smoothly from
    // there to the new one.
    part.mPreviousRotation = part.mCurrentRotation;
    part.mCurrentRotation.SetMatrix(orientation);
}

VisVector_cl cBuildingParts::GetEntityBoxMiddle() const
{
    VisVector_cl boxMin;
    VisVector_cl boxMax;
    if (const VDynamicMesh* mesh = GetMesh())
    {
        mesh->GetBoundingBox(boxMin, boxMax);
        // In model space: the entity's position is not included, and a caller that needs a world
        // position has to add it.
        return (boxMin + boxMax) * 0.5f;
    }
    return VisVector_cl(0.0f, 0.0f, 0.0f);
}

float cBuildingParts::GetEntityBoxHeight() const
{
    VisVector_cl boxMin;
    VisVector_cl boxMax;
    if (const VDynamicMesh* mesh = GetMesh())
    {
        mesh->GetBoundingBox(boxMin, boxMax);
        return boxMax.z - boxMin.z;
    }
    return 0.0f;
}

bool cBuildingParts::ShowModel(const char* fileName)
{
    VDynamicMesh* mesh =
        fileName && fileName[0] && VModelTable::Global().Exists(fileName) ? cMeshManager::Get().LoadMesh(fileName) : nullptr;
    if (mesh)
        SetMesh(mesh);
    // Judges the mesh that is set now. When the file is missing the old mesh stays, so true means
    // a skeleton is present, not that this file was loaded.
    return GetMesh() && GetMesh()->GetSkeleton();
}

// Returns false when no model with a skeleton can be shown for the animation. True means animated
// mode was chosen, even if the animation itself turns out to be missing. The caller must have
// checked that a mesh is set.
bool cBuildingParts::StartDestroyAnimation(const cStaticBaseEntityClass& configuration, cPhysXEntity& source)
{
    // The model's name without a leading separator; a share name ("\\...") stays whole.
    std::string remembered = GetMesh()->GetFilename();
    if (!(remembered.size() >= 2 && remembered[0] == '\\' && remembered[1] == '\\') && !remembered.empty() &&
        (remembered[0] == '\\' || remembered[0] == '/'))
        remembered.erase(0, 1);
    // Cuts at the first dot, not the last: "house.v2.model" gives "house". The parts model and the
    // animation set are both named from this stem.
    const std::string stem = remembered.substr(0, remembered.find('.'));
    if (!GetMesh()->GetSkeleton())
    {
        if (ShowModel(configuration.mFixModelFileName.AsChar()))
        {
            mFixModelShown = true;
            // The replacement model stands in the same place, so the source is hidden to keep the
            // two from being drawn together.
            source.SetVisibleBitmask(0);
        }
        else
        {
            // Without an animated model the original is shown again, and if that has no skeleton,
            // the "_parts.Model" variant. The collapse mode is not changed, so the building breaks
            // apart as usual.
            if (!ShowModel(remembered.c_str()))
                (void)ShowModel((stem + "_parts.Model").c_str());
            return false;
        }
    }
    // Set before the sequence is looked up: a missing animation then leaves the building standing
    // rather than collapsing.
    mCollapseMode = cDestructionSettings::ANIMATED;
    // The model's own animation set holds the destroy animation.
    const std::string setFile = stem + ".anim";
    const VisAnimSequenceSet_cl* set = VTransitionManager::LoadAnimSequenceSet(setFile.c_str());
    const VisAnimSequence_cl* sequence = set ? set->FindSequence(configuration.mDestroyAnimationName.AsChar()) : nullptr;
    if (!sequence || !(sequence->mSeconds > 0.0f))
    {
        VisError_cl::Get().Warning("Destroy animation '%s' is not in '%s'; the building stands still",
                                   VPrintableText(configuration.mDestroyAnimationName.AsChar()).c_str(),
                                   VPrintableText(setFile.c_str()).c_str());
        return true;
    }
    mDestroyAnimationLooped = configuration.mDestroyAnimationLooped;
    mDestroyAnimation = new VisSkeletalAnimControl_cl(sequence->mSeconds, mDestroyAnimationLooped, 1.0f);
    if (VisSkeleton_cl* skeleton = GetMesh()->GetSkeleton())
    {
        VSmartPtr<VisAnimConfig_cl> config(new VisAnimConfig_cl(skeleton));
        config->SetHasFinalResult(true);
        SetAnimConfig(config.GetPtr());
    }
    return true;
}

bool cBuildingParts::IsAnimationPlaying() const
{
    // A looped animation has no end and counts as playing as long as its control exists.
    return mDestroyAnimation && (mDestroyAnimationLooped || !mDestroyAnimation->IsFinished());
}

void cBuildingParts::SetUp()
{
    if (mSetUp)
        return;
    mSetUp = true;
    const cDestructionSettings& block = Block(*this);
    auto* source = dynamic_cast<cPhysXEntity*>(mSourceEntity.Get());

    // A building with a destroy animation plays it on its own model instead of breaking apart.
    if (auto* staticSource = dynamic_cast<cStaticBaseEntity*>(source); staticSource && GetMesh())
        if (const auto* configuration = dynamic_cast<const cStaticBaseEntityClass*>(staticSource->GetEntityClass());
            configuration && !configuration->mDestroyAnimationName.IsEmpty())
            (void)StartDestroyAnimation(*configuration, *staticSource);
    // Has to follow StartDestroyAnimation, which decides mFixModelShown. A replacement model gets
    // a million seconds, so in practice its time does not run out.
    mRemainingTime = mFixModelShown ? 1000000.0f : block.mRemainingTime;
    mCrackStrength = block.mCollapseCrackStrength;
    mHitPartLifeTime = block.mHitPartLifeTime;
    mBoxSizeOverride = block.mBoxSizeOverride;
    SetCastShadows(!GetEntityClass() || GetEntityClass()->mCastShadows);
    SetThinkFunctionStatus(true);
    VisSkeleton_cl* skeleton = GetMesh() ? GetMesh()->GetSkeleton() : nullptr;
    // Animated mode may already have made a configuration above; a second one would replace it.
    if (skeleton && (mCollapseMode != cDestructionSettings::ANIMATED || !GetAnimConfig()))
    {
        VSmartPtr<VisAnimConfig_cl> config(new VisAnimConfig_cl(skeleton));
        config->SetHasFinalResult(true);
        SetAnimConfig(config.GetPtr());
    }

    const int boneCount = skeleton ? skeleton->GetBoneCount() : 0;
    mFinalCollapseStep = block.mFinalCollapseTimeStep;
    if (mCollapseMode != cDestructionSettings::TREE_FALL)
    {
        // One more than the bone count, so a model without bones does not divide by zero. 12
        // seconds and 5 bones give a puff interval of 2 seconds, taken before the time is extended
        // below.
        mSmokeInterval = mRemainingTime / static_cast<float>(boneCount + 1);
        // Both collapse modes need time for the bones to go one after another: 5 bones at a 0.5
        // second step add 4.5 seconds.
        if (!mFixModelShown &&
            (mCollapseMode == cDestructionSettings::COLLAPSE || mCollapseMode == cDestructionSettings::COLLAPSE_FROM_TOP))
            mRemainingTime += static_cast<float>(boneCount) * mFinalCollapseStep + 2.0f;
    }
    RemovePhysicsActor();

    std::vector<int> bones;
    for (int bone = 0; bone < boneCount && static_cast<int>(bones.size()) < MAX_BONE_PARTS; ++bone)
    {
        // Direct children of bone 0 become parts. The root and deeper bones do not, which also
        // keeps the part count below the bone count.
        if (skeleton->GetBoneParent(bone) != 0)
            continue;
        bones.push_back(bone);
        cBuildingPart& part = mParts.emplace_back();
        part.mBone = bone;
    }
    const auto listed = static_cast<uint32_t>(bones.size());
    // Shuffles by random swaps, so that different bones get the limited number of bodies on
    // different collapses.
    for (uint32_t i = 0; i < listed; ++i)
    {
        const uint32_t a = mRandom.NextBelow(listed);
        const uint32_t b = mRandom.NextBelow(listed);
        std::swap(bones[a], bones[b]);
    }

    // A maximum below the minimum counts as the minimum (the draw would wrap around).
    uint32_t wanted = block.mMinPartCount;
    // The maximum itself is not reached: 3 and 6 give 3, 4 or 5 parts.
    if (block.mMaxPartCount > block.mMinPartCount)
        wanted += mRandom.NextBelow(block.mMaxPartCount - block.mMinPartCount);
    // The fraction is cut off: 5 parts at a factor of 0.5 become 2.
    const int partCount = static_cast<int>(static_cast<float>(wanted) * mPartCountFactor);

    float hitPoints = 20.0f;
    if (const auto* configuration = dynamic_cast<const cBaseEntityClass*>(mSourceClass))
    {
        const cMission* mission = MyGameManager::GlobalManager().GetMission();
        // The building's hit points for the difficulty are split over all bones, including those
        // that are not parts: 300 points and 10 bones give 30 each. The 20 above applies when the
        // source has no such class.
        hitPoints =
            configuration->GetHPForDifficulty(mission ? mission->mDifficulty : 2) / static_cast<float>(boneCount);
    }
    const int group = block.mEnableObjectCollisions ? GROUP_PART_OBJECTS : GROUP_PART;
    for (uint32_t k = 0; k < listed; ++k)
    {
        const int bone = bones[k];
        cBuildingPart& part = mParts[k];
        // The entry was made for the bone in model order; from here place k belongs to the
        // shuffled bone, so it starts afresh.
        part = cBuildingPart();
        part.mBone = bone;
        VisMatrix4x4_cl world;
        VisMatrix4x4_cl objectSpace;
        (void)GetBoneWorldTransform(bone, world);
        (void)GetAnimConfig()->GetFinalResult()->GetCurrentObjectSpaceResult()->GetBoneTransformationMatrix(
            bone, objectSpace);
        // Two limits apply: the number of live bodies over all buildings, and this building's own
        // share. A bone that misses either gets no body.
        if (sLivePartActors < MAX_LIVE_PART_ACTORS && static_cast<int>(k) < partCount)
        {
            VisVector_cl boxMin;
            VisVector_cl boxMax;
            (void)skeleton->GetBoneBox(bone, boxMin, boxMax);
            const VisVector_cl centre = (boxMin + boxMax) * 0.5f;
            // A bone box 10 wide gives 5 * 0.7 = 3.5. One 2 wide gives 0.7, which is raised to the
            // minimum of 1. An override above 0 replaces the result outright, even with less than
            // 1.
            float half[3] = {(boxMax.x - boxMin.x) * 0.5f * BOX_SHRINK, (boxMax.y - boxMin.y) * 0.5f * BOX_SHRINK,
                             (boxMax.z - boxMin.z) * 0.5f * BOX_SHRINK};
            const float overrides[3] = {mBoxSizeOverride.x, mBoxSizeOverride.y, mBoxSizeOverride.z};
            for (int axis = 0; axis < 3; ++axis)
            {
                if (half[axis] <= 1.0f)
                    half[axis] = 1.0f;
                if (overrides[axis] > 0.0f)
                    half[axis] = overrides[axis];
            }
            part.mHalfExtents = VisVector_cl(half[0], half[1], half[2], 1.0f);
            // Varies the mass around mPartsMass: a draw of 0 gives 80 percent of it, a draw of 0.5
            // exactly the set value.
            const float mass = (0.8f + 0.4f * mRandom.NextFloat()) * block.mPartsMass;
            mPendingActors.push_back(MakeBoxRequest(static_cast<int>(k), centre, part.mHalfExtents, group, mass,
                                                    world.GetTranslation(), world.GetRotation(), this));
            // Counted when queued, not when created, so buildings set up before the bodies exist
            // cannot overrun the limit together.
            ++sLivePartActors;
            part.mHitPoints = hitPoints;
            part.mSize = std::max({half[0], half[1], half[2]});
            // Bone parts keep their pose relative to the entity, while the body request above is
            // in world space. Previous equals current, so the first blend does not sweep in from
            // the origin.
            part.mCurrentPosition = objectSpace.GetTranslation();
            part.mPreviousPosition = part.mCurrentPosition;
            part.mCurrentRotation.SetMatrix(objectSpace.GetRotation());
            part.mPreviousRotation = part.mCurrentRotation;
            continue;
        }
        // In animated mode the animation still moves this bone, so it is neither released nor
        // given a disappear effect.
        if (mCollapseMode == cDestructionSettings::ANIMATED)
            continue;
        ReleasePart(part, true);
        if (!part.mDisappear && !block.mPartDisappearEffectName.IsEmpty())
            part.mDisappear = SpawnPartEffect(block.mPartDisappearEffectName, world.GetTranslation(),
                                              VisVector_cl(0.0f, 0.0f, 0.0f));
    }

    // Created now but started later: Begin waits in CreatePendingActors until the queued bodies
    // have been handled.
    mBehaviour = cDestructionPhysics::Create(mCollapseMode, *this);
    SpawnFakeParts(source);
    mSoundTime = block.mSoundTime;
    if (mSoundTime > 0.0f && !block.mSoundEvent.IsEmpty())
        mSound.Start(block.mSoundEvent.AsChar());
}

void cBuildingParts::SpawnFakeParts(const cPhysXEntity* source)
{
    const cDestructionSettings& block = Block(*this);
    uint32_t count = block.mFakePart_MinCount;
    if (block.mFakePart_MinCount < block.mFakePart_MaxCount)
        count += mRandom.NextBelow(block.mFakePart_MaxCount - block.mFakePart_MinCount);
    if (count == 0)
        return;
    count = static_cast<uint32_t>(static_cast<float>(count) * mPartCountFactor);
    // As tuned: the minimum counts twice.
    const float scale = block.mFakePart_MinScale +
                        (block.mFakePart_MinScale + mRandom.NextFloat() * (block.mFakePart_MaxScale - block.mFakePart_MinScale));

    VisVector_cl centre = GetPosition();
    // Used when there is no mesh with a valid box: the source's scaling serves as half size, or 50
    // a side without a source.
    VisVector_cl half = source ? source->GetScaling() : VisVector_cl(50.0f, 50.0f, 50.0f);
    const VDynamicMesh* mesh = GetMesh() ? GetMesh() : (source ? source->GetMesh() : nullptr);
    if (mesh)
    {
        VisVector_cl boxMin;
        VisVector_cl boxMax;
        mesh->GetBoundingBox(boxMin, boxMax);
        // An inverted box would give negative half sizes, so the fallback above is kept.
        if (IsOrderedBox(boxMin, boxMax))
        {
            centre = GetPosition() + (boxMin + boxMax) * 0.5f;
            half = (boxMax - boxMin) * 0.5f;
        }
    }
    const VisVector_cl& scaling = GetScaling();
    // The longest scaled side sets all three, making a cube. Scale limits 0.5 and 1 with a draw of
    // 0.4 give 0.5 + 0.7 = 1.2; half sizes 10, 4 and 6 at scaling 1 then give 12.
    const float cube = std::max({scaling.x * scale * half.x, scaling.y * scale * half.y, scaling.z * scale * half.z});
    const VisVector_cl halfExtents(cube, cube, cube, 1.0f);
    for (uint32_t i = 0; i < count && sLivePartActors < MAX_LIVE_PART_ACTORS; ++i)
    {
        // Drawn in separate statements because C++ does not fix the order in which call arguments
        // are evaluated. A draw of 0.5 puts the part in the middle of that axis.
        const float u1 = mRandom.NextFloat();
        const float u2 = mRandom.NextFloat();
        const float u3 = mRandom.NextFloat();
        const VisVector_cl position(centre.x + (-half.x + 2.0f * half.x * u3), centre.y + (-half.y + 2.0f * half.y * u2),
                                    centre.z + (-half.z + 2.0f * half.z * u1), 1.0f);
        // The size of mParts is the index the new part will get, so the request has to be queued
        // before the part is appended.
        mPendingActors.push_back(MakeBoxRequest(static_cast<int>(mParts.size()), VisVector_cl(0.0f, 0.0f, 0.0f),
                                                halfExtents, GROUP_PART, block.mPartsMass, position,
                                                VisMatrix3x3_cl(), this));
        ++sLivePartActors;
        cBuildingPart& part = mParts.emplace_back();
        part.mBone = -1;
        part.mHalfExtents = halfExtents;
        // Deliberately far larger than the cube, as FindHitPart accepts hits up to twice mSize:
        // ten cube half sides at scale 1.
        part.mSize = 5.0f * cube;
        // World space, unlike the bone parts; UpdateRenderPose treats the two kinds differently
        // for this reason.
        part.mPreviousPosition = position;
        part.mCurrentPosition = position;
    }
}

void cBuildingParts::CreatePendingActors()
{
    vPhysXScene* scene = Scene();
    // The in-game overlay's first flag lets a building make more bodies a step.
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    const int attempts = overlay && overlay->mFirstFlag ? ACTORS_PER_BUILDING_OVERLAY : ACTORS_PER_BUILDING;
    bool served = false;
    for (int attempt = 0; attempt < attempts && !mPendingActors.empty(); ++attempt)
    {
        // Every attempt costs budget, even one that finds none left. The request then stays in the
        // queue for a later step.
        --sCreationBudget;
        if (sCreationBudget < 0)
            continue;
        // Taken from the back, which is cheap for the queue and means the fake parts, queued last,
        // get their bodies first.
        const cPartActorRequest request = std::move(mPendingActors.back());
        mPendingActors.pop_back();
        served = true;
        if (request.mPartIndex < 0 || request.mPartIndex >= static_cast<int>(mParts.size()))
            continue;
        cBuildingPart& part = mParts[static_cast<size_t>(request.mPartIndex)];
        // A missing scene is handled like a failed creation, so the queue still empties.
        vPhysXActor* actor = scene ? scene->CreateActor(request.mDesc) : nullptr;
        if (!actor)
        {
            // Counted when requested; nothing will release it.
            --sLivePartActors;
            part.mLifetime = 0.0001f;
            continue;
        }
        part.mActor = actor;
        // Bodies made in earlier steps must not fall while others are still waiting; the loop
        // below releases them together.
        actor->RaiseBodyFlag(V_PHYSX_BF_FROZEN);
        actor->SetCollisionBitmask(0xFFFFFFFFu);
    }
    // Passes in the step that took the last request, so the start-up below does not run again in
    // later steps with an empty queue.
    if (!served || !mPendingActors.empty())
        return;

    // Begin comes before the first SetUpPart, so the behaviour can prepare what the parts share.
    if (mBehaviour)
        mBehaviour->Begin(*this);
    for (cBuildingPart& part : mParts)
    {
        if (part.mActor)
            part.mActor->ClearBodyFlag(V_PHYSX_BF_FROZEN);
        if (mBehaviour)
            mBehaviour->SetUpPart(part, *this);
        SpawnCrackEffect(part);
        if (part.mActor)
            part.mActor->ClearActorFlag(V_PHYSX_AF_DISABLE_RESPONSE);
    }
    // One part smokes, the one nearest the fatal hit. The search returns parts with a body only,
    // so mActor can be used without a check.
    cBuildingPart* nearest = FindNearestPart(mDamage.mHitPosition, true, false);
    const cDestructionSettings& block = Block(*this);
    if (nearest && !nearest->mStaticSmoke && !block.mStaticSmokeEffectName.IsEmpty())
        nearest->mStaticSmoke = SpawnPartEffect(block.mStaticSmokeEffectName, nearest->mActor->GetPosition(),
                                                VisVector_cl(0.0f, 0.0f, 0.0f));
}

void cBuildingParts::SetBoneTranslation(int bone, const VisVector_cl& translation, const VisQuaternion_cl* rotation)
{
    VisAnimConfig_cl* config = GetAnimConfig();
    if (!config || !config->GetFinalResult() || bone < 0)
        return;
    VisSkeletalAnimResult_cl* result = config->GetFinalResult()->GetCurrentObjectSpaceResult();
    VisMatrix4x4_cl transform;
    // The current matrix is read first and changed in place, so a null rotation leaves the bone
    // turned as it is.
    if (!result->GetBoneTransformationMatrix(bone, transform))
        return;
    if (rotation)
        transform.SetRotation(rotation->GetMatrix());
    transform.SetTranslation(translation);
    (void)result->SetBoneTransformationMatrix(bone, transform);
}

void cBuildingParts::VisibleFrameTick()
{
    UpdateRenderPose(MyGameManager::GlobalManager().GetInterpolationFactor());
}

void cBuildingParts::UpdateRenderPose(float interpolation)
{
    // While bodies are still queued the bones keep their resting pose. In animated mode the
    // animation owns them, and writing here would override it.
    if (!mSetUp || !mPendingActors.empty() || mRemainingTime <= 0.0f || mCollapseMode == cDestructionSettings::ANIMATED)
        return;
    const float t = std::clamp(interpolation, 0.0f, 1.0f);
    for (cBuildingPart& part : mParts)
    {
        if (!part.mActor)
            continue;
        VisVector_cl effectPosition;
        if (part.mBone >= 0)
        {
            // A bone cannot be taken out of the skeleton, so an expired part is hidden by moving
            // its bone away.
            if (part.mLifetime <= 0.0f)
            {
                SetBoneTranslation(part.mBone, VisVector_cl(GetPosition().x, HIDDEN_COORDINATE, GetPosition().z),
                                   nullptr);
                continue;
            }
            const VisQuaternion_cl rotation = QuaternionSlerp(part.mPreviousRotation, part.mCurrentRotation, t);
            SetBoneTranslation(part.mBone, Lerp(part.mPreviousPosition, part.mCurrentPosition, t), &rotation);
            // The blended pose of a bone part is relative to the entity, but effects need a world
            // position, so the body is asked.
            effectPosition = part.mActor->GetPosition();
        }
        else
        {
            effectPosition = Lerp(part.mPreviousPosition, part.mCurrentPosition, t);
        }
        for (VSmartPtr<VisParticleEffect_cl>* effect : {&part.mTrail, &part.mReserved, &part.mStaticSmoke})
            if (*effect)
                (*effect)->SetPosition(effectPosition);
    }
}

void cBuildingParts::Finish()
{
    bool moving = false;
    for (const cBuildingPart& part : mParts)
        if (part.mActor && !part.mSettled)
            moving = true;
    // Parts still in motion cannot be left as a wreck, and without an animation configuration
    // there is no pose to keep. In both cases the bodies go, and the entity too unless mKeepEntity
    // is set.
    if ((mCollapseMode != cDestructionSettings::ANIMATED && moving) || !GetAnimConfig())
    {
        if (!mKeepEntity)
            Free();
        for (cBuildingPart& part : mParts)
            if (part.mActor)
                ReleasePart(part, true);
        mParts.clear();
    }
    else
    {
        cComponentHandleSlot& visibility = cPhysXEntity::mVisibility;
        tComponentManager2<cEntityVisibility2>::Instance().Remove(visibility.mIndex, visibility.mSerial, false);
        // Cleared so that the old index and serial are not used for a record that is no longer
        // ours.
        visibility = cComponentHandleSlot{};
        // Zero also stops UpdateRenderPose, which freezes the wreck in its last pose.
        mRemainingTime = 0.0f;
        if (!mNoWreckRegistration)
            cDebrisLimiter::Get().AddRemovablePart(this);
    }
    // Fake parts do not belong to the wreck's model, so their bodies go even when it stays. After
    // the first branch mParts is empty and nothing happens here.
    for (cBuildingPart& part : mParts)
        if (part.mBone < 0 && part.mActor)
            ReleasePart(part, true);
}

cBuildingPart* cBuildingParts::FindNearestPart(const VisVector_cl& point, bool needAlive, bool needUnreleased)
{
    cBuildingPart* nearest = nullptr;
    float best = 0.0f;
    for (cBuildingPart& part : mParts)
    {
        if (!part.mActor || (needAlive && part.mHitPoints <= 0.0f) || (needUnreleased && part.mReleased))
            continue;
        // Squared distances are enough, as they are merely compared with each other.
        const float distance = (part.mActor->GetPosition() - point).GetLengthSquared();
        if (!nearest || distance < best)
        {
            nearest = &part;
            best = distance;
        }
    }
    return nearest;
}

cBuildingPart* cBuildingParts::FindHitPart(const VisVector_cl& point, float scale)
{
    cBuildingPart* nearest = nullptr;
    float best = 0.0f;
    for (cBuildingPart& part : mParts)
    {
        if (!part.mActor || part.mHitPoints <= 0.0f || part.mHit)
            continue;
        // A true length this time, because it is measured against the part's size below.
        const float distance = (part.mActor->GetCenterOfMassPosition() - point).GetLength();
        if (!nearest || distance < best)
        {
            nearest = &part;
            best = distance;
        }
    }
    // A part of size 3 at scale 1 is hit up to 6 units from its centre of mass. Just the nearest
    // candidate is tested, so a larger part farther off does not take the hit.
    if (nearest && best <= 2.0f * nearest->mSize * scale)
        return nearest;
    return nullptr;
}

VisVector_cl cBuildingParts::ComputePartForce(const VisVector_cl& direction, const VisVector_cl& point)
{
    const cDestructionSettings& block = Block(*this);
    const VisVector_cl dn = Normalised(direction);
    const VisVector_cl v = point - mDamage.mHitPosition;
    // The squared distance is limited so the push neither explodes at the hit point nor fades out:
    // 50 / q runs from 500 down to 0.5. At distance 2, q is 4 and the bullet strength is
    // multiplied by 12.5.
    const float q = std::clamp(v.GetLengthSquared(), 0.1f, 100.0f);
    const VisVector_cl vn = Normalised(v);
    const float explosion = block.mExplosionForceStrength + mRandom.NextFloat() * block.mExplosionForceStrengthRandom;
    const float bullet = block.mBulletForceStrength + mRandom.NextFloat() * block.mBulletForceStrengthRandom;
    const float up = block.mUpForceStrength + mRandom.NextFloat() * block.mUpForceStrengthRandom;
    const float forward = block.mForwardForceStrength + mRandom.NextFloat() * block.mForwardForceStrengthRandom;
    const float random = block.mRandomForceStrength + mRandom.NextFloat() * block.mRandomForceStrengthRandom;
    const float w1 = 2.0f * mRandom.NextFloat() - 1.0f;
    const float w2 = 2.0f * mRandom.NextFloat() - 1.0f;
    const float w3 = 2.0f * mRandom.NextFloat() - 1.0f;
    VisVector_cl f;
    if (const auto* source = dynamic_cast<const cPhysXEntity*>(mSourceEntity.Get()))
        f = (source->GetTrackedPosition() - source->GetPreviousTrackedPosition()) * (0.01f / STEP_SECONDS);
    else
        f = Normalised(GetRotationMatrix().GetColumn(0));
    return dn * explosion + vn * (bullet * 50.0f / q) + f * forward + VisVector_cl(0.0f, 0.0f, up) +
           VisVector_cl(w3 * random, w2 * random, w1 * random);
}
