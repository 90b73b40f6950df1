#pragma once
#include <cstdint>
#include <vector>

#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/VisVector_cl.h"
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

class cPhysXEntity;
class vPhysXJoint;
class vPhysXScene;

// One physics box of a ragdoll, carrying one bone and the bones that hang from it.
struct cRagdollPart
{
    int32_t mBoneIndex = -1;
    cEntityHandle mBody;                   // the entity that carries the box
    vPhysXJoint* mJoint = nullptr;         // to the parent part's body; none for the hips
    VisVector_cl mBoneOffset{0.0f, 0.0f, 0.0f, 1.0f};   // the bone in the body's frame
    VisMatrix3x3_cl mBoneRotation;
};

struct cRagdollBone
{
    int32_t mPartIndex = -1;               // -1: no part carries the bone itself
    int32_t mParent = -1;
    VisVector_cl mBindPosition{0.0f, 0.0f, 0.0f, 1.0f};   // relative to the parent, scaled
    VisMatrix3x3_cl mBindRotation;
    VisVector_cl mWorldPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisMatrix3x3_cl mWorldRotation;
    VisVector_cl mPreviousPosition{0.0f, 0.0f, 0.0f, 1.0f};   // relative to the owner
    VisVector_cl mCurrentPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisQuaternion_cl mPreviousRotation;
    VisQuaternion_cl mCurrentRotation;
    bool mExcluded = false;                // a finger: it widens no box
};

// A killed soldier's skeleton driven for a few seconds by five jointed boxes (hips, upper
// arms, upper legs). Records live in cRagdollManager; the owner starts and stops them
// (cPhysXEntity::StartRagdoll, StopRagdoll, RemoveRagdollComponent).
struct cRagdoll : tComponentRecord<cPhysXEntity>
{
    static constexpr int PART_COUNT = 5;
    static constexpr float STEP_SECONDS = 0.05f;
    static constexpr float LIFETIME_SECONDS = 5.0f;
    static constexpr int RISING_GROUP = 13;
    static constexpr int FALLING_GROUP = 16;
    static constexpr int BALL_JOINT_PART_ON_WINCH = 2;

    bool mFirstStep = false;
    bool mFalling = false;
    float mLifetime = 0.0f;
    bool mReleaseAtEnd = false;
    std::vector<cRagdollPart> mParts;
    std::vector<cRagdollBone> mBones;
    VisVector_cl mOwnerStartPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisMatrix3x3_cl mOwnerStartRotation;
    VisVector_cl mOwnerOffset{0.0f, 0.0f, 0.0f, 1.0f};
    VisMatrix3x3_cl mOwnerRelativeRotation;
    VisVector_cl mOwnerScaling{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mLaunchVelocity{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mLaunchSpin{0.0f, 0.0f, 0.0f, 1.0f};
    bool mKeepOwner = false;
    vPhysXScene* mScene = nullptr;         // where the joints were made

    // Builds bodies and joints from the owner's skeleton; false, with nothing built, when the
    // skeleton lacks a bone for one of the five parts or no body can be made.
    [[nodiscard]] bool Create(const VisVector_cl& launchVelocity, const VisVector_cl& launchSpin);
    void Update(float dtSeconds);
    // Removes every body and joint; both arrays end empty.
    void Release();
    // Bodies stop where they are, without collisions; a ragdoll on a winch keeps moving.
    void Freeze();
    void ResetToStartPose();
    // The poses of the last two steps blended at the frame's interpolation factor, written
    // over the owner's animated skeleton.
    void ApplyToSkeleton(float interpolation);

    void OnClear() { Release(); }

private:
    cPhysXEntity* Body(int part) const;
    void FindBoneWorldPoses();
    void StorePosesRelativeToOwner();
};

// The ragdolls of the game: 256 records, at most 12 of them started at a time.
class cRagdollManager final : public tComponentManager<cRagdoll, cPhysXEntity, 256>
{
public:
    static constexpr uint32_t MAX_ACTIVE = 12;

    cRagdollManager() : tComponentManager("Ragdoll") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }
    void Reset() override;

    static cRagdollManager& Instance();
    // Once a rendered frame: every record's blended pose onto its owner's skeleton.
    void ApplyAllToSkeletons(float interpolation);
    // A ragdoll refused because all are taken: logged once until the next reset.
    void ReportRefusal();

private:
    bool mRefusalReported = false;
};

// The catalogue's getter for the manager.
cComponentManagerBase* Ragdoll_GetManager();
