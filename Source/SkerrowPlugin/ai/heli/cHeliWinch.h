#pragma once
#include "entities/cEntityHandle.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>

class cHeliAI;
class cPhysXEntity;
class VisBaseEntity_cl;
class vPhysXJoint;

// The level's auto-winch values: in auto-winch mode the rope follows requests only, and the
// winch maneuver hovers at the detection height.
struct cAutoWinchSettings
{
    bool mEnabled = true;
    float mDetectRange = 500.0f;
    float mDetectAlt = 800.0f;
    float mDetectSpeed = 250.0f;
    bool mChangeCamera = false;   // a player's camera takes its winch mode while a load hangs
};
// Read from the settings group "AutoWinch"; the defaults without settings.
[[nodiscard]] cAutoWinchSettings HeliWinch_GetAutoWinchSettings();
// Once a rendered frame: every rope out follows its helicopter and draws its marker.
void HeliWinch_FramePass(float renderFactor, float frameSeconds);

// A helicopter's winch: a rope of four physics segments below the helicopter, the last one a
// hook that takes pick-ups in a box below it and sets the droppable kinds down again. The
// helicopter owns it; every entity it refers to is a handle resolved on use.
class cHeliWinch
{
public:
    static constexpr int SEGMENTS = 5;      // 0 is the helicopter, 4 the hook
    static constexpr int BONES = 9;
    static constexpr float GROW_PER_STEP = 0.12f;
    static constexpr float SEGMENT_LENGTH = 25.0f;
    static constexpr float SWING_LIMIT = 4.0f * 3.14159265f / 360.0f;   // 2 degrees
    static constexpr float VEHICLE_HOVER_SECONDS = 3.0f;
    static constexpr int ROPE_COLLISION_GROUP = 13;

    explicit cHeliWinch(cHeliAI& heli);
    ~cHeliWinch();
    cHeliWinch(const cHeliWinch&) = delete;
    cHeliWinch& operator=(const cHeliWinch&) = delete;

    // Types 4, 5, 6 and 8 (vehicles, timed vehicles, bombs, soldiers) can be set down again.
    [[nodiscard]] static bool IsDroppable(int pickupType);

    void CreateRope();
    void RemoveRope();
    void Update();
    void Toggle();
    void SetDeployed(bool deployed);
    void AttachToWinch(cPhysXEntity* entity);
    void Attach(cPhysXEntity* entity);
    void Drop();
    void RequestAutoWinch();
    void UpdatePose(float renderFactor, float frameSeconds);
    void ApplySway();
    VisVector_cl GetHookPosition() const;
    // Once a step: an auto-winch request lasts 11 steps.
    void CountDownRequest();

    bool HasRope() const { return mRopeEntity != nullptr; }
    int32_t GetState() const { return mState; }
    int32_t GetSegmentIndex() const { return mSegmentIndex; }
    float GetFraction() const { return mFraction; }
    float GetHoverTimer() const { return mHoverTimer; }
    int32_t GetRequestCounter() const { return mRequestCounter; }
    float GetSavedMass() const { return mSavedMass; }
    float GetSwayRadius() const { return mSwayRadius; }
    float GetMarkerAlpha() const { return mMarkerAlpha; }
    float GetMarkerPhase() const { return mMarkerPhase; }
    VisLightSource_cl* GetMarkerLight() const { return mMarkerLight.GetPtr(); }
    const VisVector_cl& GetPickupBox() const { return mPickupBox; }   // radius, lowest, highest
    cPhysXEntity* GetSegment(int index) const;
    vPhysXJoint* GetJoint(int index) const { return index > 0 && index < SEGMENTS ? mJoints[index] : nullptr; }
    vPhysXJoint* GetHookJoint() const { return mHookJoint; }
    int32_t GetBone(int index) const { return index >= 0 && index < BONES ? mBones[index] : -1; }
    VisBaseEntity_cl* GetRope() const { return mRopeEntity; }
    // The rope's bones as last posed, in the helicopter's frame (index 0 to 8).
    const VisVector_cl& GetBoneTranslation(int index) const { return mBoneTranslations[ClampBone(index)]; }
    const VisQuaternion_cl& GetBoneRotation(int index) const { return mBoneRotations[ClampBone(index)]; }
    // The Catmull-Rom point of four control points at t.
    static VisVector_cl CatmullRom(const VisVector_cl& p0, const VisVector_cl& p1, const VisVector_cl& p2,
                                   const VisVector_cl& p3, float t);
    // Once a step: each segment's place and turn, the last step's kept for the frames between.
    void SampleSegments();
    // Objects the rope brought in and the pick-up sounds played, for the HUD and checks.
    int GetCollectedCount() const { return mCollectedCount; }
    int GetPickupSoundCount() const { return mPickupSoundCount; }

private:
    static int ClampBone(int index) { return index < 0 ? 0 : index >= BONES ? BONES - 1 : index; }
    void FindBones();
    void PoseBones(float renderFactor);
    void ReleaseHookJoint();
    // The rope is in: the marker goes out and a load on the hook comes aboard.
    void FinishRetracting();
    void Collect(cPhysXEntity& object);
    void SetSegmentFree(int index, bool free);
    void ShowRope(bool shown);
    void ScanPickups();

    cHeliAI* mHeli;
    int32_t mRequestCounter = 0;
    int32_t mState = 0;
    VisBaseEntity_cl* mRopeEntity = nullptr;
    cEntityHandle mSegments[SEGMENTS];
    vPhysXJoint* mJoints[SEGMENTS] = {};
    int32_t mBones[BONES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t mSegmentIndex = 4;
    float mFraction = 0.0f;
    float mHoverTimer = 0.0f;
    vPhysXJoint* mHookJoint = nullptr;
    float mMarkerPhase = 0.0f;
    VSmartPtr<VisLightSource_cl> mMarkerLight;   // made anew each frame
    float mMarkerAlpha = 0.0f;
    VisVector_cl mPickupBox{35.0f, -80.0f, 80.0f, 0.0f};
    float mSavedMass = 0.1f;
    float mSwayRadius = 0.0f;
    float mSwayTimer = 0.0f;
    VisVector_cl mSegmentPositions[2][SEGMENTS];    // previous and current step
    VisMatrix3x3_cl mSegmentRotations[2][SEGMENTS];
    bool mSegmentsSampled = false;
    VisVector_cl mBoneTranslations[BONES];
    VisQuaternion_cl mBoneRotations[BONES];
    int mCollectedCount = 0;
    int mPickupSoundCount = 0;
};
