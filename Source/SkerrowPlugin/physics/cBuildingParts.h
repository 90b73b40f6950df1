#pragma once
#include "Physics/vPhysXActor.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisQuaternion_cl.h"
#include "audio/cSoundInstance.h"
#include "core/cMersenneTwister.h"
#include "entities/cDamageInfo.h"
#include "entities/cEntityHandle.h"
#include "entities/cPhysXEntity.h"

#include <cstdint>
#include <memory>
#include <vector>

class VisParticleEffect_cl;
class VisSkeletalAnimControl_cl;
class cBaseEntityClass;
class cStaticBaseEntityClass;
class cDestructionPhysics;
class cDestructionSettings;
struct vPhysXContactReport;

// One piece of a broken building: a bone of the parts model (or an invisible debris box,
// bone -1) with the rigid body that moves it while it falls.
struct cBuildingPart
{
    int mBone = -1;
    VisVector_cl mHalfExtents{1.0f, 1.0f, 1.0f, 1.0f};
    vPhysXActor* mActor = nullptr;                  // owned by the scene; released by the parts
    VisVector_cl mPreviousPosition{0.0f, 0.0f, 0.0f, 1.0f};   // entity-local for bones, world for fakes
    VisVector_cl mCurrentPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisQuaternion_cl mPreviousRotation;
    VisQuaternion_cl mCurrentRotation;
    float mHitPoints = 20.0f;
    float mLifetime = 15.0f;
    bool mReleased = false;
    VSmartPtr<VisParticleEffect_cl> mTrail;
    VSmartPtr<VisParticleEffect_cl> mReserved;
    VSmartPtr<VisParticleEffect_cl> mStaticSmoke;
    VSmartPtr<VisParticleEffect_cl> mCrack;
    VSmartPtr<VisParticleEffect_cl> mHitGround;
    VSmartPtr<VisParticleEffect_cl> mDisappear;
    bool mHit = false;
    float mCollisionOffTimer = 1000000.0f;
    float mSize = 0.0f;
    bool mSettled = false;
    bool mGroundEffectDone = false;                 // the first ground and water hits each show once
    bool mWaterEffectDone = false;
    VisVector_cl mLastContactPoint{0.0f, 0.0f, 0.0f, 1.0f};
};

// A rigid body still to be made for a part; made a few a step so a collapse never
// creates dozens of bodies at once.
struct cPartActorRequest
{
    int mPartIndex = 0;
    vPhysXActorDesc mDesc;
};

// The pieces a destroyed building breaks into. A destruction creates it by class name and
// hands it what it needs; once no background load is pending its set-up runs. Its own
// random generator is seeded from the building's position, so every peer breaks one
// building the same way.
class cBuildingParts : public cPhysXEntity
{
    V_DECLARE_DYNCREATE(cBuildingParts)
    V_DECLARE_VARTABLE(cBuildingParts)

public:
    static constexpr int MAX_BONE_PARTS = 50;
    static constexpr int MAX_LIVE_PART_ACTORS = 90;
    static constexpr int ACTORS_PER_STEP = 16;
    static constexpr int ACTORS_PER_BUILDING = 9;
    static constexpr int ACTORS_PER_BUILDING_OVERLAY = 12;
    static constexpr float STEP_SECONDS = 0.05f;
    static constexpr float HIDDEN_COORDINATE = 1000000.0f;
    static constexpr int GROUP_PART = 13;
    static constexpr int GROUP_PART_OBJECTS = 17;

    cBuildingParts();
    ~cBuildingParts() override;

    void OnEntityEvent(ZipLoadRequest* request) override;
    void OnDeserializationCallback() override;
    void ThinkFunction() override;
    void VisibleFrameTick() override;
    void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;

    // Runs the set-up when nothing is pending any more (a load still pending runs it later).
    void RunSetUpWhenLoaded();
    bool IsSetUp() const { return mSetUp; }
    void SetUp();
    void SpawnFakeParts(const cPhysXEntity* source);
    void CreatePendingActors();
    void UpdateRenderPose(float interpolation);
    void Finish();
    // The destroy animation runs (a looped one until the entity ends).
    bool IsAnimationPlaying() const;
    const VisSkeletalAnimControl_cl* GetDestroyAnimation() const { return mDestroyAnimation.GetPtr(); }
    cBuildingPart* FindNearestPart(const VisVector_cl& point, bool needAlive, bool needUnreleased);
    cBuildingPart* FindHitPart(const VisVector_cl& point, float scale);

