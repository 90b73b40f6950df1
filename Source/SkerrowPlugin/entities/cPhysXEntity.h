#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Physics/vPhysXSleepNotify.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisQuaternion_cl.h"
#include "Vision/VisVector_cl.h"
#include "entities/cEntityHandle.h"
#include "entities/cRefTargetEntity.h"
#include "net/cNetIdentity.h"

class cComponentManagerBase;
class cCopyTransformToVision;
class cEntityMeshLoader;
class cEntityMeshUnloader;
class cEntityVisibility2;
class cEntityClass;
class cSettingsDatabase;
class VisLightSource_cl;
class VolumetricCone_cl;
class vPhysXActor;
class vPhysXScene;
struct cDamageInfo;
struct cSpotlightDefLight;
struct vPhysXContactReport;
struct vPhysXShapeDesc;
struct VModelInfo;

// Engine message: the editor asks for a drop-down variable's values. First parameter:
// the variable's hint list name; second: a std::vector<VString>* to append to.
constexpr int VIS_MSG_EDITOR_GET_DROPDOWN = 11009;

// A record in a fixed-capacity component manager. The manager is null while that
// component type is not part of the game yet; the link then never holds a slot.
struct cComponentLink
{
    void Remove();                              // nothing while it holds no slot
    void SetPaused(bool paused) const;

    cComponentManagerBase* mManager = nullptr;
    int32_t mSlot = -1;
    const void* mOwner = nullptr;
};

// The body an entity builds its actor from: shape kind, box, offset and mass. The entity
// owns it; the actor made from it is rebuilt on every physics load.
struct cPhysXRigidBody
{
    static constexpr int GEOM_BOX = 0;
    static constexpr int GEOM_DESCRIPTION = 2;     // shapes of the physics description
    static constexpr int GEOM_RENDER_MODEL = 3;    // 3 and 4 are built from the render model
    static constexpr int GEOM_RENDER_MODEL_ALT = 4;
    static constexpr int GEOM_KEEP_OFFSET = 5;     // box whose local offset survives a physics load
    static constexpr int GEOM_CUSTOM_MESH = 6;

    int mGeometry = GEOM_BOX;
    VisVector_cl mBoxSize{100.0f, 100.0f, 100.0f, 0.0f};
    VisVector_cl mLocalOffset{0.0f, 0.0f, 0.0f};
    float mMass = 1.0f;
    float mDensity = 1.0f;
    VSmartPtr<VDynamicMesh> mCustomMesh;
    // A body of kind GEOM_KEEP_OFFSET with a radius above 0 is an upright capsule at the
    // local offset: the radius and the straight part's length.
    float mCapsuleRadius = 0.0f;
    float mCapsuleHeight = 0.0f;
};

// One light an entity made from a spotlight definition; the references keep light and cone.
struct cEntityLightRecord
{
    VSmartPtr<VisLightSource_cl> mLight;
    VSmartPtr<VolumetricCone_cl> mCone;        // null when the light has none
    int mLightKind = 0;
};

// Every game object with a model, a class configuration and, as a rule, a rigid body.
// The scene owns it; the physics layer tells it when its body sleeps or wakes.
class cPhysXEntity : public cRefTargetEntity, public vPhysXSleepNotify, public cNetIdentity
{
    V_DECLARE_DYNCREATE(cPhysXEntity)
    V_DECLARE_VARTABLE(cPhysXEntity)
    friend struct cRagdoll;   // builds its bodies as bare physics objects

public:
    static constexpr int PICKUP_COLLECTIBLE = 9;
    static constexpr int DEFAULT_COLLISION_GROUP = 10;
    static constexpr int PHYSICS_DYNAMIC = 0;
    static constexpr int PHYSICS_STATIC = 1;
    static constexpr int PHYSICS_KINEMATIC = 2;
    static constexpr int LOD_FAR = 0;
    static constexpr int LOD_MIDDLE = 1;
    static constexpr int LOD_FULL = 2;
    static constexpr uint32_t REMOVAL_REMOVE = 1u;
    static constexpr uint32_t REMOVAL_HIDE = 2u;
    static constexpr uint32_t REMOVAL_DROP_ACTOR = 4u;
    static constexpr int PICKUP_BOMB = 6;
    static constexpr int INACTIVE_COLLISION_GROUP = 13;
    static constexpr uint32_t ENTITY_FLAG_PICKUP = 0x200u;   // engine entity flag while a pick-up
    static constexpr int CAN_REMOVE_PHYSICS_SUSPENDED = -99;
    static constexpr float WAKE_SECONDS = 0.4f;

