/*
 * Replaces an entity's animated pose with five jointed physics boxes. Create matches bones to the
 * parts, sizes a box around the bones each part carries, and launches the root body. Each Update
 * places the owner from the root body, derives the world pose of the bones and stores it relative
 * to the owner, keeping the previous step as well. ApplyToSkeleton blends those two steps into the
 * animation result. After its lifetime the ragdoll is either removed or frozen, and
 * ResetToStartPose can put it back at its start.
 */
#include "physics/cRagdoll.h"

#include "core/DebugLog.h"
#include "core/MathUtils.h"
#include "entities/cPhysXEntity.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXJoint.h"
#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
// The keyword is searched for inside bone names, and the parent is an index into the same table. A
// parent must stand before its children, because Create joins each body to one it has already
// built.
struct cPartRow
{
    const char* mKeyword;
    int mParent;
    float mTwistLow;
    float mTwistHigh;
    float mSwing1;
    float mSwing2;
};

// Angles in degrees; a swing of 0 is locked.
constexpr cPartRow PART_TABLE[cRagdoll::PART_COUNT] = {
    {"root", -1, 0.0f, 0.0f, 0.0f, 0.0f},
    {"arm01_r", 0, -107.0f, 85.0f, 0.0f, 30.0f},
    {"arm01_l", 0, -107.0f, 85.0f, 0.0f, 30.0f},
    {"leg01_r", 0, -65.0f, 30.0f, 0.0f, 20.0f},
    {"leg01_l", 0, -65.0f, 30.0f, 0.0f, 20.0f},
};

constexpr float RADIANS_PER_DEGREE = 2.0f * 3.14159265358979f / 360.0f;
// A bone without a box still gives its body some thickness.
constexpr float MIN_HALF_SIZE = 1.0f;
// Size is carried by the entity's scaling: a half size of 15 gives a scaling of 1.5, and 20 times
// 1.5 is the full edge of 30.
constexpr float BODY_SCALE_PER_HALF_SIZE = 0.1f;
constexpr float BODY_BOX_EDGE = 20.0f;   // times one tenth of a half size: the full size

VisVector_cl Point(float x, float y, float z) { return VisVector_cl(x, y, z, 1.0f); }
VisVector_cl Plus(const VisVector_cl& a, const VisVector_cl& b) { return Point(a.x + b.x, a.y + b.y, a.z + b.z); }
VisVector_cl Minus(const VisVector_cl& a, const VisVector_cl& b) { return Point(a.x - b.x, a.y - b.y, a.z - b.z); }
VisVector_cl Scaled(const VisVector_cl& v, const VisVector_cl& s) { return Point(v.x * s.x, v.y * s.y, v.z * s.z); }
// Per axis; an axis of no scale keeps the value rather than giving infinity.
VisVector_cl Unscaled(const VisVector_cl& v, const VisVector_cl& s)
{
    return Point(s.x != 0.0f ? v.x / s.x : v.x, s.y != 0.0f ? v.y / s.y : v.y, s.z != 0.0f ? v.z / s.z : v.z);
}
VisVector_cl Turn(const VisMatrix3x3_cl& r, const VisVector_cl& v)
{
    VisVector_cl out = r * v;
    out.w = 1.0f;
    return out;
}
// The transpose undoes Turn because the matrix is a pure rotation; with scale in the matrix it
// would not be the inverse.
VisVector_cl TurnBack(const VisMatrix3x3_cl& r, const VisVector_cl& v)
{
    VisVector_cl out = r.TransformTransposed(v);
    out.w = 1.0f;
    return out;
}
VisQuaternion_cl ToQuaternion(const VisMatrix3x3_cl& r)
{
    VisQuaternion_cl q;
    q.SetMatrix(r);
    return q;
}
bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

vPhysXScene* CurrentScene()
{
    vPhysXModule* module = vPhysXModule::GetInstance();
    return module ? &module->GetScene() : nullptr;
}
}

cRagdollManager& cRagdollManager::Instance()
{
    static cRagdollManager manager;
    return manager;
}

cComponentManagerBase* Ragdoll_GetManager() { return &cRagdollManager::Instance(); }

void cRagdollManager::Reset()
{
    // Clearing the flag lets the next refusal be logged again.
    mRefusalReported = false;
    tComponentManager::Reset();
}

