#pragma once
#include "ai/units/cAiUnit.h"
#include "ai/ground/cTankTurret.h"
#include "audio/cSoundInstance.h"
#include "audio/cSoundParameter.h"
#include "entities/cEntityHandle.h"

#include "Vision/VisSkeletalAnimation.h"

#include <memory>

class cTankClass;
class cTankDriver;
struct ZipLoadRequest;

// The land vehicle unit: tanks, carriers, cars, trucks, swimming vehicles and parked aircraft.
class cTankAI : public cAiUnit
{
    V_DECLARE_DYNCREATE(cTankAI)
    V_DECLARE_VARTABLE(cTankAI)

public:
    // Gunner types: "None" and the 22 infantry models of the editor's list.
    static constexpr int GUNNER_TYPE_COUNT = 23;

    explicit cTankAI(int team = TEAM_ENEMY, float range = DEFAULT_RANGE);

    void Serialize(VArchive& archive) override;
    const char* GetDefaultSettingsKey() const override { return "Bmp3Normal"; }
    const char* GetEntityClassName() const override { return "Unit_LandVehicle"; }

    int GetGunnerType() const { return mGunnerType; }
    float GetForcedReachThreshold() const { return mForcedReachThreshold; }
    // The crew figure in the hatch: shown while a soldier sits in the tank.
    void SetCrewVisible(bool visible);
    bool IsCrewVisible() const { return mCrewVisible; }

protected:
    float mForcedReachThreshold = -1.0f;       // editor "mForcedReachThreshold"; not above 0 keeps the driver's
    int mGunnerType = 0;                       // editor "mGunnerType"

private:
    bool mCrewVisible = false;

    // Driving: the class, the driver, the body measures, swing, running gear, engine,
    // animation and the winch.
public:
    static constexpr int ANIM_IDLE = 0;
    static constexpr int ANIM_ATTACK = 1;
    static constexpr int ANIM_ATTACK2 = 2;
    static constexpr float DEFAULT_BODY_LENGTH = 80.0f;
    static constexpr float DEFAULT_BODY_WIDTH = 40.0f;

