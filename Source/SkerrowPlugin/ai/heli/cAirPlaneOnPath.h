#pragma once
#include "ai/units/cPassengerList.h"
#include "audio/cSoundInstance.h"
#include "entities/cBaseEntity.h"
#include "entities/cBaseEntityClass.h"
#include "entities/cEntityHandle.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisSkeletalAnimation.h"

#include <vector>

class VisParticleEffect_cl;

// A plane's configuration: its dive when shot down and its engine sound.
class cAirplaneClass : public cBaseEntityClass
{
public:
    explicit cAirplaneClass(const char* settingsKey) : cBaseEntityClass(settingsKey) {}
    void Load(cSettingsDatabase& settings) override;

    float mDiveTime = 5.0f;
    float mDiveAngleTangent = 2.7474774f;     // of "mDiveAngleMax", 70 degrees
    float mDiveTurnMin = 15.0f;
    float mDiveTurnMax = 30.0f;
    float mDiveRollMin = 10.0f;
    float mDiveRollMax = 35.0f;
    float mExplodeTimeMin = 5.0f;
    float mExplodeTimeMax = 8.0f;
    float mGravity = 5.0f;
    bool mFriendly = true;
    VString mEngine1P;
    VString mEngine3P;
    float mEngineRPMMin = 1000.0f;
    float mEngineRPMMax = 1750.0f;
    float mEngineRPMExtraFrequency = 0.0f;
    float mEngineRPMExtraAmplitude = 0.0f;
    bool mEngineSoundEnabled = true;
};

// The plane's random wobble: a ball pulled toward targets that change now and then.
struct cAirplaneSway
{
    VisVector_cl mOffset{0.0f, 0.0f, 0.0f, 0.0f};
    VisVector_cl mBallPosition{0.0f, 0.0f, 0.0f, 0.0f};
    VisVector_cl mBallTarget{0.0f, 0.0f, 0.0f, 0.0f};
    VisVector_cl mRotationMul{1.0f, 1.0f, 0.5f, 1.0f};
    float mPositionMul = 0.0f;
    float mBallBreak = 0.1f;
    float mChangeTimer = 0.0f;
    float mBallArea = 0.1f;
    float mChangeTimeMin = 0.3f;
    float mChangeTimeMax = 1.0f;
    float mPositionWeight = 0.0f;
    VisVector_cl mBallVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    VisVector_cl mSmoothedBallVelocity{0.0f, 0.0f, 0.0f, 0.0f};

    // Keys absent from the group keep their values.
    void LoadConfig(const char* settingsKey);
    void Update();
};

// A scenery or strike aircraft flying its model along one of the level's paths. It is no
// unit: no team, no behaviour, no driver.
class cAirPlaneOnPath : public cBaseEntity
{
    V_DECLARE_DYNCREATE(cAirPlaneOnPath)
    V_DECLARE_VARTABLE(cAirPlaneOnPath)

public:
    // Engine types: "Airplane", "Jet", "Rotor", "ShipTrail".
    static constexpr int ENGINE_TYPE_COUNT = 4;

    static constexpr int SPEED_MUL_NODES = 100;
    static constexpr int MAX_EMITTERS = 4;
    static constexpr float STEP = 0.05f;

    cAirPlaneOnPath();
    ~cAirPlaneOnPath() override;

    void Serialize(VArchive& archive) override;
    void OnDeserializationCallback() override;
    cEntityClass* CreateEntityClass(const char* settingsKey) override;
    void ThinkFunction() override;
    void StartDying(const cMsgKill& msg) override;
    void OnKilled() override;

    // Flies from the path's start (a living plane with a path of two nodes or more), else hides.
    void Start();
    void Hide();
    // A new path and flight for the whole path in `seconds`; false (nothing changes) for a
    // duration of 0 or less or no path.
    [[nodiscard]] bool StartOnPath(VisPath_cl* path, float seconds, float positionSmoothing, float rollSmoothing,
                                   float lookAhead, float heightAddon, bool loop);
    // Units per second along the path, reached over the ramp time.
    void ChangeSpeed(float unitsPerSecond, float rampSeconds);
    // The speed multiplier from node `node` (1..100) on; false outside.
    [[nodiscard]] bool SetPathSpeedMul(int node, float value);
    void ResetPathSpeedMuls();
    // Settings group of the sway, now.
    void ChangeSway(const char* settingsKey);
    // Entities the plane carries along; they die with it. The attachment service lists them.
    void OnObjectAttached(cPhysXEntity* object) override;
    bool AddPassenger(cBaseEntity* entity);
    void RemovePassenger(const cBaseEntity* entity);
    int GetPassengerCount() const { return mPassengers.GetCount(); }