void cRagdollManager::ReportRefusal()
{
    if (!mRefusalReported)
        DebugLog("Ragdoll: %u ragdolls fall already; further bodies are hidden instead", MAX_ACTIVE);
    mRefusalReported = true;
}

void cRagdollManager::ApplyAllToSkeletons(float interpolation)
{
    // Goes by storage position, where removed records leave holes marked by a negative index.
    for (uint32_t pos = 0; pos < mRecords.GetCount(); ++pos)
        if (mRecords.At(pos).mIndex >= 0)
            mRecords.At(pos).ApplyToSkeleton(interpolation);
}

cPhysXEntity* cRagdoll::Body(int part) const
{
    // Also covers a ragdoll that is not built or is already released, when the part list is empty.
    if (part < 0 || static_cast<size_t>(part) >= mParts.size())
        return nullptr;
    return static_cast<cPhysXEntity*>(mParts[static_cast<size_t>(part)].mBody.Get());
}

bool cRagdoll::Create(const VisVector_cl& launchVelocity, const VisVector_cl& launchSpin)
{
    cPhysXEntity* owner = mOwner;
    vPhysXScene* scene = CurrentScene();
    if (!owner || !scene)
        return false;
    // On a winch one part hangs from a ball joint without limits. The value -1 matches no part, so
    // otherwise all joints are limited ones.
    const int ballJointPart = owner->IsWinched() ? BALL_JOINT_PART_ON_WINCH : -1;

    // The skeleton first: a body without all five parts is left as it was.
    VisAnimConfig_cl* config = owner->GetAnimConfig();
    // Holds a newly made config until the bone search succeeds; on an early return it is let go
    // without having reached the owner.
    VSmartPtr<VisAnimConfig_cl> made;
    if (!config)
    {
        VDynamicMesh* mesh = owner->GetMesh();
        if (!mesh || !mesh->GetSkeleton())
            return false;
        made = new VisAnimConfig_cl(mesh->GetSkeleton());
        config = made.GetPtr();
    }
    const VisSkeleton_cl* skeleton = config->GetSkeleton();
    const int boneCount = skeleton ? skeleton->GetBoneCount() : 0;
    int partBones[PART_COUNT];
    for (int part = 0; part < PART_COUNT; ++part)
    {
        partBones[part] = -1;
        for (int bone = 0; bone < boneCount && partBones[part] < 0; ++bone)
        {
            if (!std::strstr(skeleton->GetBoneName(bone), PART_TABLE[part].mKeyword))
                continue;
            // Takes the first matching bone that no earlier part has claimed, so a name containing
            // two keywords goes to the part listed first.
            if (std::find(partBones, partBones + part, bone) == partBones + part)
                partBones[part] = bone;
        }
        if (partBones[part] < 0)
            return false;
    }
    // The owner has only been read up to here; from this point on it is changed.
    if (made)
        owner->SetAnimConfig(made.GetPtr());

    owner->mCopyPhysicsToRender.Remove();
    if (owner->GetActor())
    {
        // The part bodies are created in the same space as the owner's own actor, which would push
        // against them if it still collided.
        owner->RaiseActorFlag(V_PHYSX_AF_DISABLE_COLLISION);
        owner->ClearBodyFlag(V_PHYSX_BF_KINEMATIC);
    }

    mOwnerStartPosition = owner->GetPosition();
    mOwnerStartPosition.w = 1.0f;
    mOwnerStartRotation = owner->GetRotationMatrix();
    mOwnerScaling = owner->GetScaling();
    mOwnerScaling.w = 1.0f;
    // Remembered so that Release can tell whether the joints belong to the scene that is current
    // then.
    mScene = scene;
    // Sized before any body exists, so that Body and Release also work on a half-built ragdoll.
    mParts.assign(PART_COUNT, cRagdollPart());
    mBones.assign(static_cast<size_t>(boneCount), cRagdollBone());

    // The ragdoll starts from the pose being played; without an animation result the bind pose is
    // used.
    const VisSkeletalAnimResult_cl* present =
        config->GetFinalResult() ? config->GetFinalResult()->GetCurrentObjectSpaceResult() : nullptr;
    for (int index = 0; index < boneCount; ++index)
    {
        cRagdollBone& bone = mBones[static_cast<size_t>(index)];
        bone.mParent = skeleton->GetBoneParent(index);
        VisMatrix4x4_cl bind;
        if (!skeleton->GetBindPose(index, bind))
            bind.SetIdentity();
        // The model keeps bind poses in its own space; the ragdoll wants them per parent.
        VisMatrix4x4_cl parentBind;
        // The parent's inverse times the bone's pose gives the step from parent to bone. Without
        // rotation, a parent at height 10 and a bone at 25 give 15, which an owner scale of 2
        // turns into 30. A bone without a usable parent pose keeps its pose in model space.
        if (bone.mParent >= 0 && skeleton->GetBindPose(bone.mParent, parentBind) && parentBind.Invert())
            bind = parentBind * bind;
        bone.mBindPosition = Scaled(bind.GetTranslation(), mOwnerScaling);
        bone.mBindRotation = bind.GetRotation();
        VisMatrix4x4_cl pose;
        if (!present || !present->GetBoneTransformationMatrix(index, pose))
            (void)skeleton->GetBindPose(index, pose);
        bone.mWorldPosition = Plus(mOwnerStartPosition, Turn(mOwnerStartRotation, Scaled(pose.GetTranslation(), mOwnerScaling)));
        bone.mWorldRotation = mOwnerStartRotation * pose.GetRotation();
        // Finger bones are left out of the part boxes, but they still follow their parents when
        // the poses are worked out.
        bone.mExcluded = std::strstr(skeleton->GetBoneName(index), "finger") != nullptr;
    }
    // All part bones must be marked before the boxes are measured, because the walk below stops at
    // bones of other parts.
    for (int part = 0; part < PART_COUNT; ++part)
        mBones[static_cast<size_t>(partBones[part])].mPartIndex = part;

    bool built = true;
    for (int part = 0; part < PART_COUNT && built; ++part)
    {
        const cPartRow& row = PART_TABLE[part];
        const int b = partBones[part];
        const cRagdollBone& partBone = mBones[static_cast<size_t>(b)];
        const VisVector_cl& bonePosition = partBone.mWorldPosition;
        const VisMatrix3x3_cl& boneRotation = partBone.mWorldRotation;

        // The part's box: around every bone it carries, in the frame of its own bone.
        VisVector_cl low = Point(FLT_MAX, FLT_MAX, FLT_MAX);
        VisVector_cl high = Point(-FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (int index = 0; index < boneCount; ++index)
        {
            const cRagdollBone& bone = mBones[static_cast<size_t>(index)];
            if (bone.mExcluded)
                continue;
            // Climbs from the bone towards the root to see whether this part carries it. A bone
            // below arm01_r meets that arm's bone first, so it counts for the arm and not for the
            // root part.
            int walk = index;
            while (walk >= 0 && walk != b)
            {
                const cRagdollBone& step = mBones[static_cast<size_t>(walk)];
                if (step.mPartIndex >= 0 && step.mPartIndex != part)
                    walk = -1;
                else
                    walk = step.mParent < walk ? step.mParent : -1;   // parents come first: no loops
            }
            if (walk != b)
                continue;
            VisVector_cl boxMin;
            VisVector_cl boxMax;
            if (!skeleton->GetBoneBox(index, boxMin, boxMax))
                continue;
            boxMin = Scaled(boxMin, mOwnerScaling);
            boxMax = Scaled(boxMax, mOwnerScaling);
            // Bits 1, 2 and 4 choose the upper x, y and z, so corner 5 has upper x, lower y and
            // upper z. All eight corners are needed because the bone may be turned against the
            // part's frame, where two opposite corners would not give the bounds.
            for (int corner = 0; corner < 8; ++corner)
            {
                const VisVector_cl local = Point(corner & 1 ? boxMax.x : boxMin.x, corner & 2 ? boxMax.y : boxMin.y,
                                                 corner & 4 ? boxMax.z : boxMin.z);
                const VisVector_cl world = Plus(bone.mWorldPosition, Turn(bone.mWorldRotation, local));
                const VisVector_cl inPart = TurnBack(boneRotation, Minus(world, bonePosition));
                low = Point(std::min(low.x, inPart.x), std::min(low.y, inPart.y), std::min(low.z, inPart.z));
                high = Point(std::max(high.x, inPart.x), std::max(high.y, inPart.y), std::max(high.z, inPart.z));
            }
        }
        // The negated test catches both bounds that no box has touched and NaN. The part then
        // becomes a point at its bone, and the minimum half size makes it a cube with an edge of
        // 2.
        if (!(low.x <= high.x) || !IsFinite(low) || !IsFinite(high))
            low = high = Point(0.0f, 0.0f, 0.0f);
        const VisVector_cl centre = Point(0.5f * (low.x + high.x), 0.5f * (low.y + high.y), 0.5f * (low.z + high.z));
        // The length along x is kept, while y and z are halved to make a slimmer body. Extents of
        // 40, 24 and 24 give half sizes of 20, 6 and 6, so edges of 40, 12 and 12.
        const VisVector_cl half = Point(std::max(0.5f * (high.x - low.x), MIN_HALF_SIZE),
                                        std::max(0.25f * (high.y - low.y), MIN_HALF_SIZE),
                                        std::max(0.25f * (high.z - low.z), MIN_HALF_SIZE));
        const VisVector_cl bodyCentre = Plus(bonePosition, Turn(boneRotation, centre));

        auto* body = static_cast<cPhysXEntity*>(Vision::Game().CreateEntity("cPhysXEntity", bodyCentre));
        if (!body)
        {
            built = false;
            break;
        }
        body->SetRotationMatrix(boneRotation);
        body->SetScaling(Point(half.x * BODY_SCALE_PER_HALF_SIZE, half.y * BODY_SCALE_PER_HALF_SIZE,
                               half.z * BODY_SCALE_PER_HALF_SIZE));
        (void)body->CreateRigidBody();
        body->SetBoxSize(VisVector_cl(BODY_BOX_EDGE, BODY_BOX_EDGE, BODY_BOX_EDGE, 0.0f));
        body->mPhysicsDescState = 1;
        body->LoadPhysics();
        // A free physics object would sink away or be copied to a render model it lacks;
        // under water a ragdoll body only stops.
        body->mRemoveUnderWater.Remove();
        body->mCopyPhysicsToRender.Remove();
        body->EnsureDisableUnderWater();
        body->RemoveCopyTransformToVision();
        // The body is entered before its actor is checked, so that a failure from here on lets
        // Release free it.
        cRagdollPart& entry = mParts[static_cast<size_t>(part)];
        entry.mBody.Set(body);
        entry.mBoneIndex = b;
        if (!body->GetActor())
        {
            built = false;
            break;
        }
        body->SetMass(1.0f);
        // Bodies start in the rising group; Update moves them to the falling group once the root
        // body starts to descend.
        body->SetCollisionGroup(RISING_GROUP, true);
        body->WakeUp();

        vPhysXActor* actor = body->GetActor();
        // Only the root body is launched, and the joints drag the limbs along. The owner's place
        // is stored in this body's frame: with no rotation, an owner at height 0 and a body at 90
        // give an offset of -90, so a body at 190 later puts the owner at 100.
        if (part == 0)
        {
            actor->SetLinearVelocity(launchVelocity);
            actor->SetAngularVelocity(launchSpin);
            mOwnerOffset = TurnBack(boneRotation, Minus(mOwnerStartPosition, bodyCentre));
            mOwnerRelativeRotation = boneRotation.GetTransposed() * mOwnerStartRotation;
        }
        if (row.mParent >= 0)
        {
            cPhysXEntity* parentBody = Body(row.mParent);
            vPhysXActor* parentActor = parentBody ? parentBody->GetActor() : nullptr;
            const bool ball = part == ballJointPart;
            vPhysXJoint* joint = scene->CreateJoint(ball ? vPhysXJointKind::Spherical : vPhysXJointKind::SixDegree,
                                                    parentActor, actor);
            if (!joint)
            {
                built = false;
                break;
            }
            // Stored at once, so that Release finds the joint if a later part fails.
            entry.mJoint = joint;
            if (!ball)
            {
                vPhysXD6JointDesc motions;
                motions.mTwistMotion = vPhysXJointMotion::Limited;
                motions.mTwistLow = row.mTwistLow * RADIANS_PER_DEGREE;
                motions.mTwistHigh = row.mTwistHigh * RADIANS_PER_DEGREE;
                // For the arms this locks the first swing and allows 30 degrees on the second,
                // with a twist from -107 to 85 degrees, about -1.87 to 1.48 radians.
                motions.mSwing1Motion = row.mSwing1 != 0.0f ? vPhysXJointMotion::Limited : vPhysXJointMotion::Locked;
                motions.mSwing1 = row.mSwing1 * RADIANS_PER_DEGREE;
                motions.mSwing2Motion = row.mSwing2 != 0.0f ? vPhysXJointMotion::Limited : vPhysXJointMotion::Locked;
                motions.mSwing2 = row.mSwing2 * RADIANS_PER_DEGREE;
                (void)joint->SetMotions(motions);
            }
            // The joint turns about the limb's own bone, not the centre of its box.
            joint->SetGlobalAnchor(bonePosition);
            if (!ball)
                joint->SetGlobalAxis(boneRotation.GetColumn(1));
        }
        // The body was created with the bone's rotation, so just the offset from box centre to
        // bone has to be kept and the relative rotation is identity.
        entry.mBoneOffset = TurnBack(boneRotation, Minus(bonePosition, bodyCentre));
        entry.mBoneRotation.SetIdentity();
    }
    if (!built)
    {
        // Frees whatever bodies and joints were made before the failure.
        Release();
        return false;
    }
    mLaunchVelocity = launchVelocity;
    mLaunchSpin = launchSpin;
    mFirstStep = true;
    mFalling = false;
    mLifetime = 0.0f;
    return true;
}

// Needs a valid owner that has already been moved for this step. Bones with a body are read from
// the physics first, and the others are then hung from them.
void cRagdoll::FindBoneWorldPoses()
{
    const cPhysXEntity* owner = mOwner;
    const VisVector_cl ownerPosition = owner->GetPosition();
    const VisMatrix3x3_cl ownerRotation = owner->GetRotationMatrix();
    for (const cRagdollPart& part : mParts)
    {
        const cPhysXEntity* body = static_cast<const cPhysXEntity*>(part.mBody.Get());
        const vPhysXActor* actor = body ? body->GetActor() : nullptr;
        if (!actor || part.mBoneIndex < 0 || static_cast<size_t>(part.mBoneIndex) >= mBones.size())
            continue;
        cRagdollBone& bone = mBones[static_cast<size_t>(part.mBoneIndex)];
        const VisMatrix3x3_cl rotation = actor->GetRotation();
        bone.mWorldPosition = Plus(actor->GetPosition(), Turn(rotation, part.mBoneOffset));
        bone.mWorldRotation = rotation * part.mBoneRotation;
    }
    for (size_t index = 0; index < mBones.size(); ++index)
    {
        cRagdollBone& bone = mBones[index];
        // A part bone whose body is gone falls through and follows its parent in the bind pose
        // like an ordinary bone.
        if (bone.mPartIndex >= 0 && Body(bone.mPartIndex))
            continue;
        // Parents come before their children in a skeleton.
        const bool hasParent = bone.mParent >= 0 && static_cast<size_t>(bone.mParent) < index;
        // The parent has a lower index, so its pose for this step is already final. Bones without
        // a parent hang from the owner itself.
        const VisVector_cl& basePosition = hasParent ? mBones[static_cast<size_t>(bone.mParent)].mWorldPosition : ownerPosition;
        const VisMatrix3x3_cl& baseRotation = hasParent ? mBones[static_cast<size_t>(bone.mParent)].mWorldRotation : ownerRotation;
        bone.mWorldPosition = Plus(basePosition, Turn(baseRotation, bone.mBindPosition));
        bone.mWorldRotation = baseRotation * bone.mBindRotation;
    }
}

void cRagdoll::StorePosesRelativeToOwner()
{
    const cPhysXEntity* owner = mOwner;
    const VisVector_cl ownerPosition = owner->GetPosition();
    const VisMatrix3x3_cl ownerRotation = owner->GetRotationMatrix();
    for (cRagdollBone& bone : mBones)
    {
        // The owner's scale was multiplied in when the bind poses were read, so it is divided out
        // here: with a scale of 2, a bone 30 units away is stored at 15.
        const VisVector_cl position = Unscaled(TurnBack(ownerRotation, Minus(bone.mWorldPosition, ownerPosition)), mOwnerScaling);
        const VisQuaternion_cl rotation = ToQuaternion(ownerRotation.GetTransposed() * bone.mWorldRotation);
        // On the first step there is no earlier pose, so both ends of the blend are the same and
        // the model does not sweep in from stale values.
        bone.mPreviousPosition = mFirstStep ? position : bone.mCurrentPosition;
        bone.mPreviousRotation = mFirstStep ? rotation : bone.mCurrentRotation;
        bone.mCurrentPosition = position;
        bone.mCurrentRotation = rotation;
    }
}

void cRagdoll::Update(float)
{
    cPhysXEntity* owner = mOwner;
    cPhysXEntity* hips = Body(0);
    if (!owner || !hips || !hips->GetActor())
        return;
    // An owner that has stopped thinking, unless it is to be kept, has its ragdoll removed when
    // the lifetime ends instead of frozen.
    if (!owner->GetThinkFunctionStatus() && !mKeepOwner)
        mReleaseAtEnd = true;

    const vPhysXActor& hipActor = *hips->GetActor();
    const VisMatrix3x3_cl hipRotation = hipActor.GetRotation();
    // Undoes the offset taken in Create. This must come before the bone poses, which are hung from
    // the owner and stored relative to it.
    const VisVector_cl ownerPosition = Plus(hipActor.GetPosition(), Turn(hipRotation, mOwnerOffset));
    const VisMatrix3x3_cl ownerRotation = hipRotation * mOwnerRelativeRotation;
    owner->SetPosition(ownerPosition);
    owner->SetRotation(ownerRotation);
    if (mKeepOwner)
    {
        owner->TrackPosition(ownerPosition);
        owner->TrackRotation(ownerRotation);
    }
    owner->UpdateCachedBounds(false);

    FindBoneWorldPoses();
    StorePosesRelativeToOwner();

    if (!mFalling)
    {
        // While the root body is not descending, the launch spin is set again each step, so
        // contacts and joints cannot slow it. The first downward speed ends this and switches the
        // collision group of the bodies once.
        if (hipActor.GetLinearVelocity().z < 0.0f)
        {
            mFalling = true;
            for (int part = 0; part < PART_COUNT; ++part)
                if (cPhysXEntity* body = Body(part))
                    body->SetCollisionGroup(FALLING_GROUP, true);
        }
        else
            hips->SetAngularVelocity(mLaunchSpin);
    }

    // Cleared after the poses are stored, since storing them reads the flag.
    mFirstStep = false;
    // Counts fixed steps and ignores the time passed in.
    mLifetime += STEP_SECONDS;
    if (mLifetime <= LIFETIME_SECONDS)
        return;
    // The lifetime is not reset here, so this point is reached again on later steps. A ragdoll
    // that Freeze leaves moving on a winch is therefore frozen once the winch lets go.
    if (mReleaseAtEnd)
    {
        // The removal releases the ragdoll; the walk of the manager goes on past the hole.
        int32_t slot = mIndex;
        cRagdollManager::Instance().Remove(owner, &slot, true);
    }
    else
        Freeze();
}

void cRagdoll::Release()
{
    // Joints first: their bodies are still there to let go of.
    vPhysXScene* scene = CurrentScene();
    for (cRagdollPart& part : mParts)
    {
        // A joint made in another scene is just forgotten, because the current scene does not own
        // it.
        if (part.mJoint && scene && scene == mScene)
            scene->ReleaseJoint(part.mJoint);
        part.mJoint = nullptr;
    }
    for (cRagdollPart& part : mParts)
    {
        if (auto* body = static_cast<cPhysXEntity*>(part.mBody.Get()))
        {
            // The actor is taken out of the physics before the entity that carries it is freed.
            body->RemovePhysicsActor();
            body->Free();
        }
        part.mBody.Clear();
    }
    mParts.clear();
    mBones.clear();
}

void cRagdoll::Freeze()
{
    const cPhysXEntity* owner = mOwner;
    // A winched ragdoll has to keep moving with the winch.
    if (owner && owner->IsWinched())
        return;
    for (int part = 0; part < static_cast<int>(mParts.size()); ++part)
    {
        cPhysXEntity* body = Body(part);
        if (!body || !body->GetActor())
            continue;
        body->RaiseBodyFlag(V_PHYSX_BF_FROZEN);
        body->RaiseActorFlag(V_PHYSX_AF_DISABLE_COLLISION | V_PHYSX_AF_DISABLE_RESPONSE);
        body->PutToSleep();
    }
}

// Puts the owner, bones and bodies back at the start, with the bones in the bind pose and not in
// the animated pose Create may have started from. It also lifts what Freeze has set, so the bodies
// can move again.
void cRagdoll::ResetToStartPose()
{
    cPhysXEntity* owner = mOwner;
    if (!owner)
        return;
    owner->SetPosition(mOwnerStartPosition);
    owner->SetRotation(mOwnerStartRotation);
    // The histories are reset along with the position, so that nothing blends from the place where
    // the ragdoll ended.
    owner->ResetPositionHistory(mOwnerStartPosition);
    owner->ResetRotationHistory(mOwnerStartRotation);
    // Every bone from the owner and the bind poses, as at the start.
    for (size_t index = 0; index < mBones.size(); ++index)
    {
        cRagdollBone& bone = mBones[index];
        const bool hasParent = bone.mParent >= 0 && static_cast<size_t>(bone.mParent) < index;
        const VisVector_cl& basePosition = hasParent ? mBones[static_cast<size_t>(bone.mParent)].mWorldPosition : mOwnerStartPosition;
        const VisMatrix3x3_cl& baseRotation = hasParent ? mBones[static_cast<size_t>(bone.mParent)].mWorldRotation : mOwnerStartRotation;
        bone.mWorldPosition = Plus(basePosition, Turn(baseRotation, bone.mBindPosition));
        bone.mWorldRotation = baseRotation * bone.mBindRotation;
    }
    // Must be set before storing, so that the previous pose is overwritten as well.
    mFirstStep = true;
    StorePosesRelativeToOwner();
    for (int part = 0; part < static_cast<int>(mParts.size()); ++part)
    {
        cPhysXEntity* body = Body(part);
        const cRagdollPart& entry = mParts[static_cast<size_t>(part)];
        if (!body || entry.mBoneIndex < 0 || static_cast<size_t>(entry.mBoneIndex) >= mBones.size())
            continue;
        const cRagdollBone& bone = mBones[static_cast<size_t>(entry.mBoneIndex)];
        // The reverse of FindBoneWorldPoses: there the bone comes from the body, and here the
        // body's rotation and centre are worked back from the bone.
        const VisMatrix3x3_cl rotation = bone.mWorldRotation * entry.mBoneRotation.GetTransposed();
        const VisVector_cl position = Minus(bone.mWorldPosition, Turn(rotation, entry.mBoneOffset));
        body->SetPose(position, rotation);
        body->SetCollisionGroup(RISING_GROUP, true);
        body->ClearBodyFlag(V_PHYSX_BF_FROZEN);
        body->ClearActorFlag(V_PHYSX_AF_DISABLE_COLLISION | V_PHYSX_AF_DISABLE_RESPONSE);
        body->WakeUp();
    }
    mLifetime = 0.0f;
}

void cRagdoll::ApplyToSkeleton(float interpolation)
{
    const cPhysXEntity* owner = mOwner;
    VisAnimConfig_cl* config = owner ? owner->GetAnimConfig() : nullptr;
    VisAnimFinalSkeletalResult_cl* result = config ? config->GetFinalResult() : nullptr;
    // NaN would pass through the clamp below and spoil the whole skeleton, so it is turned away
    // here.
    if (!result || !std::isfinite(interpolation))
        return;
    // 0 shows the previous step and 1 the current one: a bone going from height 10 to 14 is drawn
    // at 11 for 0.25.
    const float f = std::clamp(interpolation, 0.0f, 1.0f);
    for (size_t index = 0; index < mBones.size(); ++index)
    {
        const cRagdollBone& bone = mBones[index];
        const VisVector_cl& from = bone.mPreviousPosition;
        const VisVector_cl& to = bone.mCurrentPosition;
        const VisVector_cl translation = Point(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f,
                                               from.z + (to.z - from.z) * f);
        // Both calls replace the bone in object space, which is why the poses are stored relative
        // to the owner and not to the parent bone.
        const int i = static_cast<int>(index);
        (void)result->SetCustomBoneTranslation(i, translation, VIS_BONE_MODE_REPLACE_OBJECT_SPACE);
        (void)result->SetCustomBoneRotation(i, QuaternionSlerp(bone.mPreviousRotation, bone.mCurrentRotation, f),
                                            VIS_BONE_MODE_REPLACE_OBJECT_SPACE);
    }
}
