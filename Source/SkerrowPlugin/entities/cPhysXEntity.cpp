#include "entities/cPhysXEntity.h"

#include "MyGameManager.h"
#include "cGameState.h"
#include "core/DebugLog.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/EntityClassRegistry.h"
#include "entities/cComponentCatalogue.h"
#include "entities/cComponentManagerBase.h"
#include "entities/cEntityClass.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXContactReport.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <memory>

namespace
{
constexpr const char* PICKUP_KINDS = "Nem,Ammo,Health,Fuel,Vehicle,VehicleTime,Bomb,Score,Infantry,Collectible";
constexpr int PICKUP_KIND_COUNT = 10;
constexpr int NETWORK_STATE_IN_GAME = 5;
constexpr int NETWORK_STATE_LEVEL_LOADING = 6;
constexpr int MAX_CLASS_NAME_CHARS = 63;

std::vector<cEntityHandle>& ActiveList()
{
    static std::vector<cEntityHandle> active;
    return active;
}

void AddToActiveList(const cEntityHandle& handle)
{
    std::vector<cEntityHandle>& active = ActiveList();
    if (!handle.IsEmpty() && std::find(active.begin(), active.end(), handle) == active.end())
        active.push_back(handle);
}

void RemoveFromActiveList(const cEntityHandle& handle)
{
    std::vector<cEntityHandle>& active = ActiveList();
    auto found = std::find(active.begin(), active.end(), handle);
    if (found != active.end())
        active.erase(found);
}

cComponentManagerBase* FindFixedManager(const char* name)
{
    for (const cFixedManagerEntry& entry : ComponentCatalogue_GetFixedManagers())
        if (std::strcmp(entry.mName, name) == 0)
            return entry.mGetManager ? entry.mGetManager() : nullptr;
    return nullptr;
}

void RemoveLinked(cComponentLink& link)
{
    if (link.mManager && link.mSlot >= 0)
        link.mManager->Remove(link.mOwner, &link.mSlot, false);
    link.mSlot = -1;
}

cSettingsDatabase* Settings() { return MyGameManager::GlobalManager().GetSettings(); }

cNetworkManager* Network() { return MyGameManager::GlobalManager().GetNetworkManager(); }

// The saved model name: one leading separator goes (a "\\" share prefix stays), and the
// engine's model suffix is added once.
VString SavedModelName(const VString& modelFile)
{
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
    const char* slash = std::strrchr(modelFile.AsChar(), '\\');
    if (!slash)
        return VString();
    const char* start = slash + 1;
    const char* dot = std::strchr(start, '.');
    const size_t length = dot ? static_cast<size_t>(dot - start) : std::strlen(start);
    return VString(start, static_cast<int>(length));
}

const char* ValueIn(cSettingsDatabase& settings, const char* group, const char* key)
{
    return settings.HasGroup(group) ? settings.GetGroup(group).GetString(key) : "";
}

std::unique_ptr<cEntityClass> MakePhysXEntityClass(const char* settingsKey)
{
    return std::make_unique<cEntityClass>(settingsKey);
}
}

V_IMPLEMENT_SERIAL(cPhysXEntity, cRefTargetEntity, 0, nullptr)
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
    mModelBoxMin = VisVector_cl(FLT_MAX, FLT_MAX, FLT_MAX);
    mModelBoxMax = VisVector_cl(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    if (mListed)
        AddToActiveList(GetHandle());
}

cPhysXEntity::~cPhysXEntity()
{
    RemoveFromActiveList(GetHandle());
    for (cComponentLink& link : mExtraComponentLinks)
        RemoveLinked(link);
    mExtraComponentLinks.clear();

    // Outside play the id stays in the table: a level being torn down is reset whole.
    const cNetworkManager* network = Network();
    if (network && network->GetState() == NETWORK_STATE_IN_GAME && GetNetId() != 0)
        if (cNetEntityTable* table = cNetEntityTable::Instance())
            table->Unregister(this);

    mLodState.reset();
    SetActors(nullptr, nullptr);

    for (cComponentLink* link : {&mEntityLight, &mPickup, &mPickupChangesBombHp, &mNoPhysics,
                                 &mCopyPhysicsToRender, &mBuoyancy, &mRagdoll, &mDisableUnderWater,
                                 &mRemoveUnderWater})
        RemoveLinked(*link);
}

void cPhysXEntity::SetActors(vPhysXActor* actor, vPhysXActor* secondActor)
{
    for (vPhysXActor* held : {mActor, mSecondActor})
        if (held && held != actor && held != secondActor && held->GetScene())
            held->GetScene()->ReleaseActor(held);
    mActor = actor;
    mSecondActor = secondActor;
    if (mActor)
    {
        mActor->SetOwner(this);
        mActor->SetSleepNotify(this);
    }
}