    bool IsRunning() const { return mActive != 0; }
    VisPath_cl* GetPath() const { return mPath.GetPtr(); }
    float GetProgress() const { return mProgress; }
    int GetEmitterCount() const { return mEmitterCount; }
    const VisVector_cl& GetEmitterOffset(int index) const { return mEmitterOffsets[index]; }
    float GetEngineRPM() const { return mEngineRPM; }
    const cSoundInstance& GetEngineSound() const { return mEngineSound; }
    float GetDiveDuration() const { return mDiveDuration; }
    float GetExplodeTime() const { return mExplodeTime; }
    float GetVerticalSpeedFloor() const { return mVerticalSpeedFloor; }
    const VisVector_cl& GetVelocityEstimate() const { return mVelocity; }
    void OnSceneVariablesApplied() override;
    // With the AI debug display on: the sway ball as a small cross away from the plane.
    void DrawDebugText() override;
    const char* GetDefaultSettingsKey() const override { return "AirplaneBase"; }
    const char* GetEntityClassName() const override { return "Unit_Airplane"; }

    const VString& GetPathKey() const { return mPathKey; }
    float GetSpeed() const { return mSpeed; }
    int GetEngineType() const { return mEngineType; }
    bool IsLoopEnabled() const { return mLoopEnabled != 0; }
    bool IsAnimationLooped() const { return mLoopAnimation != 0; }

protected:
    VString mPathKey;                          // editor "mPathKey": the engine path to fly
    float mRollSmoothing = 0.8f;               // editor "mRollSmoothing", 0.01 to 0.99
    float mZAddon = 200.0f;                    // editor "mZAddon"
    float mSpeed = 0.01f;                      // editor "mSpeed": path progress per second
    float mLookAhead = 1.5f;                   // editor "mLookAhead", seconds
    float mPositionSmoothing = 0.75f;          // editor "mPositionSmoothing", 0.01 to 0.99
    int mLoopEnabled = 1;                      // editor "mLoopEnabled"
    int mEngineType = 0;                       // editor "mEngineType"
    VString mSequenceName;                     // editor "mSequenceName"
    VString mSwayConfigName;                   // editor "mSwayConfigName": settings key of the sway
    int mLoopAnimation = 0;                    // editor "mLoopAnimation"; not in the level record

private:
    // What loading derives from the level's values, from a record or from a scene's texts.
    void ApplyLoadedPlaneFields();
    const cAirplaneClass* GetAirplaneClass() const;
    bool HasFlyablePath() const { return mPath && mPath->GetPathNodeCount() >= 2; }
    void SamplePath(VisVector_cl& p0, VisVector_cl& p1, VisVector_cl& p2, VisVector_cl& tangent);
    bool PathPoint(float t, VisVector_cl& point, VisVector_cl* tangent) const;
    float SpeedMultiplier();
    void MoveTo(const VisVector_cl& position, const VisMatrix3x3_cl& rotation);
    void UpdateFlight();
    void UpdateDive();
    void UpdatePassengers();
    void UpdateEngineSound();
    void CreateEngineEmitters();
    void ReleaseEmitters();
    void KillPassengers();

    cAirplaneSway mSway;
    VSmartPtr<VisPath_cl> mPath;
    VSmartPtr<VisParticleEffect_cl> mEmitters[MAX_EMITTERS];
    VisVector_cl mEmitterOffsets[MAX_EMITTERS];
    int mEmitterCount = 0;                     // emitter places taken (an effect may be missing)
    VSmartPtr<VisParticleEffect_cl> mDeathSmoke;
    float mSpeedMuls[SPEED_MUL_NODES];
    uint8_t mSpeedMulsOn = 0;
    cPassengerList mPassengers;
    float mProgress = 0.0f;
    float mDiveElapsed = 0.0f;
    VisVector_cl mDirection{1.0f, 0.0f, 0.0f, 0.0f};
    VisVector_cl mSmoothedPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    float mRoll = 0.0f;
    float mYaw = 0.0f;
    float mYawRate = 0.0f;
    float mBank = 0.0f;
    float mBankChange = 0.0f;
    float mTargetSpeed = 0.0f;
    float mSpeedRampTime = 0.0f;
    int32_t mLoopThisUpdate = 1;
    int32_t mEmitterCountdown = 0;
    int32_t mEffectSource = 22;
    cSoundInstance mEngineSound;
    VString mEngineSoundEvent;                 // the class's third-person engine sound; set at load
    float mEngineRPM = 0.0f;
    uint8_t mEngineSoundPending = 1;
    float mDiveGravity = 5.0f;
    float mVerticalSpeedFloor = 100.0f;
    float mDiveDuration = 1.0f;
    float mExplodeTime = 10.0f;
    float mDiveTurnRate = 15.0f;
    float mDiveRollRate = 5.0f;
    bool mKillSent = false;

public:
    // A plane linked to another entity stays where it is and plays its animation sequence
    // instead of flying a path; it runs while that entity is active. A plane the scene sets on
    // an entity (its parent) rides with it and is linked to it when it loads.
    void SetLinkedEntity(const cRefTargetEntity* entity);
    cRefTargetEntity* GetLinkedEntity() const { return mLinkedEntity.Get(); }
    // The running animation sequence; null when none plays.
    const VisSkeletalAnimControl_cl* GetSequenceControl() const { return mSequence.GetPtr(); }

private:
    void StartSequence();
    // The linked entity's activity, or -1 without a linked entity.
    int LinkedActivity() const;

    cEntityHandle mLinkedEntity;
    VSmartPtr<VisSkeletalAnimControl_cl> mSequence;
};