    // Part life.
    void Think();
    void ReleasePart(cBuildingPart& part, bool hide);
    void SettleParts();
    void SpawnPersistentParts(cBuildingPart& part);
    void SpawnPersistentSmoke(const VisVector_cl& position);
    void AssignTrails();
    void SpawnTrailEffect(cBuildingPart& part);
    void SpawnCrackEffect(cBuildingPart& part);
    void OnEntityContact(VisBaseEntity_cl* other, const vPhysXContactReport& contact);
    void OnPartContact(const vPhysXContactReport& contact);

    // The push a behaviour gives one part (d from the behaviour's centre to the part).
    VisVector_cl ComputePartForce(const VisVector_cl& direction, const VisVector_cl& point);
    // The bone's object-space pose turned into the world, or the entity's own rotation.
    VisMatrix3x3_cl GetBoneOrientation(const cBuildingPart& part) const;
    bool GetBoneWorldTransform(int bone, VisMatrix4x4_cl& world) const;
    // Sets a part's actor orientation and keeps its rotation history.
    void SetPartOrientation(cBuildingPart& part, const VisMatrix3x3_cl& orientation);
    float GetEntityBoxHeight() const;
    VisVector_cl GetEntityBoxMiddle() const;

    // Game-wide: how many part bodies live, and how many may still be made this step.
    static int GetLivePartActors() { return sLivePartActors; }
    static void SetLivePartActors(int count) { sLivePartActors = count; }
    static void ResetCreationBudget() { sCreationBudget = ACTORS_PER_STEP; }
    static int GetCreationBudget() { return sCreationBudget; }

    const cBaseEntityClass* mSourceClass = nullptr;     // shared; the class registry owns it
    const cDestructionSettings* mBlock = nullptr;       // inside mSourceClass
    int mCollapseMode = 0;
    cEntityHandle mSourceEntity;
    cDamageInfo mDamage;
    float mPartsRadius = 0.0f;
    float mVisibility = 0.0f;
    unsigned int mPersistentPartsLimit = 0;
    float mPartHitDamage = 0.0f;                        // percent of the hit entity's maximum HP
    int mPendingLoads = 0;                              // the background loader counts it down
    bool mCollapseSpecial = false;                      // a scripted collapse of one campaign level
    bool mBucketwheelBlock = false;                     // the bucket-wheel excavator's blocks
    cMersenneTwister mRandom;

    float mRemainingTime = 8.0f;
    VisVector_cl mBoxSizeOverride{10.0f, 0.0f, 10.0f, 1.0f};
    float mCrackStrength = 5.0f;
    float mHitPartLifeTime = 0.1f;
    std::vector<cBuildingPart> mParts;
    std::vector<cPartActorRequest> mPendingActors;
    float mFinalCollapseStep = 0.0f;
    float mSmokeInterval = 0.0f;
    float mSmokeTimer = 0.0f;
    std::unique_ptr<cDestructionPhysics> mBehaviour;
    bool mFixModelShown = false;
    float mPartCountFactor = 1.0f;
    int mPersistentPartsBudget = 999;
    float mSoundTime = 0.0f;
    bool mKeepEntity = false;
    bool mNoWreckRegistration = false;
    bool mWaterHeightCached = false;
    float mWaterHeight = 0.0f;

private:
    void FinishPartEffect(VSmartPtr<VisParticleEffect_cl>& effect);
    VisParticleEffect_cl* SpawnPartEffect(const VString& name, const VisVector_cl& position,
                                          const VisVector_cl& orientation);
    void SpawnPartHitGroundEffect(cBuildingPart& part);
    void SpawnPartHitWaterEffect(cBuildingPart& part, const VisVector_cl& centre);
    void SetBoneTranslation(int bone, const VisVector_cl& translation, const VisQuaternion_cl* rotation);
    void ProcessWater(cBuildingPart& part);
    float GetMissionWaterHeight();

    static int sLivePartActors;
    static int sCreationBudget;

    // The animated path of the set-up: false when neither the model nor the fix model has bones.
    bool StartDestroyAnimation(const cStaticBaseEntityClass& configuration, cPhysXEntity& source);
    bool ShowModel(const char* fileName);

    bool mSetUp = false;
    cSoundInstance mSound;
    VSmartPtr<VisSkeletalAnimControl_cl> mDestroyAnimation;
    bool mDestroyAnimationLooped = false;
};

// The 8 corners of the box (minimum then maximum x; within each (y, z) as (min, min),
// (min, max), (max, min), (max, max)) moved by the matrix; w = 1.
void TransformBoxCorners(const VisVector_cl& boxMin, const VisVector_cl& boxMax, const VisMatrix4x4_cl& matrix,
                         VisVector_cl (&corners)[8]);