void cPhysXEntity::Serialize(VArchive& archive)
{
    if (archive.IsSaving())
        mModelFile = SavedModelName(mModelFile);

    cRefTargetEntity::Serialize(archive);

    if (archive.IsSaving())
    {
        archive << mSettingsKey << static_cast<int32_t>(mPickupType) << mSpotlightKey << mModelFile;
        archive << mModelBoxMin << mModelBoxMax;
        return;
    }

    // A player helicopter placed in the level takes model and keys from the chosen
    // helicopter; what the level file says for it is read past.
    MyGameManager& game = MyGameManager::GlobalManager();
    const int heliIndex = game.GetPlayerHeliObjectIndex(GetObjectKey());
    VString settingsKey;
    VString spotlightKey;
    VString modelFile;
    VisVector_cl boxMin;
    VisVector_cl boxMax;
    int32_t pickupType = 0;
    archive >> settingsKey >> pickupType >> spotlightKey >> modelFile >> boxMin >> boxMax;
    if (archive.HasError())
        return;  // the loader drops the entity with the broken record

    if (pickupType < 0 || pickupType >= PICKUP_KIND_COUNT)
    {
        DebugLog("Entity %s: pick-up type %d is not one of ours, none used", GetObjectKey(), pickupType);
        pickupType = 0;
    }
    mPickupType = pickupType;
    if (heliIndex >= 0)
    {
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

    OnLoaded();

    cSettingsDatabase* settings = Settings();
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
    SetSettingsKey(mSettingsKey.AsChar());

    cNetworkManager* network = Network();
    cNetEntityTable* table = cNetEntityTable::Instance();
    if (network && table && mEntityClass && cGameState::GetCurrentGameState() != cGameState::MENU_MAIN &&
        mEntityClass->mUseNetEntityID > 0 && network->GetState() < NETWORK_STATE_LEVEL_LOADING)
    {
        const int owner = ChooseNetworkOwner(network->GetPlayerCount());
        if (owner >= 0)
            (void)table->RegisterLoaded(this, static_cast<uint32_t>(owner));
    }

    ApplyEntityClass();
    CreateRigidBody();
    mStoredPosition = GetPosition();
    mStoredRotation = GetRotationMatrix();
}

void cPhysXEntity::MessageFunction(int id, intptr_t paramA, intptr_t paramB)
{
    cRefTargetEntity::MessageFunction(id, paramA, paramB);
    if (id == VIS_MSG_EDITOR_GET_DROPDOWN)
    {
        const char* listName = reinterpret_cast<const char*>(paramA);
        auto* values = reinterpret_cast<std::vector<VString>*>(paramB);
        const char* className = GetEntityClassName();
        if (!listName || !values || !className || className[0] == '\0' ||
            std::strlen(className) > MAX_CLASS_NAME_CHARS)
            return;
        if (std::strcmp(listName, "SettingsKey") == 0)
        {
            if (cSettingsDatabase* settings = Settings())
                settings->FindGroupsWithKeyValue("EntityClass", className, *values);
        }
        else if (std::strcmp(listName, "SpotlightKey") == 0)
            values->push_back(VString("None"));
        return;
    }
    if (id != VIS_MSG_PHYSX_CONTACT || paramA == 0 || !mEntityClass || !mActor)
        return;

    const auto& contact = *reinterpret_cast<const vPhysXContactReport*>(paramA);
    int own = -1;
    if (contact.mPartners[0].mActor == mActor)
        own = 0;
    else if (contact.mPartners[1].mActor == mActor)
        own = 1;
    if (own < 0)
        return;
    const vPhysXContactReport::cPartner& other = contact.mPartners[1 - own];
    if (other.mActor && other.mActor->GetOwner())
        OnContactEntity(other.mActor->GetOwner(), contact);
    else if (other.mFurtherKinds[0])
        OnContactKindA(other.mFurtherKinds[0], contact);
    else if (other.mFurtherKinds[1])
        OnContactKindB(other.mFurtherKinds[1], contact);
    else if (other.mFurtherKinds[2])
        OnContactKindC(other.mFurtherKinds[2], contact);
    if (mWinched)
        mWinchContact = 1.0f;
}

void cPhysXEntity::OnSleep()
{
    if (mCopyPhysicsToRender.mManager && mCopyPhysicsToRender.mSlot >= 0)
        mCopyPhysicsToRender.mManager->SetPaused(this, &mCopyPhysicsToRender.mSlot, true);
}

void cPhysXEntity::OnWake()
{
    if (mCopyPhysicsToRender.mManager && mCopyPhysicsToRender.mSlot >= 0)
        mCopyPhysicsToRender.mManager->SetPaused(this, &mCopyPhysicsToRender.mSlot, false);
}

void cPhysXEntity::ApplyEntityClass()
{
    if (!mEntityClass)
        return;
    ReapplyEntityClass();
    if (!mEntityClass->mPickupParamString.IsEmpty() && mPickupType == 0)
        mPickupType = 1;
}

void cPhysXEntity::ReapplyEntityClass()
{
    // The engine object carries no scaling yet; the configured scale is read where the
    // model and its collision box are built.
}

void cPhysXEntity::Freeze()
{
    if (mActor)
        mActor->RaiseBodyFlag(V_PHYSX_BF_FROZEN | V_PHYSX_BF_KINEMATIC | V_PHYSX_BF_DISABLE_GRAVITY);
    mFrozen = true;
}

void cPhysXEntity::ReloadPhysics()
{
    mCarrier = cEntityHandle();
    LoadPhysics();
}

cEntityClass* cPhysXEntity::CreateEntityClass(const char* settingsKey)
{
    auto configuration = MakePhysXEntityClass(settingsKey);
    if (cSettingsDatabase* settings = Settings())
        configuration->Load(*settings);
    return configuration.release();
}

void cPhysXEntity::SetSettingsKey(const char* settingsKey)
{
    if (!settingsKey)
        return;
    if (cEntityClass* existing = EntityClassRegistry_Find(settingsKey))
    {
        mEntityClass = existing;
        return;
    }
    cSettingsDatabase* settings = Settings();
    if (settings && !Vision::IsInEditor())
    {
        const char* configured = ValueIn(*settings, settingsKey, "EntityClass");
        if (std::strcmp(settingsKey, "PhysXEntity") != 0 && !IsSameEntityClass(configured, GetEntityClassName()))
            DebugLog("Entity at (%g, %g, %g): settings key %s configures %s, not %s", GetPosition().x,
                     GetPosition().y, GetPosition().z, settingsKey, configured, GetEntityClassName());
    }
    std::unique_ptr<cEntityClass> created(CreateEntityClass(settingsKey));
    if (created)
        mEntityClass = EntityClassRegistry_Insert(std::move(created));
}

void cPhysXEntity::ResolveSettingsKeyByModel()
{
    cSettingsDatabase* settings = Settings();
    if (mKeyResolvedByModel || mModelFile.IsEmpty() || !settings)
        return;
    const VString modelName = ModelNameOf(mModelFile);
    VString byTypeGroup("SettingsByModel.");
    byTypeGroup += GetTypeId()->GetClassName();
    VString key(modelName.IsEmpty() ? "" : ValueIn(*settings, byTypeGroup.AsChar(), modelName.AsChar()));
    if (key.IsEmpty() && !modelName.IsEmpty())
        key = ValueIn(*settings, "SettingsByModel", modelName.AsChar());
    if (key.IsEmpty())
        DebugLog("ERROR: Nincs default SettingsKey beallitva ehez a modellhez: %s!", mModelFile.AsChar());
    else
    {
        const char* configured = ValueIn(*settings, key.AsChar(), "EntityClass");
        if (!IsSameEntityClass(configured, GetEntityClassName()))
        {
            DebugLog("ERROR: Ehhez a modellhez (%s, tipus:%s) beallitott default SettingsKey (%s, tipus:%s) nem "
                     "kompatibilis az entity tipusaval!!! Nem ez lesz hasznalva, hanem a kodba irt default",
                     mModelFile.AsChar(), GetEntityClassName(), key.AsChar(), configured);
            key = "";
        }
    }
    mSettingsKey = key;
    mKeyResolvedByModel = true;
}

int cPhysXEntity::ChooseNetworkOwner(uint32_t peerCount) const
{
    // The first player's entity belongs to the host whenever anyone plays.
    if (std::strcmp(GetObjectKey(), "PlayerEntity") == 0 && peerCount > 0)
        return 0;
    cNetEntityTable* table = cNetEntityTable::Instance();
    return table ? table->ChooseLoadOwner(peerCount) : -1;
}

void cPhysXEntity::SetTransform(const VisVector_cl& position, const VisMatrix3x3_cl& rotation)
{
    mStoredPosition = position;
    mStoredRotation = rotation;
    mTrackedPositions[0] = mTrackedPositions[1] = position;
    VisQuaternion_cl quaternion;
    quaternion.SetMatrix(rotation);
    mTrackedRotations[0] = mTrackedRotations[1] = quaternion;
}

void cPhysXEntity::AddComponentLink(cComponentManagerBase* manager, int32_t slot, const void* owner)
{
    mExtraComponentLinks.push_back(cComponentLink{manager, slot, owner});
}

void cPhysXEntity::SetListed(bool listed)
{
    if (mListed == listed)
        return;
    mListed = listed;
    if (listed)
        AddToActiveList(GetHandle());
    else
        RemoveFromActiveList(GetHandle());
}

const std::vector<cEntityHandle>& cPhysXEntity::GetActiveList()
{
    return ActiveList();
}