    // Level entities pass listed; bullets, pooled and re-listed later, do not.
    explicit cPhysXEntity(bool listed = true);
    ~cPhysXEntity() override;

    void Serialize(VArchive& archive) override;
    void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
    bool WantsDeserializationCallback() const override;
    void OnDeserializationCallback() override;
    void OnSceneVariablesApplied() override;
    // The model a scene names is the entity's model file.
    void SetModelFileName(const char* fileName) override;
    void InitFunction() override;

    void OnSleep() override;
    void OnWake() override;

    virtual void VisibleFrameTick() {}
    // Gives the entity a box body around its model; answers the class configuration.
    virtual cEntityClass* CreateRigidBody();
    // Finds the body's shapes once, then (re)builds the actor at the entity's pose.
    virtual void LoadPhysics();
    virtual const char* GetDefaultSettingsKey() const { return "PhysXEntity"; }
    // The "EntityClass" value a settings group must carry to configure this class.
    virtual const char* GetEntityClassName() const { return "Indestructible_Dynamic"; }
    virtual void OnLoaded() {}
    virtual void ApplyEntityClass();
    virtual void ReapplyEntityClass();
    // Simulated and thinking again: collisions back on, frozen locks off, woken briefly.
    virtual void Awaken();
    // Off the active list, not thinking, frozen and asleep without collisions.
    virtual void MakeDormant();
    // In play or out of it: hidden in group 13 with every component paused, or back.
    virtual void SetActive(bool active);
    virtual void OnWinchPickUp();
    virtual void OnWinchDrop();
    virtual void OnHit(const cDamageInfo& damage, float delaySeconds) {}
    virtual void Freeze();
    // Attached to a carrier as its dependent: the body goes kinematic and moves with it.
    virtual void FreezeAsDependent() { Freeze(); }
    virtual void ReloadPhysics();
    virtual void OnVisibilityChanged(bool visible) {}
    // Builds and loads the configuration this class uses for `settingsKey`; owned by the
    // caller until the class registry takes it.
    virtual cEntityClass* CreateEntityClass(const char* settingsKey);
    virtual void SetLod(int lodLevel);
    virtual void OnLodChanged() {}
    virtual void OnContactKindA(void* partner, const vPhysXContactReport& contact) {}
    virtual void OnContactEntity(VisBaseEntity_cl* partner, const vPhysXContactReport& contact) {}
    virtual void OnContactKindB(void* partner, const vPhysXContactReport& contact) {}
    virtual void OnContactKindC(void* partner, const vPhysXContactReport& contact) {}

    // The random kick of a dying body, from the class's explode add-ons; a hit by anything
    // but the machine gun adds the rocket add-ons.
    void ApplyDeathLaunch(int lastWeaponType);
    // Applies the removal flags after a destruction: remove or hide, then drop the actor.
    void FinishRemoval();
    void RemovePhysicsActor();
    void StopThinking();
    // Pick-up list entry, pick-up component and engine flag 0x200 kept together.
    void SetPickupable(bool pickupable);
    void SetBuoyancy(bool on, bool waterCheck);
    void SetCanRemovePhysics(bool allowed);
    int GetCanRemovePhysics() const { return mCanRemovePhysics; }
    bool IsAwake() const { return mAwake; }
    void SetStayAwake(bool stayAwake) { mStayAwake = stayAwake; }
    uint32_t GetEntityFlags() const { return mEntityFlags; }
    bool AreCollisionsOn() const { return mCollisionsOn; }
    int GetSavedCollisionGroup() const { return mSavedCollisionGroup; }
    const VisVector_cl& GetLastPosition() const { return mLastPosition; }

