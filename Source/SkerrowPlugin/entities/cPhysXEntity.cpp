/*
 * Runs the life of a level entity that can own a physics body. Loaded or scene-set fields funnel
 * through ApplyLoadedPhysXFields, which settles the settings key, picks the shared entity class
 * and prepares an unscaled body description; LoadPhysics later turns that description into an
 * actor in the physics scene, so the first step must come before the second. Components, actors
 * and the two global handle lists refer back to the entity, and the destructor takes those ties
 * down. Contacts arrive as engine messages and sleep changes as direct calls from the actor. The
 * rest swaps detail models, tracks bounds and handles launch and removal at death.
 */
#include "entities/cPhysXEntity.h"

#include "mission/cDropItemToArea.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "SkerrowModule.h"
#include "states/cGameState.h"
#include "core/DebugLog.h"
#include "core/StringUtils.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/EntityClassRegistry.h"
#include "entities/cBaseEntityClass.h"
#include "entities/cDamageInfo.h"
#include "entities/cComponentCatalogue.h"
#include "entities/cComponentManagerBase.h"
#include "entities/cCopyTransformToVision.h"
#include "entities/cEntityMeshLoader.h"
#include "entities/cEntityMeshUnloader.h"
#include "entities/cEntityVisibility2.h"
#include "entities/cEntityAttachment.h"
#include "entities/cEntityClass.h"
#include "entities/cVornHelper.h"
#include "mission/cMission.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "player/cCollectibleManager.h"
#include "player/cPlayer.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXContactReport.h"
#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VArchive.h"
#include "Vision/VModelTable.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VolumetricCone_cl.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// The position of a name in this list is the number kept in mPickupType and written to the
// archive, so reordering the names would change the meaning of saved levels. Position 0 means no
// pick-up.
constexpr const char* PICKUP_KINDS = "Nem,Ammo,Health,Fuel,Vehicle,VehicleTime,Bomb,Score,Infantry,Collectible";
// Must equal the number of names in PICKUP_KINDS: ApplyLoadedPhysXFields accepts 0 to 9 and resets
// anything else to 0.
constexpr int PICKUP_KIND_COUNT = 10;
constexpr int NETWORK_STATE_IN_GAME = 5;
constexpr int NETWORK_STATE_LEVEL_LOADING = 6;
constexpr int MAX_CLASS_NAME_CHARS = 63;