    cEntityClass* CreateEntityClass(const char* settingsKey) override;
    const cTankClass* GetTankClass() const;
    cTankDriver* GetTankDriver() const;
    void OnDeserializationCallback() override;
    void ThinkAlive() override;
    void OnWinchPickUp() override;
    void OnWinchDrop() override;
    // The body of a living vehicle is kinematic: its driver places it.
    void LoadPhysics() override;
    void Die() override;
    // Body length and width from the collision box (at least 10 and 5), 80 and 40 without.
    void MeasureBody();
    float GetBodyLength() const { return mBodyLength; }
    float GetBodyWidth() const { return mBodyWidth; }
    // The driver's swing offset of this step; the last two are kept for the render update.
    void RecordSwing(float x, float y);
    const VisVector_cl& GetSwing() const { return mSwing; }
    const VisVector_cl& GetPreviousSwing() const { return mPreviousSwing; }
    // Scrolls the tracks or rolls and steers the wheels (turn in radians per second).
    void AnimateRunningGear(float turn, float speed, float climbFactor);
    float GetTrackOffset(bool left) const { return left ? mTrackOffsets[0] : mTrackOffsets[1]; }
    void SetTrackSurfaces(int left, int right);
    // The engine's "rpm" from the body's speed, with the class's wobble.
    float ComputeEngineRpm(float speed, float gameSeconds) const;
    const cSoundParameter& GetEngineRpm() const { return mEngineRpm; }
    const cSoundInstance& GetEngineSound() const { return mEngineSound; }
    bool IsEngineSoundPlaying() const { return mEngineSoundPlaying; }
    void StartEngineSound();
    void StopEngineSound();
    // "idle", "attack", "attack2": a weapon fires once per attack cycle of a skeletal model.
    void UpdateAnimation();
    // A script's animation: looping, at the speed.
    void PlayAnimation(const char* name, float speed);
    bool IsReadyToFire();
    int GetAnimationState() const { return mAnimState; }
    const VString& GetPlayedAnimation() const { return mPlayedAnimation; }
    float GetPlayedAnimationSpeed() const { return mPlayedAnimationSpeed; }
    uint32_t GetWinchState() const { return mWinchState; }
    // The entity's game state, then the winch state; a loaded tank's driver stops where it stands.
    void SerializeGameState(VArchive& archive) override;
    // Old settings keys of levels: the current key and the skill to set; false when the key stays.
    static bool MapLegacySettingsKey(const char* key, const char*& newKey, const char*& skillName, const char*& skill);
    // In the level editor: rewrites an old key into a current one plus a skill.
    void UpdateLegacySettingsKey();
    // The tank's message slots (the driver's motion values).
    static void RegisterMessages();
    ~cTankAI() override;
    // The class's ground (or water) dust, spawned once while alive and attached to the tank.
    void EnsureDustEffect();
    void ReleaseDustEffect();
    // Twice the speed over the class's top speed, at most 1; 0 while the model is hidden.
    static float DustIntensity(float speed, float speedMax, bool modelShown);
    // Alpha and intensity by speed; far from the camera the dust pauses and stays behind.
    void UpdateDust(float cameraDistanceSq);
    VisParticleEffect_cl* GetDustEffect() const { return mDustEffect.GetPtr(); }

private:
    float mBodyLength = DEFAULT_BODY_LENGTH;
    float mBodyWidth = DEFAULT_BODY_WIDTH;
    VisVector_cl mPreviousSwing{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mSwing{0.0f, 0.0f, 0.0f, 1.0f};
    int mTrackSurfaces[2] = {-1, -1};
    float mTrackOffsets[2] = {0.0f, 0.0f};
    float mWheelRolls[2] = {0.0f, 0.0f};
    float mWheelSteer[2] = {0.0f, 0.0f};
    cSoundInstance mEngineSound;
    cSoundParameter mEngineRpm{"rpm", &mEngineSound};
    bool mEngineSoundPlaying = false;
    int mAnimState = ANIM_IDLE;
    int mAnimStarted = ANIM_ATTACK;
    bool mAnimLoops = false;
    bool mFireReady = false;
    VString mPlayedAnimation;
    float mPlayedAnimationSpeed = 0.0f;
    uint32_t mWinchState = 0;
    VSmartPtr<VisParticleEffect_cl> mDustEffect;

public:
    // The vehicles' HP change: a player's blow that brings the tank down counts toward the
    // player's achievements, as for helicopters.
    float ChangeHP(int percent, const VisVector_cl& position, bool fromPlayer) override;
    // Off takes the model away; on sets it again from the model file. The gunner figure
    // shows with the living, active tank only.
    void SetActive(bool active) override;
    // A shown model gets its pose (a living tank's) and its gunner figure; a hidden one hides
    // the gunner. An aircraft on the ground has neither.
    void OnModelChanged(bool shown) override;
    // A rebuilt body looks far down for the ground at its next probe.
    void ReloadPhysics() override;

    // ---- Turrets, wheel bones and the gunner (cTankAITurrets.cpp) ----
public:
    static constexpr int MAX_TURRETS = cTankTurretClassValues::MAX_TURRETS;
    // The turret records from the model's skeleton (one bone-less record without a mesh,
    // skeleton or skeleton use), and the wheel bones; runs at setup and activation.
    void FindTurretBones();
    // The gunner figure on the first turret, at the end of loading.
    void CreateGunner();
    // One step of turret motion; the alive-think runs it.
    void UpdateTurrets();
    // True outside the turret table; otherwise the yaw is within 0.05 rad of the request.
    bool IsAimedToFire(int turret) const;
    // A negative turret index aims them all.
    void AimTurretsAt(const VisVector_cl& point, int turret);
    void ResetTurretAim(int turret);
    // The barrel pitch as given, held for 5 steps against aiming.
    void SetTurretPitch(float angle, int turret) override;
    using cAiUnit::GetCachedWorldMatrix;
    // The barrel's world matrix (the turret bone's without a barrel), once a frame; the
    // unit's own for a bone-less turret and past the table.
    const VisMatrix4x4_cl& GetCachedWorldMatrix(int turret) override;
    void SetGunnerVisible(bool visible);
    // The gunner figure leaves the scene (the vehicle's end).
    void ReleaseGunner();
    // Each drawn frame of a living vehicle: its bones and gunner from the state between the
    // last two steps, blended as the drawn body is.
    void VisibleFrameTick() override;
    // Render frame: the body bone swung by the body's swing (x, y) with the turret and barrel
    // bones riding on it, turned by the blended angles; then the gunner placed with that swing.
    void UpdateTurretBones(const VisVector_cl& bodySwing);
    // Every wheel bone rolled by the running gear, the front pair also steered.
    void PoseWheelBones();
    // As drawn: the roll of "wheel2" about its axle (0 to 360) and the yaw of "wheel11" against
    // the body, in degrees; false without both bones posed.
    [[nodiscard]] bool GetDrawnWheelAngles(float& rollDegrees, float& steerDegrees) const;
    void PlaceGunner(const VisVector_cl& bodySwing);
    VisVector_cl GetTurretPointInWorld(int turret, const VisVector_cl& localPoint) const;
    int GetTurretCount() const { return mTurretCount; }
    // Null past the table.
    const cTankTurret* GetTurret(int turret) const;
    int GetBaseBone() const { return mBaseBone; }
    const cTankWheelBones* GetWheelBones() const { return mWheelBones.get(); }
    cTankWheelBones* GetWheelBones() { return mWheelBones.get(); }
    VisBaseEntity_cl* GetGunnerEntity() const { return mGunner.mEntity; }
    const VString& GetGunnerModelPath() const { return mGunnerModelPath; }
    const VisVector_cl& GetGunnerWorldPosition() const { return mGunnerWorldPos; }
    // The class's turret values, taken from the class once it has one; the defaults until then.
    const cTankTurretClassValues& GetTurretClassValues();
    // The weapons aim through the turrets.
    bool IsWeaponAttachPointAimed(int attachPoint) const override { return IsAimedToFire(attachPoint); }
    void AimWeaponAttachPoint(const VisVector_cl& point, int attachPoint) override { AimTurretsAt(point, attachPoint); }
    void ReleaseWeaponAttachPoint(int attachPoint) override { ResetTurretAim(attachPoint); }

private:
    cTankTurret mTurrets[MAX_TURRETS];
    int mTurretCount = 0;
    int32_t mBaseBone = -1;
    std::unique_ptr<cTankWheelBones> mWheelBones;
    cTankGunnerFigure mGunner;
    VString mGunnerModelPath;
    VisVector_cl mGunnerWorldPos{0.0f, 0.0f, 0.0f, 1.0f};
    cTankTurretClassValues mTurretClass;
    bool mTurretClassSet = false;

    // ---- Death, wreck and return (cTankAILife.cpp): the gunner falls as a ragdoll, the
    // wreck plays "die", settles and sinks; infantry under the tracks dies.
public:
    static constexpr int ANIM_DIE = 3;
    static constexpr float WRECK_SETTLE_HEIGHT = 30.0f;
    void ThinkDead() override;
    void Respawn(const VisVector_cl& position, const VisMatrix3x3_cl& rotation) override;
    void OnContactEntity(VisBaseEntity_cl* partner, const vPhysXContactReport& contact) override
    {
        OnPartCollision(partner, contact);
    }
    // Hostile infantry touched is run over; a player's vehicle takes no hits from falling parts.
    void OnPartCollision(VisBaseEntity_cl* partner, const vPhysXContactReport& contact);
    // The gunner figure's model with its "_pic.Model" end (10 characters) made ".Model"; empty
    // for a shorter name.
    static VString RagdollModelOf(const char* figureModel);
    cPhysXEntity* GetGunnerRagdoll() const;
    bool IsWreckSettled() const { return mWreckSettled; }
    // Shown with the living, active tank whose gunner kind has a figure.
    void RefreshGunnerVisibility();
    const VisSkeletalAnimControl_cl* GetAnimationControl() const { return mAnimControl.GetPtr(); }
    // A firing weapon asks for "attack" (nothing while an earned shot waits).
    void RequestAttackAnimation();
    // The selected primary or secondary weapon firing asks for "attack".
    void RequestAttackWhileFiring();
    // The background-load kind that brings a wreck's shape.
    static constexpr int LOAD_KIND_WRECK_SHAPE = 7;
    // The dead tank's body takes its model's shape when the class's kill effect for the last
    // damage keeps a fix model with physics, on land, and the body is a plain box.
    bool TakesWreckShape() const;
    // A wreck shape read for a dead tank rebuilds its body and launches it again.
    void OnEntityEvent(ZipLoadRequest* request) override;
    // A vehicle's weapon shoots once per finished "attack" while an animation control runs.
    bool IsShotAllowed() override { return IsReadyToFire(); }
    // The model's texture-offset passes, and the two track surfaces among them.
    void PrepareTrackSurfaces();

private:
    void CreateGunnerRagdoll();
    void RemoveGunnerRagdoll();
    // Starts the named skeletal animation and holds its control; no sequence of that name
    // leaves none.
    void StartSkeletalAnimation(const char* name, bool looped, float speed);
    void AdvanceAnimation();
    // The first alive step starts "idle" again.
    void ResetAnimation();
    void SwitchToWreckShape();
    // An inactive tank has no model; it comes back from the model file with its bones and passes.
    void TakeModelAway();
    void RestoreModel();

    cEntityHandle mGunnerRagdoll;
    VSmartPtr<VisSkeletalAnimControl_cl> mAnimControl;
    bool mWreckSettled = false;
    float mDeadSeconds = 0.0f;
};