    // The body and its actor; each does nothing without an actor unless said otherwise.
    void SetVelocity(const VisVector_cl& velocity);         // dynamic, not kinematic
    void SetAngularVelocity(const VisVector_cl& velocity);
    VisVector_cl GetAngularVelocity() const;                // zero without an actor
    // Without an actor, from the tracked positions of the last two steps.
    VisVector_cl GetVelocity() const;
    VisVector_cl GetPhysicsPosition() const;                // the entity's position without an actor
    bool IsDynamic() const;
    void SetBoxSize(const VisVector_cl& size);              // the body's; used at the next load
    void SetLocalOffset(const VisVector_cl& offset);
    void SetRigidBodyGeometry(int geometry);
    // Stored for the next load and set on both actors; unchanged and not forced: nothing.
    void SetCollisionGroup(int group, bool force = false);
    int GetCollisionGroup() const { return mCollisionGroup; }
    // Bit g set: the actor may touch group g. Forwarded to the actor; nothing without one.
    void SetCollisionBitmask(uint32_t mask);
    // The model box's volume (unscaled) times the class's collision density; 1 without a model.
    float GetCollisionSize() const;
    // The identifier of the shape group cooked for the model the body's shapes come from,
    // at the entity's scaling; true when the physics module holds that group already.
    [[nodiscard]] bool FindCookedShapeGroup(VString& id) const;
    // True when that group is cooked already; otherwise the background loader is asked for it
    // and tells the entity with the kind once it is read.
    [[nodiscard]] bool FindOrRequestCookedShapeGroup(int notifyKind);
    // Terrain above the mission's water there: a dropped item lies on land instead of floating.
    static bool IsOverLand(const VisVector_cl& position);
    // After the scene loaded: under a unit, an air plane or a moving body, ride with it.
    void RideWithMovingParent();
    // The shapes of the body's model list, cooked once per model and scaling; null when the
    // body keeps its box.
    const std::vector<vPhysXShapeDesc>* CookedShapes(const VModelInfo* model) const;
    void EnableCollision();
    // Keeping contacts, the partner is still reported but not pushed.
    void DisableCollision(bool keepContacts);
    void SetPhysicsFrozen(bool frozen);
    void WakeUp();
    void PutToSleep();
    void RaiseBodyFlag(uint32_t flag);
    void ClearBodyFlag(uint32_t flag);
    void RaiseActorFlag(uint32_t flag);
    void ClearActorFlag(uint32_t flag);
    void SetMass(float mass);                               // not positive and finite: ignored
    float GetMass() const { return mMass; }
    void MoveGlobalPosition(const VisVector_cl& target);    // kinematic actors only
    void SetPose(const VisVector_cl& position, const VisMatrix3x3_cl& rotation);
    // The body's position with an actor (the model follows it), else the model's, tracked.
    void SetPosition(const VisVector_cl& position);
    // Body and model at once, with the position history reset.
    void Teleport(const VisVector_cl& position);
    void SetRotation(const VisMatrix3x3_cl& rotation);
    void SetRotationNoWake(const VisMatrix3x3_cl& rotation);
    void TeleportRotation(const VisMatrix3x3_cl& rotation);
    // Turns the entity to look along the direction; a zero direction is ignored.
    void SetLookDirection(const VisVector_cl& direction);
    void TrackPosition(const VisVector_cl& position);
    void ResetPositionHistory(const VisVector_cl& position);
    void TrackRotation(const VisMatrix3x3_cl& rotation);
    void ResetRotationHistory(const VisMatrix3x3_cl& rotation);
    const VisVector_cl& GetTrackedPosition() const { return mTrackedPositions[1]; }
    const VisQuaternion_cl& GetTrackedRotation() const { return mTrackedRotations[1]; }
    const VisVector_cl& GetPreviousTrackedPosition() const { return mTrackedPositions[0]; }
    const VisQuaternion_cl& GetPreviousTrackedRotation() const { return mTrackedRotations[0]; }
    void RemoveRagdollComponent();
    // Freezes the ragdoll where it lies and removes its record.
    void StopRagdoll();
    // The skeleton falls as a ragdoll with the hips launched. Nothing when one runs already;
    // false when the ragdolls are all taken or the skeleton cannot make one: the entity then
    // loses its actor and is hidden. keepOwner: the entity moves along and is only frozen.
    [[nodiscard]] bool StartRagdoll(const VisVector_cl& launchVelocity, const VisVector_cl& launchSpin,
                                    bool keepOwner);
    // Back to the pose the ragdoll started from, to fall again; nothing without one.
    void ResetRagdollPose();
    [[nodiscard]] bool HasRagdoll() const;