// An exact comparison on three axes, with w ignored. It serves as the "not configured" test for
// the launch vectors, so even a tiny value on one axis counts as configured.
bool IsZero(const VisVector_cl& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// A magnitude between the two limits with a random sign: e in [0, 1) leans to the
// maximum, e in [-1, 0) gives the negative side.
float SignedAddon(float e, float minimum, float maximum)
{
    // With limits 2 and 10, e = 0.25 gives 0.5 + 7.5 = 8, while e = 0 gives the full 10.
    if (e >= 0.0f)
        return e * minimum + (1.0f - e) * maximum;
    // Here e is negative, so subtracting e * minimum adds to the magnitude before the sign is
    // turned. With limits 2 and 10, e = -0.25 gives -(7.5 + 0.5) = -8, and e = -1 gives -2.
    return -((e + 1.0f) * maximum - e * minimum);
}

// Grows the magnitude whatever the sign of extra: 3 with -2 becomes 5, and -3 with 2 becomes -5. A
// value of positive zero moves to the positive side.
float AwayFromZero(float value, float extra) { return value + std::copysign(std::fabs(extra), value); }

float SignedUnit(cMersenneTwister& random) { return random.NextFloat() * 2.0f - 1.0f; }

// The list is a local static, so it is built on first use and is ready even for an entity
// constructed during static initialisation. Callers get the one shared vector by reference and
// edit it in place.
std::vector<cEntityHandle>& ActiveList()
{
    static std::vector<cEntityHandle> active;
    return active;
}


// Linear search by exact name. An unknown name and an entry without a getter both yield null, and
// a cComponentLink with a null manager ignores Remove and SetPaused, so a missing manager only
// switches that component off.
cComponentManagerBase* FindFixedManager(const char* name)
{
    for (const cFixedManagerEntry& entry : ComponentCatalogue_GetFixedManagers())
        if (std::strcmp(entry.mName, name) == 0)
            return entry.mGetManager ? entry.mGetManager() : nullptr;
    return nullptr;
}


cSettingsDatabase* Settings() { return MyGameManager::GlobalManager().GetSettings(); }

cNetworkManager* Network() { return MyGameManager::GlobalManager().GetNetworkManager(); }

// The saved model name: one leading separator goes (a "\\" share prefix stays), and the
// engine's model suffix is added once.
VString SavedModelName(const VString& modelFile)
{
    // A lone separator is safe to test this way, since name[1] is then the terminator. For example
    // "\Models\Tank" is saved as "Models\Tank.Model", and an empty name stays empty because no
    // suffix is added to it.
    const char* name = modelFile.AsChar();
    if ((name[0] == '\\' || name[0] == '/') && name[1] != '\\')
        ++name;
    VString saved(name);
    if (!saved.IsEmpty() && !saved.EndsWith(".Model", false))
        saved += ".Model";
    return saved;
}

// Two class names configure the same class; the static destructibles answer to either.
bool IsSameEntityClass(const char* configured, const char* wanted)
{
    auto isStatic = [](const char* name)
    { return std::strcmp(name, "Destructible_Static") == 0 || std::strcmp(name, "Cover_Building") == 0; };
    return std::strcmp(configured, wanted) == 0 || (isStatic(configured) && isStatic(wanted));
}

// The model's name for the by-model groups: after the last backslash, up to the first dot.
VString ModelNameOf(const VString& modelFile)
{
    // Only a backslash counts as a separator; a name without one gives an empty result, which
    // ResolveSettingsKeyByModel takes as having nothing to look up. "Models\Tank.v2.Model" gives
    // "Tank", as the cut is at the first dot after the separator.
    const char* slash = std::strrchr(modelFile.AsChar(), '\\');
    if (!slash)
        return VString();
    const char* start = slash + 1;
    const char* dot = std::strchr(start, '.');
    const size_t length = dot ? static_cast<size_t>(dot - start) : std::strlen(start);
    return VString(start, static_cast<int>(length));
}

// The group is checked before it is fetched, so a missing group reads as an empty string and
// callers need just one test for "nothing configured".
const char* ValueIn(cSettingsDatabase& settings, const char* group, const char* key)
{
    return settings.HasGroup(group) ? settings.GetGroup(group).GetString(key) : "";
}

std::unique_ptr<cEntityClass> MakePhysXEntityClass(const char* settingsKey)
{
    return std::make_unique<cEntityClass>(settingsKey);
}

// Bullet refuses a flat box; a model flat on one axis still gets a centimetre of thickness.
constexpr float MIN_HALF_EXTENT = 0.5f;

// The cast yields null both when there is no physics module and when the module is of another
// kind. LoadPhysics then logs the fact and carries on without an actor.
vPhysXScene* PhysicsScene()
{
    auto* module = dynamic_cast<vPhysXModule*>(MyGameManager::GlobalManager().GetPhysicsModule());
    return module ? &module->GetScene() : nullptr;
}

// Finite values are not enough: min must not exceed max on any axis. That is how the reversed
// FLT_MAX box set by the constructor reads as "no box yet". A box of zero thickness passes.
bool IsValidBox(const VisVector_cl& min, const VisVector_cl& max)
{
    const float values[] = {min.x, min.y, min.z, max.x, max.y, max.z};
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    return min.x <= max.x && min.y <= max.y && min.z <= max.z;
}

// The name of model S with a suffix, S being the path up to its first '.'; false when it
// does not fit the engine's 256-character names.
VisVector_cl BoxCentre(const VisVector_cl& min, const VisVector_cl& max)
{
    return VisVector_cl((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
}

// The result is built from three components only, so callers do not get the w of either operand.
VisVector_cl MulPerAxis(const VisVector_cl& a, const VisVector_cl& b)
{
    return VisVector_cl(a.x * b.x, a.y * b.y, a.z * b.z);
}

// One box shape for the body: its size and offset for the box kinds, else the box of the
// model the shape is built from (the physics description's format is not ours to read).
bool BuildShape(const cPhysXRigidBody& body, const VisVector_cl& modelBoxMin, const VisVector_cl& modelBoxMax,
                const VisVector_cl& scaling, vPhysXShapeDesc& shape)
{
    // Sizes in the body are unscaled, so this is where the entity's scaling enters the shape. A
    // false return leaves the caller without a shape to use.
    VisVector_cl min;
    VisVector_cl max;
    switch (body.mGeometry)
    {
    // This kind covers both capsules and boxes: a positive capsule radius selects the capsule,
    // otherwise control falls through and the body's box size and offset are used.
    case cPhysXRigidBody::GEOM_KEEP_OFFSET:
        if (body.mCapsuleRadius > 0.0f)
        {
            // Round shapes take the mean of the scale factors, as the model shapes do.
            const float mean = (std::fabs(scaling.x) + std::fabs(scaling.y) + std::fabs(scaling.z)) / 3.0f;
            // A capsule cannot follow uneven scaling, so one factor serves both measures: a radius
            // of 10 under scaling (1, 1, 4) has a mean of 2 and becomes 20. Absolute values keep a
            // mirrored entity from getting a negative radius.
            const float radius = body.mCapsuleRadius * mean;
            const float height = std::fmax(body.mCapsuleHeight, 0.0f) * mean;
            // Scaling of zero on each axis, or a non-finite factor, would give a capsule the
            // physics cannot use. The test is made before the minimum radius is applied, which
            // would otherwise hide a zero.
            if (!std::isfinite(radius) || !std::isfinite(height) || !(radius > 0.0f))
                return false;
            shape.mKind = vPhysXShapeDesc::eKind::Capsule;
            shape.mLocalPosition = MulPerAxis(body.mLocalOffset, scaling);
            shape.mRadius = std::fmax(radius, MIN_HALF_EXTENT);
            shape.mHeight = height;
            return true;
        }
        [[fallthrough]];
    case cPhysXRigidBody::GEOM_BOX:
        // The offset is the centre of the box, so half of the size goes to either side: offset 2
        // and size 8 span -2 to 6.
        min = body.mLocalOffset - body.mBoxSize * 0.5f;
        max = body.mLocalOffset + body.mBoxSize * 0.5f;
        break;
    case cPhysXRigidBody::GEOM_CUSTOM_MESH:
        // The custom mesh contributes only its bounding box; its triangles are not used for the
        // shape.
        if (!body.mCustomMesh)
            return false;
        body.mCustomMesh->GetBoundingBox(min, max);
        break;
    default:
        min = modelBoxMin;
        max = modelBoxMax;
        break;
    }
    min = MulPerAxis(min, scaling);
    max = MulPerAxis(max, scaling);
    for (int axis = 0; axis < 3; ++axis)
        if (min[axis] > max[axis])
            std::swap(min[axis], max[axis]);   // a mirrored axis
    if (!IsValidBox(min, max))
        return false;
    shape.mKind = vPhysXShapeDesc::eKind::Box;
    shape.mLocalPosition = BoxCentre(min, max);
    shape.mHalfExtents = VisVector_cl(std::fmax((max.x - min.x) * 0.5f, MIN_HALF_EXTENT),
                                      std::fmax((max.y - min.y) * 0.5f, MIN_HALF_EXTENT),
                                      std::fmax((max.z - min.z) * 0.5f, MIN_HALF_EXTENT));
    return true;
}
}

V_IMPLEMENT_SERIAL(cPhysXEntity, cRefTargetEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cPhysXEntity, cRefTargetEntity, "cPhysXEntity", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_VSTRING(cPhysXEntity, mSettingsKey,
                         "A build/data/settings.txt-ben ezalapjan keressuk ki a property-ket. Ha uresen hagyod, "
                         "akkor az adott tipus default settingeit hasznalja.",
                         "", 0, "dropdown(SettingsKey)")
    V_DEFINE_VAR_ENUM(cPhysXEntity, mPickupType, "Felveheto", "Nem", PICKUP_KINDS, 0, nullptr)
    V_DEFINE_VAR_VSTRING(cPhysXEntity, mSpotlightKey, "A spotlight beallitasa.", "", 0, "dropdown(SpotlightKey)")
V_END_VAR_TABLE

cPhysXEntity::cPhysXEntity(bool listed)
    : mListed(Vision::IsInEditor() || listed)
{
    // The two arrays are matched by position: entry i of the managers belongs to entry i of the
    // references. A new link has to be inserted at the same place in both, or it would be served
    // by the wrong manager.
    cComponentLink* references[] = {&mRemoveUnderWater, &mDisableUnderWater, &mRagdoll,
                                    &mBuoyancy, &mCopyPhysicsToRender, &mNoPhysics,
                                    &mPickupChangesBombHp, &mPickup, &mEntityLight};
    const char* managers[] = {"RemoveUnderWater", "cDisableUnderWater", "Ragdoll",
                              "Buoyancy", "CopyPhysicsToRender", "NoPhysics",
                              "PickupChangeBombHp", "PickupableComponentManager", "EntityLightComponent"};
    for (size_t i = 0; i < std::size(references); ++i)
    {
        references[i]->mManager = FindFixedManager(managers[i]);
        references[i]->mOwner = this;
    }
    // Deliberately reversed, so IsValidBox rejects it until a level record, a scene load or the
    // model table provides real bounds.
    mModelBoxMin = VisVector_cl(FLT_MAX, FLT_MAX, FLT_MAX);
    mModelBoxMax = VisVector_cl(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    // Bullets come and go by the thousand and are never culled by range.
    if (!Vision::IsInEditor() && listed)
        if (cEntityVisibility2* visibility = tComponentManager2<cEntityVisibility2>::Instance().Add(this))
            mVisibility = cComponentHandleSlot{visibility->mIndex, visibility->mSerial};
    if (mListed)
        ListActive(GetHandle(), true);
    // A new entity has no mesh yet, which is why it is registered here as model-less. An entity
    // whose handle is still empty could not be found again and is left out.
    if (cVornHelper* helper = cVornHelper::GetCurrent(); helper && !GetHandle().IsEmpty())
        helper->RegisterModelLessEntity(GetHandle());
}

cPhysXEntity::~cPhysXEntity()
{
    // The records point at this entity: none may outlive it.
    tComponentManager2<cEntityMeshUnloader>::Instance().Remove(mMeshUnloader.mIndex, mMeshUnloader.mSerial, false);
    tComponentManager2<cEntityMeshLoader>::Instance().Remove(mMeshLoader.mIndex, mMeshLoader.mSerial, false);
    tComponentManager2<cEntityVisibility2>::Instance().Remove(mVisibility.mIndex, mVisibility.mSerial, false);
    RemoveCopyTransformToVision();
    cDropItemToArea::Stop(*this);
    // From here on the entity withdraws from shared lists and outside managers while its handle
    // and members are still valid. SetPickupable(false) and ListActive both identify it by that
    // state, so neither can be moved after the members are gone.
    ReleaseLights();
    ListActive(GetHandle(), false);
    SetPickupable(false);
    for (cComponentLink& link : mExtraComponentLinks)
        link.Remove();
    mExtraComponentLinks.clear();

    // Outside play the id stays in the table: a level being torn down is reset whole.
    const cNetworkManager* network = Network();
    // An id of 0 means the entity was never registered. Unregistering is done only during play,
    // when the other entries of the table live on.
    if (network && network->GetState() == NETWORK_STATE_IN_GAME && GetNetId() != 0)
        if (cNetEntityTable* table = cNetEntityTable::Instance())
            table->Unregister(this);
    EntityAttachments_OnEntityDestroyed(EntityAttachments_Get(), *this);

    mLodState.reset();
    // Passing null for both releases each actor through its own scene. An actor must not survive
    // the entity, as it keeps this object as its owner and sleep listener.
    SetActors(nullptr, nullptr);

    // The fixed links go in the reverse of the order in which the constructor set them up. A link
    // that never got a slot is skipped by Remove.
    for (cComponentLink* link : {&mEntityLight, &mPickup, &mPickupChangesBombHp, &mNoPhysics,
                                 &mCopyPhysicsToRender, &mBuoyancy, &mRagdoll, &mDisableUnderWater,
                                 &mRemoveUnderWater})
        link->Remove();
}

// Takes over the given actors and releases held ones that are not among them. Passing the current
// second actor along with a new first one therefore replaces only the first, which is how
// LoadPhysics uses it.
void cPhysXEntity::SetActors(vPhysXActor* actor, vPhysXActor* secondActor)
{
    // An actor that belongs to no scene is not released here, only forgotten, since the release
    // goes through the scene.
    for (vPhysXActor* held : {mActor, mSecondActor})
        if (held && held != actor && held != secondActor && held->GetScene())
            held->GetScene()->ReleaseActor(held);
    mActor = actor;
    mSecondActor = secondActor;
    if (mActor)
    {
        // Contacts are traced back to an entity through the owner, and sleep notices reach OnSleep
        // and OnWake through the second registration.
        mActor->SetOwner(this);
        mActor->SetSleepNotify(this);
    }
}

void cPhysXEntity::Serialize(VArchive& archive)
{
    // The name is tidied in the member itself before anything is written, so the entity in memory
    // keeps the saved form too. Doing it twice changes nothing for an ordinary relative path.
    if (archive.IsSaving())
        mModelFile = SavedModelName(mModelFile);

    cRefTargetEntity::Serialize(archive);

    if (archive.IsSaving())
    {
        // The order and the types must match the read below exactly. The pick-up type is written
        // as a fixed 32-bit number so the record does not depend on the size of int.
        archive << mSettingsKey << static_cast<int32_t>(mPickupType) << mSpotlightKey << mModelFile;
        archive << mModelBoxMin << mModelBoxMax;
        return;
    }

    // Values are read into locals first, so a truncated or damaged record leaves the entity's own
    // fields from this class as they were.
    VString settingsKey;
    VString spotlightKey;
    VString modelFile;
    VisVector_cl boxMin;
    VisVector_cl boxMax;
    int32_t pickupType = 0;
    archive >> settingsKey >> pickupType >> spotlightKey >> modelFile >> boxMin >> boxMax;
    if (archive.HasError())
        return;  // the loader drops the entity with the broken record
    ApplyLoadedPhysXFields(settingsKey, pickupType, spotlightKey, modelFile, boxMin, boxMax);
}

void cPhysXEntity::OnSceneVariablesApplied()
{
    cRefTargetEntity::OnSceneVariablesApplied();
    // A level record stores the model's box; a scene file leaves it to the model table.
    VisVector_cl boxMin = mModelBoxMin;
    VisVector_cl boxMax = mModelBoxMax;
    // The table's box is taken only when the stored one is unusable. If the model is unknown as
    // well, the invalid box is passed on and later steps treat the entity as having none.
    const VModelInfo* model = VModelTable::Global().FindModel(mModelFile.AsChar());
    if (!IsValidBox(boxMin, boxMax) && model)
    {
        boxMin = model->mBoxMin;
        boxMax = model->mBoxMax;
    }
    // The members are handed over as the new values of themselves. This works because
    // ApplyLoadedPhysXFields takes its parameters by value, so its assignments cannot disturb its
    // own input.
    ApplyLoadedPhysXFields(mSettingsKey, mPickupType, mSpotlightKey, mModelFile, boxMin, boxMax);
}

void cPhysXEntity::SetModelFileName(const char* fileName)
{
    cRefTargetEntity::SetModelFileName(fileName);
    // Read back from the base class instead of copied from the argument, so both levels hold the
    // same string whatever the base made of it.
    mModelFile = GetModelFileName();
}

void cPhysXEntity::ApplyLoadedPhysXFields(VString settingsKey, int32_t pickupType, VString spotlightKey,
                                          VString modelFile, VisVector_cl boxMin, VisVector_cl boxMax)
{
    // A player helicopter placed in the level takes model and keys from the chosen
    // helicopter; what the level says for it is passed over.
    MyGameManager& game = MyGameManager::GlobalManager();
    // A negative index means this object is not a player helicopter and the level's own values
    // apply.
    const int heliIndex = game.GetPlayerHeliObjectIndex(GetObjectKey());
    if (pickupType < 0 || pickupType >= PICKUP_KIND_COUNT)
    {
        DebugLog("Entity %s: pick-up type %d is not one of ours, none used", GetObjectKey(), pickupType);
        pickupType = 0;
    }
    // Set before the branch, so the pick-up type of the level applies to player helicopters as
    // well. It is in range at this point.
    mPickupType = pickupType;
    if (heliIndex >= 0)
    {
        // The level's box is not taken over here, because it measures the model named in the level
        // and not the chosen helicopter's.
        mModelFile = game.GetPlayerHeliModel(heliIndex);
        mSettingsKey = game.GetPlayerHeliSettingsKey(heliIndex);
        mSpotlightKey = game.GetPlayerHeliSpotlightKey(heliIndex);
    }
    else
    {
        mSettingsKey = settingsKey;
        mSpotlightKey = spotlightKey;
        mModelFile = modelFile;
        mModelBoxMin = boxMin;
        mModelBoxMax = boxMax;
    }

    if (!mMesh)
    {
        SetFarClipDistance(0.0f);
        // A deferred model comes in once the camera nears the entity.
        if (mDeferredMesh && !mModelFile.IsEmpty())
            if (cEntityMeshLoader* loader = GetOrCreateMeshLoader())
                loader->SetModelPath(mModelFile.AsChar());
    }

    OnLoaded();

    cSettingsDatabase* settings = Settings();
    // The key is settled in steps: the level's key if the settings hold such a group, else one
    // found by model name, else the default of the type. Clearing an unknown key here is what lets
    // the next two steps run.
    if (!mSettingsKey.IsEmpty() && (!settings || !settings->HasGroup(mSettingsKey.AsChar())))
    {
        DebugLog("ERROR: Nem letezo SettingsKey (%s) van beallitva egy entitynek, a default lesz hasznalva!",
                 mSettingsKey.AsChar());
        mSettingsKey = "";
    }
    if (mSettingsKey.IsEmpty())
        ResolveSettingsKeyByModel();
    if (mSettingsKey.IsEmpty())
        mSettingsKey = GetDefaultSettingsKey();
    // From here on mEntityClass is expected to be set. The network registration, scale, shadows
    // and box scale below all read it, so this call has to stay ahead of them.
    SetSettingsKey(mSettingsKey.AsChar());

    cNetworkManager* network = Network();
    cNetEntityTable* table = cNetEntityTable::Instance();
    // Registration happens only outside the main menu, for classes that ask for a network id, and
    // in network states below 6. That range includes play itself, which is state 5.
    if (network && table && mEntityClass && cGameState::GetCurrentGameState() != cGameState::MENU_MAIN &&
        mEntityClass->mUseNetEntityID > 0 && network->GetState() < NETWORK_STATE_LEVEL_LOADING)
    {
        // A negative owner means there is no one to assign, and the entity then stays without
        // registration.
        const int owner = ChooseNetworkOwner(network->GetPlayerCount());
        if (owner >= 0)
            (void)table->RegisterLoaded(this, static_cast<uint32_t>(owner));
    }

    ApplyEntityClass();
    SetCastShadows(mEntityClass && mEntityClass->mCastShadows);
    // Prepares sizes only. The actor is made later by LoadPhysics, once OnDeserializationCallback
    // has had the chance to bring in the mesh.
    CreateRigidBody();
    // ApplyEntityClass may have turned type 0 into 1, so the member is read here and not the
    // parameter.
    SetPickupable(mPickupType != 0);
    mStoredPosition = GetPosition();
    mStoredRotation = GetRotationMatrix();
    // A collectible picked up once in this run never comes back.
    if (mPickupType == PICKUP_COLLECTIBLE)
        if (cPlayer* driving = MyGameManager::GlobalManager().GetPlayer(0);
            driving && driving->GetCollectibleManager().IsCollected(GetObjectKey()))
            SetActive(false);
    ApplyClassSkin();
}

// Needs both the mesh and the class, which can arrive in either order. It is therefore called from
// the end of loading and again from SetMeshFromModelFile; a call that comes too early does
// nothing.
void cPhysXEntity::ApplyClassSkin()
{
    if (mMesh && mEntityClass)
        MyGameManager::ApplyModelSkin(this, mEntityClass->mSkinIndex);
}

void cPhysXEntity::MessageFunction(int id, intptr_t paramA, intptr_t paramB)
{
    cRefTargetEntity::MessageFunction(id, paramA, paramB);
    if (id == VIS_MSG_EDITOR_GET_DROPDOWN)
    {
        // For editor requests the two integers carry pointers: the name of the list and the vector
        // that receives the choices. Both are checked before use.
        const char* listName = reinterpret_cast<const char*>(paramA);
        auto* values = reinterpret_cast<std::vector<VString>*>(paramB);
        const char* className = GetEntityClassName();
        if (!listName || !values || !className || className[0] == '\0' ||
            std::strlen(className) > MAX_CLASS_NAME_CHARS)
            return;
        if (std::strcmp(listName, "SettingsKey") == 0)
        {
            // Offers only settings groups whose EntityClass value is this entity's class name, so
            // the editor does not list keys meant for other classes.
            if (cSettingsDatabase* settings = Settings())
                settings->FindGroupsWithKeyValue("EntityClass", className, *values);
        }
        else if (std::strcmp(listName, "SpotlightKey") == 0)
            AppendSpotlightKeyChoices(mModelFile.AsChar(), *values);
        return;
    }
    if (id == VIS_MSG_EDITOR_PROPERTY_CHANGED)
    {
        const char* name = reinterpret_cast<const char*>(paramA);
        const VString changed(name ? name : "");
        if (changed.IsEqualNoCase("ModelFile") || changed.IsEqualNoCase("mSpotlightKey"))
        {
            // Both properties decide which lights the entity carries, so the lights are set up
            // again as soon as either is edited.
            SetUpSpotlights();
            SetUpModelLights();
        }
        return;
    }
    // The cheap tests come first, since contacts can be frequent. Without a class or an actor
    // there is nothing to react with, and HandlesContacts lets an entity opt out.
    if (id != VIS_MSG_PHYSX_CONTACT || paramA == 0 || !mEntityClass || !mActor || !HandlesContacts())
        return;

    const auto& contact = *reinterpret_cast<const vPhysXContactReport*>(paramA);
    // The report names two partners in no fixed order, so the own side is searched for. A contact
    // in which mActor takes no part is ignored, including one that only concerns mSecondActor.
    int own = -1;
    if (contact.mPartners[0].mActor == mActor)
        own = 0;
    else if (contact.mPartners[1].mActor == mActor)
        own = 1;
    if (own < 0)
        return;
    if (mWinched)
        mPendingCarryDamage = 1.0f;
    // With own as 0 or 1, 1 - own is the opposite side. Only one handler runs: an owning entity
    // has precedence, then the further kinds in the order of their index.
    const vPhysXContactReport::cPartner& other = contact.mPartners[1 - own];
    if (other.mActor && other.mActor->GetOwner())
        OnContactEntity(other.mActor->GetOwner(), contact);
    else if (other.mFurtherKinds[0])
        OnContactKindA(other.mFurtherKinds[0], contact);
    else if (other.mFurtherKinds[1])
        OnContactKindB(other.mFurtherKinds[1], contact);
    else if (other.mFurtherKinds[2])
        OnContactKindC(other.mFurtherKinds[2], contact);
    // The flag is read anew after the handlers, so a contact that ends the winching leaves
    // mWinchContact untouched.
    if (mWinched)
        mWinchContact = 1.0f;
}

// A resting body does not move, so copying its pose to the render side each frame can stop. OnWake
// resumes it; if the component does not exist, the call has no effect.
void cPhysXEntity::OnSleep() { mCopyPhysicsToRender.SetPaused(true); }

void cPhysXEntity::OnWake() { mCopyPhysicsToRender.SetPaused(false); }

void cPhysXEntity::ApplyEntityClass()
{
    if (!mEntityClass)
        return;
    ReapplyEntityClass();
    // A class with pick-up parameters makes the entity a pick-up even if the level did not say so.
    // It becomes type 1, the entry after "Nem"; a type chosen in the level is kept.
    if (!mEntityClass->mPickupParamString.IsEmpty() && mPickupType == 0)
    {
        mPickupType = 1;
        SetPickupable(true);
    }
}

void cPhysXEntity::ReapplyEntityClass()
{
    // A scale of zero or less counts as not configured and leaves the present scaling alone.
    if (mEntityClass && mEntityClass->mScale > 0.0f)
        SetScaling(VisVector_cl(mEntityClass->mScale, mEntityClass->mScale, mEntityClass->mScale));
}

void cPhysXEntity::Freeze()
{
    // The flags work on the current body only, which is why ReloadPhysics resets mFrozen when it
    // builds another.
    RaiseBodyFlag(V_PHYSX_BF_FROZEN | V_PHYSX_BF_KINEMATIC | V_PHYSX_BF_DISABLE_GRAVITY);
    mFrozen = true;
}

void cPhysXEntity::ReloadPhysics()
{
    mCarrier = cEntityHandle();
    mFrozen = false;                    // the new body carries none of the old one's flags
    LoadPhysics();
}

cEntityClass* cPhysXEntity::CreateEntityClass(const char* settingsKey)
{
    // The object is held by a smart pointer while it loads and is then released to the caller, who
    // must take ownership. SetSettingsKey does so at once. Without a settings database the class
    // keeps its built-in values.
    auto configuration = MakePhysXEntityClass(settingsKey);
    if (cSettingsDatabase* settings = Settings())
        configuration->Load(*settings);
    return configuration.release();
}

void cPhysXEntity::SetSettingsKey(const char* settingsKey)
{
    if (!settingsKey)
        return;
    // Classes are shared: entities with the same key point at the same object in the registry. A
    // change made through one entity's mEntityClass is therefore seen by the others, and no entity
    // may delete it.
    if (cEntityClass* existing = EntityClassRegistry_Find(settingsKey))
    {
        mEntityClass = existing;
        return;
    }
    cSettingsDatabase* settings = Settings();
    if (settings && !Vision::IsInEditor())
    {
        const char* configured = ValueIn(*settings, settingsKey, "EntityClass");
        // A mismatch is only reported; the class is created from the key anyway. The key
        // "PhysXEntity" is exempt from the check.
        if (std::strcmp(settingsKey, "PhysXEntity") != 0 && !IsSameEntityClass(configured, GetEntityClassName()))
            DebugLog("Entity at (%g, %g, %g): settings key %s configures %s, not %s", GetPosition().x,
                     GetPosition().y, GetPosition().z, settingsKey, configured, GetEntityClassName());
    }
    std::unique_ptr<cEntityClass> created(CreateEntityClass(settingsKey));
    // The registry takes ownership and returns the pointer to use. If creation fails, the entity
    // keeps the class it had before.
    if (created)
        mEntityClass = EntityClassRegistry_Insert(std::move(created));
}

void cPhysXEntity::ResolveSettingsKeyByModel()
{
    cSettingsDatabase* settings = Settings();
    // The search runs once per entity. On a later call the key is left as it is, so an entity that
    // found nothing goes straight to the default of its type.
    if (mKeyResolvedByModel || mModelFile.IsEmpty() || !settings)
        return;
    const VString modelName = ModelNameOf(mModelFile);
    VString byTypeGroup("SettingsByModel.");
    byTypeGroup += GetTypeId()->GetClassName();
    // The group specific to the type is asked first and the general one only if that gives
    // nothing, so one model can have different settings for different entity types.
    VString key(modelName.IsEmpty() ? "" : ValueIn(*settings, byTypeGroup.AsChar(), modelName.AsChar()));
    if (key.IsEmpty() && !modelName.IsEmpty())
        key = ValueIn(*settings, "SettingsByModel", modelName.AsChar());
    if (key.IsEmpty())
        DebugLog("ERROR: Nincs default SettingsKey beallitva ehez a modellhez: %s!", mModelFile.AsChar());
    else
    {
        const char* configured = ValueIn(*settings, key.AsChar(), "EntityClass");
        // A key meant for another class is dropped here, in contrast to SetSettingsKey, since the
        // type's default can still take its place.
        if (!IsSameEntityClass(configured, GetEntityClassName()))
        {
            DebugLog("ERROR: Ehhez a modellhez (%s, tipus:%s) beallitott default SettingsKey (%s, tipus:%s) nem "
                     "kompatibilis az entity tipusaval!!! Nem ez lesz hasznalva, hanem a kodba irt default",
                     mModelFile.AsChar(), GetEntityClassName(), key.AsChar(), configured);
            key = "";
        }
    }
    mSettingsKey = key;
    // Set after a failure too, which keeps the lookup and its error message from repeating.
    mKeyResolvedByModel = true;
}

int cPhysXEntity::ChooseNetworkOwner(uint32_t playerCount) const
{
    // Player entities go to their own player, counted from 0; an unknown script id counts as the
    // first. With two players, "PlayerEntity3" maps to 2, which is not below 2, so the table
    // chooses instead.
    if (std::strcmp(GetObjectKey(), "PlayerEntity") == 0 && playerCount > 0)
    {
        int player = 0;
        if (const auto* entity = dynamic_cast<const cBaseEntity*>(this))
        {
            const char* scriptId = entity->GetScriptId().AsChar();
            if (std::strcmp(scriptId, "PlayerEntity2") == 0)
                player = 1;
            else if (std::strcmp(scriptId, "PlayerEntity3") == 0)
                player = 2;
            else if (std::strcmp(scriptId, "PlayerEntity4") == 0)
                player = 3;
        }
        // A later player's entity without that player goes round with the rest.
        if (static_cast<uint32_t>(player) < playerCount)
            return player;
    }
    cNetEntityTable* table = cNetEntityTable::Instance();
    // The table spreads the remaining entities over the players. Without a table the result is -1,
    // which the caller takes as "do not register".
    return table ? table->ChooseLoadOwner(playerCount) : -1;
}

void cPhysXEntity::SetTransform(const VisVector_cl& position, const VisMatrix3x3_cl& rotation)
{
    mStoredPosition = position;
    mStoredRotation = rotation;
    ResetTrackedPose(position, rotation);
}

void cPhysXEntity::ResetTrackedPose(const VisVector_cl& position, const VisMatrix3x3_cl& rotation)
{
    // Both the older and the newer slot get the same pose, so a comparison of the two shows no
    // movement after a jump or a reload.
    mTrackedPositions[0] = mTrackedPositions[1] = position;
    VisQuaternion_cl quaternion;
    quaternion.SetMatrix(rotation);
    mTrackedRotations[0] = mTrackedRotations[1] = quaternion;
}

void cPhysXEntity::AddComponentLink(cComponentManagerBase* manager, int32_t slot, const void* owner)
{
    // Links added this way are removed by the destructor together with the fixed ones, so the
    // caller does not have to keep track of the slot.
    mExtraComponentLinks.push_back(cComponentLink{manager, slot, owner});
}

void cPhysXEntity::SetListed(bool listed)
{
    if (mListed == listed)
        return;
    mListed = listed;
    ListActive(GetHandle(), listed);
}

void cPhysXEntity::ListActive(const cEntityHandle& handle, bool listed)
{
    std::vector<cEntityHandle>& active = ActiveList();
    // The search keeps the list free of duplicates and makes a repeated removal harmless. Adding
    // or erasing can invalidate iterators, so code walking GetActiveList must not create, destroy
    // or relist entities on the way.
    auto found = std::find(active.begin(), active.end(), handle);
    // An empty handle is never stored, as it could not be resolved to an entity later.
    if (listed && !handle.IsEmpty() && found == active.end())
        active.push_back(handle);
    else if (!listed && found != active.end())
        active.erase(found);
}

const std::vector<cEntityHandle>& cPhysXEntity::GetActiveList()
{
    return ActiveList();
}

std::vector<cEntityHandle>& cPhysXEntity::PickupListStorage()
{
    static std::vector<cEntityHandle> pickups;
    return pickups;
}

const std::vector<cEntityHandle>& cPhysXEntity::GetPickupList() { return PickupListStorage(); }

void cPhysXEntity::ClearGlobalLists()
{
    // Swapping with a temporary frees the memory as well, which clear() would not promise.
    // Entities that still exist are not told, and their later removal simply finds nothing.
    std::vector<cEntityHandle>().swap(ActiveList());
    std::vector<cEntityHandle>().swap(PickupListStorage());
}

void cComponentLink::Remove()
{
    if (mManager && mSlot >= 0)
        mManager->Remove(mOwner, &mSlot, false);
    // The slot is reset whether or not a manager was there, so a second Remove cannot release a
    // slot that may since belong to someone else.
    mSlot = -1;
}

void cComponentLink::SetPaused(bool paused) const
{
    if (mManager && mSlot >= 0)
        mManager->SetPaused(mOwner, &mSlot, paused);
}

int cPhysXEntity::ChooseLodLevel(float distance, const cEntityClass* entityClass)
{
    const float nearLimit = entityClass ? entityClass->mLodDistance0 : 1250.0f;
    const float farLimit = entityClass ? entityClass->mLodDistance1 : 2750.0f;
    // Both limits are exclusive. With the fallback values, 1249 is full detail, 1250 is already
    // the middle model and 2750 is the far one.
    if (distance < nearLimit)
        return LOD_FULL;
    if (distance < farLimit)
        return LOD_MIDDLE;
    return LOD_FAR;   // also an unknown (NaN) distance: the cheapest model
}

bool cPhysXEntity::SetMeshFromModelFile()
{
    VDynamicMesh* mesh = VModelTable::Global().LoadDynamicMesh(mModelFile.AsChar());
    // On failure the present mesh stays in place, so callers can treat false as "nothing changed".
    if (!mesh)
        return false;
    mMesh = mesh;
    ApplyClassSkin();
    return true;
}

cEntityClass* cPhysXEntity::CreateRigidBody()
{
    if (!mRigidBody)
        mRigidBody = std::make_unique<cPhysXRigidBody>();
    cPhysXRigidBody& body = *mRigidBody;
    body.mMass = 1.0f;
    body.mDensity = 1.0f;
    if (mRigidBodyGeometry != cPhysXRigidBody::GEOM_BOX)
    {
        body.mGeometry = cPhysXRigidBody::GEOM_BOX;
        mRigidBodyGeometry = cPhysXRigidBody::GEOM_BOX;
    }

    // The mesh is the best source for the box; the stored model box stands in while the mesh is
    // deferred.
    VisVector_cl min = mModelBoxMin;
    VisVector_cl max = mModelBoxMax;
    if (mMesh)
        mMesh->GetBoundingBox(min, max);
    // An entity with neither mesh nor model box keeps the body's default box.
    const bool hasBox = IsValidBox(min, max);
    // Kept before the class scale is applied. ReapplyBoxScale always starts from this size, so
    // applying the scale again does not multiply it twice.
    if (hasBox)
        mBoxSize = VisVector_cl(max.x - min.x, max.y - min.y, max.z - min.z, 0.0f);

    if (!mEntityClass)
        return nullptr;
    const VisVector_cl& boxScale = mEntityClass->mBBoxScale;
    // Example on one axis: a box from -1 to 3 has size 4 and centre 1. With a class scale of 2 the
    // body gets size 8 and offset 2, plus the class offset, which is not scaled.
    if (hasBox)
    {
        VisVector_cl size = mBoxSize;
        if (boxScale.x > 0.0f)
            size = MulPerAxis(size, boxScale);
        body.mBoxSize = VisVector_cl(size.x, size.y, size.z, 0.0f);
        body.mLocalOffset = MulPerAxis(BoxCentre(min, max), boxScale) + mEntityClass->mBBoxOffset;
    }
    return mEntityClass;
}

void cPhysXEntity::ReapplyBoxScale()
{
    if (!mRigidBody || !mEntityClass || mRigidBody->mGeometry != cPhysXRigidBody::GEOM_BOX ||
        !(mEntityClass->mBBoxScale.x > 0.0f))
        return;
    // A size of zero means CreateRigidBody had no box to measure, so the body's present size
    // becomes the base for this and later calls.
    if (mBoxSize.x == 0.0f && mBoxSize.y == 0.0f && mBoxSize.z == 0.0f)
        mBoxSize = mRigidBody->mBoxSize;
    const VisVector_cl scaled = MulPerAxis(mBoxSize, mEntityClass->mBBoxScale);
    mRigidBody->mBoxSize = VisVector_cl(scaled.x, scaled.y, scaled.z, 0.0f);
}

void cPhysXEntity::LoadPhysics()
{
    // Only the two kinds sized by the body itself use the offset. For the others the box comes
    // from a model, and a leftover offset would be misleading.
    if (mRigidBody && mRigidBody->mGeometry != cPhysXRigidBody::GEOM_BOX &&
        mRigidBody->mGeometry != cPhysXRigidBody::GEOM_KEEP_OFFSET)
        mRigidBody->mLocalOffset = VisVector_cl(0.0f, 0.0f, 0.0f);

    // mPhysicsDescState remembers the search for side files: 0 not searched yet, 1 none found, 2 a
    // physics description exists, 3 a collision model is loaded. State 1 skips the block on later
    // calls because the geometry was already chosen the first time.
    if (mRigidBody && mPhysicsDescState != 1)
    {
        cPhysXRigidBody& body = *mRigidBody;
        VModelTable& models = VModelTable::Global();
        if (mPhysicsDescState == 0)
        {
            VString name;
            mPhysicsDescState = 1;
            // A physics description is preferred to a collision model. The state is preset to 1,
            // so it is right even when neither path can be built or neither file exists.
            if (VModelTable::BuildSideFilePath(mModelFile.AsChar(), VMODEL_SIDE_PHYSICS, name) &&
                models.Exists(name.AsChar()))
                mPhysicsDescState = 2;
            else if (VModelTable::BuildSideFilePath(mModelFile.AsChar(), VMODEL_SIDE_COLLISION, name) &&
                     models.Exists(name.AsChar()))
            {
                mCollisionModel = models.LoadDynamicMesh(name.AsChar());
                mPhysicsDescState = mCollisionModel ? 3 : 1;
            }
        }
        if (mPhysicsDescState == 3 && mCollisionModel)
        {
            body.mCustomMesh = mCollisionModel;
            body.mLocalOffset = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
            body.mGeometry = mRigidBodyGeometry = cPhysXRigidBody::GEOM_CUSTOM_MESH;
        }
        else if (mPhysicsDescState == 1 || mPhysicsDescState == 3)
        {
            // Without any side file the render model provides the shape, unless the class asks for
            // the default collision geometry, in which case the box from CreateRigidBody stays.
            if (mEntityClass && !mEntityClass->mUseDefaultCollisionGeometry)
            {
                body.mGeometry = mRigidBodyGeometry = cPhysXRigidBody::GEOM_RENDER_MODEL;
                body.mLocalOffset = VisVector_cl(0.0f, 0.0f, 0.0f);
            }
        }
        else if (mPhysicsDescState == 2 && mRigidBodyGeometry != cPhysXRigidBody::GEOM_DESCRIPTION)
            body.mGeometry = mRigidBodyGeometry = cPhysXRigidBody::GEOM_DESCRIPTION;
    }

    // Read once, before the actor is replaced, so that the new actor and the tracked pose start
    // from the same values.
    const VisVector_cl position = GetPosition();
    const VisMatrix3x3_cl rotation = GetRotationMatrix();

    if (mRigidBody)
    {
        const int geometry = mRigidBody->mGeometry;
        // These geometries are measured on the mesh, so a deferred model has to be loaded now. If
        // that fails, the boxes of the level or the model table can still serve further down.
        if ((geometry == cPhysXRigidBody::GEOM_RENDER_MODEL || geometry == cPhysXRigidBody::GEOM_RENDER_MODEL_ALT) &&
            !mMesh && !SetMeshFromModelFile())
            DebugLog("Entity %s: model %s is needed for its collision but is not in the model table",
                     GetObjectKey(), mModelFile.AsChar());

        // A reload replaces the actor: the old one leaves the scene before the new one exists.
        SetActors(nullptr, mSecondActor);
        vPhysXActorDesc desc;
        desc.mType = mPhysicsType == PHYSICS_STATIC ? vPhysXActorType::Static : vPhysXActorType::Dynamic;
        desc.mBodyFlags = mPhysicsType == PHYSICS_KINEMATIC ? V_PHYSX_BF_KINEMATIC : 0u;
        desc.mMass = mRigidBody->mMass;
        desc.mPosition = position;
        desc.mRotation = rotation;
        desc.mCollisionGroup = mCollisionGroup;
        desc.mOwner = this;
        desc.mSleepNotify = this;
        // The render model's box: the mesh's, else the level's, else the model table's.
        VisVector_cl boxMin = mModelBoxMin;
        VisVector_cl boxMax = mModelBoxMax;
        const VModelInfo* model = VModelTable::Global().FindModel(mModelFile.AsChar());
        if (mMesh)
            mMesh->GetBoundingBox(boxMin, boxMax);
        else if (!IsValidBox(boxMin, boxMax) && model)
        {
            boxMin = model->mBoxMin;
            boxMax = model->mBoxMax;
        }
        vPhysXShapeDesc shape;
        vPhysXScene* scene = PhysicsScene();
        // The body's sizes are unscaled; the entity's scaling goes on here, once.
        const VisVector_cl& scaling = GetScaling();
        vPhysXActor* actor = nullptr;
        // Shapes already cooked for the model take precedence over the single box. They are only
        // asked for when there is a scene to put them in.
        const std::vector<vPhysXShapeDesc>* cooked = scene ? CookedShapes(model) : nullptr;
        if (!scene)
            DebugLog("Entity %s: no physics scene, no actor made", GetObjectKey());
        else if (cooked)
            desc.mShapes = *cooked;
        else if (BuildShape(*mRigidBody, boxMin, boxMax, scaling, shape))
            desc.mShapes.push_back(shape);
        else
            DebugLog("Entity %s: model %s gives no box for its body, no actor made", GetObjectKey(),
                     mModelFile.AsChar());
        if (!desc.mShapes.empty())
        {
            actor = scene->CreateActor(desc);
            if (!actor)
                DebugLog("Entity %s: the physics scene refused the body of %s", GetObjectKey(), mModelFile.AsChar());
        }
        // Called even with a null actor, which leaves the entity without a body but in a
        // consistent state. The second actor is passed through so that it is kept.
        SetActors(actor, mSecondActor);
    }

    ResetTrackedPose(position, rotation);
    mLastPosition = position;

    // CreateRigidBody leaves the mass at 1, so the configured one is set once the actor exists. A
    // static body has no use for it.
    if (mRigidBody && mActor && mEntityClass && mPhysicsType != PHYSICS_STATIC)
        SetMass(mEntityClass->mMass);

    if (mActor)
    {
        if (mActor->IsDynamic())
        {
            // Bodies rest until something touches them; the wake notice resumes the copy.
            mActor->PutToSleep();
            OnSleep();
        }
        if (mMesh)
        {
            VisVector_cl min;
            VisVector_cl max;
            mMesh->GetBoundingBox(min, max);
            VisVector_cl halfExtent = (max - min) * 0.5f;
            // The mesh box is unscaled, so both the class's box scale and its overall scale go on
            // before the radius is taken. Half extents of 3, 4 and 0 then give a radius of 5.
            if (mEntityClass)
                halfExtent = MulPerAxis(halfExtent, mEntityClass->mBBoxScale) * mEntityClass->mScale;
            mRadius = std::sqrt(halfExtent.x * halfExtent.x + halfExtent.y * halfExtent.y +
                                halfExtent.z * halfExtent.z);
        }
        else if (mEntityClass)
            mRadius = mEntityClass->mBoundingRadius;
        if (mActor->IsDynamic())
        {
            mNoPhysics.Remove();
            // Units place model and body together themselves; a copy would pull a vehicle's
            // box into uneven ground and its neighbours.
            if (!dynamic_cast<const cAiUnit*>(this))
                EnsureCopyPhysicsToRender();
        }
    }

    UpdateCachedBounds(true);
    // A static body never moves, so the engine object needs no per-frame pose.
    if (mActor && !mActor->IsDynamic())
        RemoveCopyTransformToVision();
    else
        (void)GetOrCreateCopyTransformToVision();
}

void cPhysXEntity::SetLod(int lodLevel)
{
    // Starting at -1 makes the first request for a real level count as a change. The new level is
    // noted before the model is loaded, so a missing model is not searched for again on each call.
    if (!mLodState)
        mLodState = std::make_unique<int32_t>(-1);
    if (*mLodState == lodLevel)
        return;
    *mLodState = lodLevel;

    // The base name is cut at its first dot and the suffix is put in its place:
    // "Models\Tank.Model" becomes "Models\Tank_lod.Model" for the middle level and
    // "Models\Tank_bb.Model" for the far one.
    const VString& base = mUseLodBaseName ? mLodBaseName : mModelFile;
    const char* suffix = "";
    if (lodLevel == LOD_FAR)
        suffix = "_bb.Model";
    else if (lodLevel == LOD_MIDDLE)
        suffix = "_lod.Model";
    else if (lodLevel == LOD_FULL)
        suffix = ".Model";
    VString name;
    VDynamicMesh* mesh = nullptr;
    if (ReplaceFromFirstDot(base.AsChar(), suffix, VModelTable::MAX_PATH_CHARS, name))
        mesh = VModelTable::Global().LoadDynamicMesh(name.AsChar());

    if (mesh)
    {
        // Visibility is restored only if a missing detail model had switched it off. Otherwise a
        // mask set for another reason, such as hiding after death, would be overwritten.
        if (!mLodMeshAvailable)
        {
            mVisibleBitmask = 0xFFFFFFFFu;
            mLodMeshAvailable = true;
        }
        mMesh = mesh;
    }
    else if (mLodMeshAvailable)
    {
        // No model for this level: the entity is hidden but keeps its old mesh, until a later
        // level finds a model again.
        mVisibleBitmask = 0;
        mLodMeshAvailable = false;
    }
    OnLodChanged();
}

VisVector_cl cPhysXEntity::GetCenterOfMassPosition() const
{
    // Only a dynamic body has a centre of mass worth asking for. Otherwise the position is raised
    // by half of the model's height: a box 4 high lifts it by 2.
    if (mActor && mActor->IsDynamic())
        return mActor->GetCenterOfMassPosition();
    VisVector_cl min = mModelBoxMin;
    VisVector_cl max = mModelBoxMax;
    if (mMesh)
        mMesh->GetBoundingBox(min, max);
    VisVector_cl centre = GetPosition();
    if (IsValidBox(min, max))
        centre.z += (max.z - min.z) * 0.5f;
    return centre;
}

void cPhysXEntity::UpdateCachedBounds(bool reset)
{
    VisVector_cl centre = GetPosition();
    if (mMesh)
    {
        VisVector_cl min;
        VisVector_cl max;
        mMesh->GetBoundingBox(min, max);
        // The box centre is in model space, so it is rotated before the position is added. Without
        // a mesh the position itself serves as the centre.
        centre = GetRotationMatrix() * BoxCentre(min, max) + GetPosition();
        centre.w = 1.0f;
    }
    const VisVector_cl centreOfMass = GetCenterOfMassPosition();
    // Slot 0 holds the previous value and slot 1 the current one, so slot 0 has to be filled
    // before slot 1 is overwritten. A reset puts the same value in both, which keeps a reload from
    // looking like motion.
    mBoundsCentreHistory[0] = reset ? centre : mBoundsCentreHistory[1];
    mBoundsCentreHistory[1] = centre;
    mCentreOfMassHistory[0] = reset ? centreOfMass : mCentreOfMassHistory[1];
    mCentreOfMassHistory[1] = centreOfMass;
    mBoundsCentre = centre;
    mCentreOfMass = centreOfMass;
}

bool cPhysXEntity::WantsDeserializationCallback() const { return !Vision::IsInEditor(); }

void cPhysXEntity::OnDeserializationCallback()
{
    // Entities made during play are complete at once; only a level load defers models.
    if (cGameState::GetCurrentGameState() != cGameState::LEVEL_LOADING && !mMesh)
    {
        tComponentManager2<cEntityMeshLoader>::Instance().Remove(mMeshLoader.mIndex, mMeshLoader.mSerial, false);
        // The record was removed just before, so the stored slot is emptied too; the destructor
        // would otherwise try to remove it a second time.
        mMeshLoader = cComponentHandleSlot();
        if (!mModelFile.IsEmpty() && !SetMeshFromModelFile())
            DebugLog("Entity %s: model %s is not in the model table", GetObjectKey(), mModelFile.AsChar());
    }
    // An inactive entity, such as a collectible already picked up, gets no body. This must follow
    // the mesh load above, because LoadPhysics measures the mesh when there is one.
    if (mActive != 0)
        LoadPhysics();
    WatchUnderWaterAtLoad();
    RideWithMovingParent();
}

void cPhysXEntity::InitFunction()
{
    cRefTargetEntity::InitFunction();
    SetUpSpotlights();
    SetUpModelLights();
}

void cPhysXEntity::SetPickupType(int pickupType)
{
    // The early return avoids registering or removing the pick-up again when nothing changes.
    if (pickupType == mPickupType)
        return;
    mPickupType = pickupType;
    SetPickupable(pickupType != 0);
}

void cPhysXEntity::ApplyDeathLaunch(int lastWeaponType)
{
    // The launch values exist only in cBaseEntityClass; entities configured by another class, or
    // by none, are not launched.
    const auto* configuration = dynamic_cast<const cBaseEntityClass*>(mEntityClass);
    if (!configuration)
        return;
    // Every weapon type other than the machine gun counts as a rocket here and brings the extra
    // addons.
    const bool rocket = lastWeaponType != WEAPON_MACHINE_GUN;
    cMersenneTwister& random = cMersenneTwister::Global();
    if (!IsZero(configuration->mExplodeVelocityAddonMax))
    {
        const VisVector_cl& low = configuration->mExplodeVelocityAddonMin;
        const VisVector_cl& high = configuration->mExplodeVelocityAddonMax;
        VisVector_cl velocity = mActor ? mActor->GetLinearVelocity() : VisVector_cl(0.0f, 0.0f, 0.0f);
        // The body keeps its direction of travel and gains a quarter of its speed before the
        // random part is added.
        velocity = velocity * 1.25f;
        // The draws go into named locals because the order in which function arguments are
        // evaluated is not fixed in C++; drawn inside the call, the same random sequence could
        // land on different axes.
        const float e1 = SignedUnit(random);
        const float e2 = SignedUnit(random);
        // The vertical draw stays in [0, 1), so the upward part is never turned downward: limits
        // 100 and 300 with e3 = 0.25 give 225 + 25 = 250.
        const float e3 = random.NextFloat();
        VisVector_cl addon(SignedAddon(e1, low.x, high.x), SignedAddon(e2, low.y, high.y),
                           (1.0f - e3) * high.z + e3 * low.z, 0.0f);
        if (rocket)
        {
            const VisVector_cl& extra = configuration->mExplodeVelocityRocketAddon;
            // Sideways the extra follows the random direction, while on z it is added with its own
            // sign.
            addon = VisVector_cl(AwayFromZero(addon.x, extra.x), AwayFromZero(addon.y, extra.y), addon.z + extra.z,
                                 0.0f);
        }
        if (mActor && mActor->IsDynamic() && !mActor->IsKinematic())
            mActor->SetLinearVelocity(VisVector_cl(velocity.x + addon.x, velocity.y + addon.y,
                                                   velocity.z + addon.z, 0.0f));
    }
    if (!IsZero(configuration->mExplodeAngularAddonMax))
    {
        const VisVector_cl& low = configuration->mExplodeAngularAddonMin;
        const VisVector_cl& high = configuration->mExplodeAngularAddonMax;
        const VisVector_cl spin = mActor ? mActor->GetAngularVelocity() : VisVector_cl(0.0f, 0.0f, 0.0f);
        // Unlike the linear case, all three axes take a signed draw, since a spin may go either
        // way round any axis.
        const float e1 = SignedUnit(random);
        const float e2 = SignedUnit(random);
        const float e3 = SignedUnit(random);
        VisVector_cl addon(SignedAddon(e1, low.x, high.x), SignedAddon(e2, low.y, high.y),
                           SignedAddon(e3, low.z, high.z), 0.0f);
        if (rocket)
        {
            const VisVector_cl& extra = configuration->mExplodeAngularRocketAddon;
            addon = VisVector_cl(AwayFromZero(addon.x, extra.x), AwayFromZero(addon.y, extra.y),
                                 AwayFromZero(addon.z, extra.z), 0.0f);
        }
        if (mActor)
            mActor->SetAngularVelocity(VisVector_cl(spin.x + addon.x, spin.y + addon.y, spin.z + addon.z, 0.0f));
    }
}

void cPhysXEntity::FinishRemoval()
{
    // Removal takes precedence over hiding when both flags are set. Hiding clears the visible mask
    // and leaves the entity in the level.
    if (mRemovalFlags & REMOVAL_REMOVE)
        Free();
    else if (mRemovalFlags & REMOVAL_HIDE)
        mVisibleBitmask = 0;
    if (mRemovalFlags & REMOVAL_DROP_ACTOR)
        RemovePhysicsActor();
}

void cPhysXEntity::RemovePhysicsActor()
{
    if (!mActor)
        return;
    // Releases the second actor along with the first; the entity itself and its body description
    // remain, so LoadPhysics could build a new actor.
    SetActors(nullptr, nullptr);
}

void cPhysXEntity::StopThinking()
{
    if (!KeepsThinkingWhenStopped())
        SetThinkFunctionStatus(false);
}