    // Lights from the definition tables by model file and spotlight key.
    void SetUpSpotlights();
    void SetUpModelLights();
    void CreateSpotlight(const cSpotlightDefLight& definition);
    void ReleaseLights();
    void SetLightKindVisible(int lightKind, bool on);
    void SetAllLightsVisible(bool on);
    const std::vector<cEntityLightRecord>& GetLights() const { return mLights; }
    const std::vector<int32_t>& GetModelLightIds() const { return mModelLightIds; }
    void SetPickupType(int pickupType);
    uint32_t GetRemovalFlags() const { return mRemovalFlags; }
    void AddRemovalFlags(uint32_t flags) { mRemovalFlags |= flags; }

    // Binds the entity to the shared configuration of the key, creating it on first use.
    void SetSettingsKey(const char* settingsKey);
    // Replaces the settings key with the model's default key (empty when it has none).
    void ResolveSettingsKeyByModel();
    // The player that owns the entity read from the level when `playerCount` players play: the
    // "PlayerEntity" is player 0 (1 to 3 with the script id "PlayerEntity2" to "PlayerEntity4"),
    // every other one takes its turn; -1 with no players.
    [[nodiscard]] int ChooseNetworkOwner(uint32_t playerCount) const;
    int GetNetworkOwner() const { return static_cast<int>(GetNetId() >> 14); }
    void SetTransform(const VisVector_cl& position, const VisMatrix3x3_cl& rotation);
    // Takes a record another entity attached to this one; it is removed with the entity.
    void AddComponentLink(cComponentManagerBase* manager, int32_t slot, const void* owner);
    void SetListed(bool listed);
    // The destructible entity at or above the attach parent that carries this one.
    const cEntityHandle& GetCarrier() const { return mCarrier; }
    void SetCarrier(const cEntityHandle& carrier) { mCarrier = carrier; }

    // The level for a camera at that distance: full model nearer than "LODDistance_0",
    // the middle model nearer than "LODDistance_1", the far model beyond.
    [[nodiscard]] static int ChooseLodLevel(float distance, const cEntityClass* entityClass);
    void SetLodForDistance(float distance) { SetLod(ChooseLodLevel(distance, mEntityClass)); }
    void SetLodBaseName(const char* baseName, bool useIt)
    {
        mLodBaseName = baseName;
        mUseLodBaseName = useIt;
    }
    int GetLodLevel() const { return mLodState ? *mLodState : -1; }
    void UpdateCachedBounds(bool reset);
    void ReapplyBoxScale();
    VisVector_cl GetCenterOfMassPosition() const;
    // Loads the model file's mesh now; false when the model table has no such model.
    [[nodiscard]] bool SetMeshFromModelFile();
    void SetMesh(VDynamicMesh* mesh) { mMesh = mesh; }
    // The skin variant the class configuration names, on the model the entity has; nothing
    // without a model or a variant. A player's unit takes the chosen one when it is taken.
    void ApplyClassSkin();
    // The streaming and view records the entity holds; null when it has none.
    cEntityMeshLoader* GetMeshLoader() const;
    cEntityMeshUnloader* GetMeshUnloader() const;
    cEntityVisibility2* GetVisibility() const;
    cCopyTransformToVision* GetCopyTransformToVision() const;
    // The entity's record, made when it has none; null when the manager is full.
    cEntityMeshLoader* GetOrCreateMeshLoader();
    cEntityMeshUnloader* GetOrCreateMeshUnloader();
    cCopyTransformToVision* GetOrCreateCopyTransformToVision();
    void RemoveCopyTransformToVision();
    // The loader gave the entity its model: the loader goes, and a static base entity
    // without a parent gets an unloader that knows the model's path.
    void OnModelStreamedIn();
    VDynamicMesh* GetMesh() const { return mMesh.GetPtr(); }
    VDynamicMesh* GetCollisionModel() const { return mCollisionModel.GetPtr(); }
    cPhysXRigidBody* GetRigidBody() const { return mRigidBody.get(); }
    int GetPhysicsDescState() const { return mPhysicsDescState; }
    int GetPhysicsType() const { return mPhysicsType; }
    // Static, dynamic or kinematic; takes effect at the next physics load.
    void SetPhysicsType(int physicsType) { mPhysicsType = physicsType; }
    float GetRadius() const { return mRadius; }
    const VisVector_cl& GetBoundsCentre() const { return mBoundsCentreHistory[1]; }
    const VisVector_cl& GetPreviousBoundsCentre() const { return mBoundsCentreHistory[0]; }
    const VisVector_cl& GetUnscaledBoxSize() const { return mBoxSize; }

    const VString& GetSettingsKey() const { return mSettingsKey; }
    const VString& GetSpotlightKey() const { return mSpotlightKey; }
    const VString& GetModelFile() const { return mModelFile; }
    void SetModelFile(const char* modelFile) { mModelFile = modelFile; }
    cEntityClass* GetEntityClass() const { return mEntityClass; }
    int GetPickupType() const { return mPickupType; }
    bool IsActive() const { return mActive != 0; }
    bool IsFrozen() const { return mFrozen; }
    bool IsListed() const { return mListed; }
    bool IsWinched() const { return mWinched; }
    void SetWinched(bool winched) { mWinched = winched; }
    float GetWinchContact() const { return mWinchContact; }
    vPhysXActor* GetActor() const { return mActor; }
    const VisVector_cl& GetStoredPosition() const { return mStoredPosition; }
    const VisMatrix3x3_cl& GetStoredRotation() const { return mStoredRotation; }
    const VisVector_cl& GetModelBoxMin() const { return mModelBoxMin; }
    const VisVector_cl& GetModelBoxMax() const { return mModelBoxMax; }

    // The support records that keep a simulated body sane: render copy, buoyancy, the two
    // under-water watches and the no-physics wait.
    void EnsureCopyPhysicsToRender();
    [[nodiscard]] bool HasCopyPhysicsToRender() const;
    [[nodiscard]] bool HasBuoyancy() const;
    void EnsureRemoveUnderWater();
    void EnsureDisableUnderWater();
    [[nodiscard]] bool HasRemoveUnderWater() const;
    [[nodiscard]] bool HasDisableUnderWater() const;
    // Nothing in the game puts an entity into the no-physics wait (and the wait's pass runs only
    // in the ragdoll test state); the pass's tests add the record here.
    void EnsureNoPhysics();
    [[nodiscard]] bool HasNoPhysics() const;
    cComponentLink& CopyPhysicsToRenderLink() { return mCopyPhysicsToRender; }
    cComponentLink& BuoyancyLink() { return mBuoyancy; }
    cComponentLink& RemoveUnderWaterLink() { return mRemoveUnderWater; }
    cComponentLink& DisableUnderWaterLink() { return mDisableUnderWater; }
    cComponentLink& NoPhysicsLink() { return mNoPhysics; }
    // Above 0: the entity waits without an actor until the view comes near.
    int GetPhysicsByRangeState() const { return mPhysicsByRangeState; }
    void SetPhysicsByRangeState(int state) { mPhysicsByRangeState = state; }
    // Where the entity was put while it had no actor.
    const VisVector_cl& GetPendingPosition() const { return mPendingPosition; }
    void SetPendingPosition(const VisVector_cl& position) { mPendingPosition = position; }
    // After a level load: a free body sinking far below the water later loses its physics.
    void WatchUnderWaterAtLoad();

    // Handles of the physics entities that are awake and listed, in listing order.
    static const std::vector<cEntityHandle>& GetActiveList();
    // Handles of the entities offered as pick-ups, read by the winch and the HUD.
    static const std::vector<cEntityHandle>& GetPickupList();
    // Leaving a level empties both lists and frees their storage.
    static void ClearGlobalLists();

protected:
    // A level record's fields are in: check them, resolve the settings key through the
    // model and the class default, take the class configuration, the body and the pick-up
    // state. A scene file's load passes the values its variables set.
    void ApplyLoadedPhysXFields(VString settingsKey, int32_t pickupType, VString spotlightKey, VString modelFile,
                                VisVector_cl boxMin, VisVector_cl boxMax);
    // The actors belong to the entity from here on and are released with it.
    void SetActors(vPhysXActor* actor, vPhysXActor* secondActor);
    void ResetTrackedPose(const VisVector_cl& position, const VisMatrix3x3_cl& rotation);
    // Bullets override these: a spent bullet neither thinks on nor handles contacts.
    virtual bool KeepsThinkingWhenStopped() const { return false; }
    virtual bool HandlesContacts() const { return true; }
    static void ListActive(const cEntityHandle& handle, bool listed);
    static std::vector<cEntityHandle>& PickupListStorage();
    // "None", then every definition and fake light set that lists the model, each once.
    static void AppendSpotlightKeyChoices(const char* modelFile, std::vector<VString>& values);
    void PauseComponents(bool paused);

    VisVector_cl mStoredPosition;
    VisMatrix3x3_cl mStoredRotation;
    int32_t mPhysicsDescState = 0;             // 0 not looked for, 1 none, 2 file, 3 collision model
    cComponentLink mRemoveUnderWater;
    cComponentLink mDisableUnderWater;
    cComponentLink mRagdoll;
    cComponentLink mBuoyancy;
    cComponentLink mCopyPhysicsToRender;
    cComponentLink mNoPhysics;
    cComponentLink mPickupChangesBombHp;
    cComponentLink mPickup;
    cComponentLink mEntityLight;
    cComponentHandleSlot mCopyTransformToVision;
    cComponentHandleSlot mVisibility;
    cComponentHandleSlot mDropItemToArea;
    cComponentHandleSlot mMeshLoader;
    cComponentHandleSlot mMeshUnloader;
    std::vector<cComponentLink> mExtraComponentLinks;
    vPhysXActor* mActor = nullptr;             // owned: released through its scene
    vPhysXActor* mSecondActor = nullptr;       // owned likewise; subclasses use it
    int mActive = 1;                           // editor variable of units
    int32_t mSavedCollisionGroup = DEFAULT_COLLISION_GROUP;
    VisVector_cl mLastPosition;
    bool mCollisionsOn = true;
    cEntityHandle mCarrier;
    cEntityClass* mEntityClass = nullptr;      // shared; the class registry owns it
    VString mSettingsKey;
    VString mSpotlightKey;
    VString mModelFile;
    VString mLodBaseName;
    VisVector_cl mModelBoxMin;
    VisVector_cl mModelBoxMax;
    bool mDeferredMesh = false;
    VisVector_cl mBoxSize{0.0f, 0.0f, 0.0f, 0.0f};
    bool mListed = true;
    bool mFrozen = false;
    bool mAwake = true;
    bool mStayAwake = false;
    bool mKeyResolvedByModel = false;
    uint32_t mRemovalFlags = 0;                // bit 0 remove, bit 1 hide, bit 2 drop the actor
    float mMass = -1.0f;
    float mRadius = 100.0f;
    VisVector_cl mBoundsCentre;
    VisVector_cl mBoundsCentreHistory[2];      // previous, current
    VisVector_cl mCentreOfMass;
    VisVector_cl mCentreOfMassHistory[2];
    int mPickupType = 0;                       // index into the pick-up kinds, 0 none
    bool mWinched = false;
    float mWinchContact = 0.0f;                // 1 once anything touched the winched entity
    int32_t mCanRemovePhysics = 0;             // 1 may, -1 may not, -99 suspended while winched
    std::unique_ptr<int32_t> mLodState;        // only classes that switch LOD have one
    bool mLodMeshAvailable = true;
    bool mUseLodBaseName = false;
    std::vector<cEntityLightRecord> mLights;
    std::vector<int32_t> mModelLightIds;       // handles of the level's fake light batch
    int32_t mCollisionGroup = DEFAULT_COLLISION_GROUP;
    uint32_t mEntityFlags = 0;
    std::unique_ptr<cPhysXRigidBody> mRigidBody;
    VSmartPtr<VDynamicMesh> mMesh;
    VSmartPtr<VDynamicMesh> mCollisionModel;   // shared through the model table's cache
    int mPhysicsType = PHYSICS_DYNAMIC;
    int32_t mRigidBodyGeometry = -1;
    VisVector_cl mTrackedPositions[2];         // previous, current
    VisQuaternion_cl mTrackedRotations[2];
    int mPhysicsByRangeState = 0;
    VisVector_cl mPendingPosition;

    // ---- The mission's drop into an area that watches this entity, when there is one.
public:
    cComponentHandleSlot& DropItemToAreaSlot() { return mDropItemToArea; }
    const cComponentHandleSlot& DropItemToAreaSlot() const { return mDropItemToArea; }
    // A carried bomb's hit points: a collision on the hook leaves one point of damage pending.
    float mPendingCarryDamage = 0.0f;
    cComponentLink& BombHPLink() { return mPickupChangesBombHp; }
    cComponentLink& PickupLink() { return mPickup; }

    // ---- A capsule body: radius and straight length, used by the next physics load.
public:
    void SetCapsule(float radius, float height);
};

// Plug-in start and end: the notification queue's flush switches physics entities through
// cPhysXEntity::SetActive while installed; other entities' requests are dropped.
void PhysXEntity_InstallNotifySwitch();
void PhysXEntity_UninstallNotifySwitch();
