/*
 * Gives entities hit points, armour, death and the bookkeeping around them. A hit runs through
 * OnHit and ApplyDamage to SendHP, which sends the new value to every peer; OnMsgSetHP stores it
 * on arrival, and when it is deadly DecideKill sends a kill message that OnMsgKill turns into
 * StartDying or OnKilled. OnKilled strips components and effects and queues the visible
 * destruction. BaseEntity_RegisterMessageHandlers must have run for these messages to reach their
 * handlers. Until a sent value lands, GetHPToChange supplies it, so that changes made in between
 * add up.
 */
#include "entities/cBaseEntity.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cUnitRegistry.h"
#include "core/DebugDrawLine.h"
#include "core/DebugDrawText.h"
#include "core/DebugLog.h"
#include "core/cProfile.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "entities/BaseEntityLists.h"
#include "entities/PendingDestruction.h"
#include "entities/cBaseEntityClass.h"
#include "entities/cComponentCatalogue.h"
#include "entities/cComponentManagerBase.h"
#include "entities/cEntityDestruction.h"
#include "entities/cEntityGridComponent.h"
#include "entities/cSpatialGrid.h"
#include "entities/cStaticBaseEntity.h"
#include "mission/cMission.h"
#include "states/cGameState.h"
#include "msggen/msGenChangeUnitHP.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenSetHP.h"
#include "msggen/msGenSetUnitRunsOnAll.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "player/cGameStatistics.h"
#include "player/cPlayer.h"
#include "physics/cBlastTimer.h"
#include "entities/cSelfKill.h"
#include "physics/cBuildingParts.h"
#include "physics/cEffectSystem.h"
#include "render/cHeightMapRegistry.h"
#include "render/cTree.h"
#include "render/cWireNode.h"
#include "ui/cGuiOverlay.h"
#include "ui/cPlayerHud.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace
{
constexpr int DEFAULT_DIFFICULTY = 2;
constexpr int MAX_SCRIPT_ID_CHARS = 63;
// Radio lines about what the player just hit or killed.
constexpr int VOICE_DONT_SHOOT_CIVIL_BUILDING = 4;
constexpr int VOICE_DONT_SHOOT_CIVIL_UNIT = 5;
constexpr int VOICE_DONT_SHOOT_FRIENDLY_BUILDING = 6;
constexpr int VOICE_DONT_SHOOT_FRIENDLY_UNIT = 7;
constexpr int VOICE_ENEMY_DOWN = 12;
constexpr uint32_t INVISIBLE = 0u;

int gUnnamedCount = 0;   // process-wide: names stay unique across levels
int gDebugFlags = 2;

// An unknown name and an entry without a getter both give null, so a link's manager has to be
// tested before use.
cComponentManagerBase* FindFixedManager(const char* name)
{
    for (const cFixedManagerEntry& entry : ComponentCatalogue_GetFixedManagers())
        if (std::strcmp(entry.mName, name) == 0)
            return entry.mGetManager ? entry.mGetManager() : nullptr;
    return nullptr;
}

// The local player driving the unit that made the hit; null for anyone else.
cPlayer* LocalPlayerOf(const cRefTargetEntity* attacker)
{
    const auto* unit = dynamic_cast<const cAiUnit*>(attacker);
    return unit ? unit->GetLocalController() : nullptr;
}

cGuiOverlay* Overlay() { return cGuiOverlay::Instance(); }

// The mission's balance factor, 1 without a mission or for a value that cannot scale.
float BalanceFactor(float cMission::*factor)
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    const float value = mission ? mission->*factor : 1.0f;
    // Zero is refused as well as negative and non-finite values, because OnHit divides by one of
    // these factors.
    return std::isfinite(value) && value > 0.0f ? value : 1.0f;
}

// Goes through the whole scene subtree. A child that is no cPhysXEntity keeps its own visibility,
// but what hangs below it is still visited.
void HideSceneChildren(VisObject3D_cl& parent)
{
    for (int i = 0; i < parent.GetChildCount(); ++i)
    {
        VisObject3D_cl* child = parent.GetChild(i);
        if (!child)
            continue;
        if (auto* entity = dynamic_cast<cPhysXEntity*>(child))
            entity->SetVisibleBitmask(INVISIBLE);
        HideSceneChildren(*child);
    }
}

// In the editor, names typed after construction count once the frame has ended.
template <class T>
class tEventSubscribe : public iEventSubscription
{
public:
    // Keeps a handle and not a pointer, since the entity may be deleted before the subscription
    // fires.
    tEventSubscribe(const cEntityHandle& handle, void (*callback)(T& target)) : mHandle(handle), mCallback(callback) {}
    void Fire() override
    {
        // Does nothing when the handle leads to no entity or to one of another type.
        if (T* target = dynamic_cast<T*>(mHandle.Get()))
            mCallback(*target);
    }

private:
    cEntityHandle mHandle;
    void (*mCallback)(T& target);
};

void ReRegisterNames(cBaseEntity& entity)
{
    if (cUnitRegistry* registry = cUnitRegistry::Instance())
    {
        // The old entry goes first, then the entity is entered under the names it has now.
        registry->RemoveScriptId(entity);
        registry->RegisterEntityNames(entity);
    }
}

int CurrentDifficulty()
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    return mission ? mission->mDifficulty : DEFAULT_DIFFICULTY;
}

bool SameSlot(const cAttachedObjectSlot& slot, const cDamagedEffectDesc& desc)
{
    // Exact float comparison works here because UpdateDamagedEffects copies these values unchanged
    // from the same kind of descriptor.
    return slot.mThresholdPercent == desc.thresholdPercent && slot.mEffectId == desc.effectId &&
           slot.mOffset.x == desc.offset.x && slot.mOffset.y == desc.offset.y && slot.mOffset.z == desc.offset.z;
}

// The effect of a damaged-effect id, attached to the entity at its offset; null, warned once a
// file, when the file does not load.
VisParticleEffect_cl* SpawnDamagedEffect(cBaseEntity& entity, const cAttachedObjectSlot& slot)
{
    cEffectDesc desc;
    desc.Set(0, slot.mEffectId, false, false, nullptr, 0, 0, 0);
    char path[cEffectSystem::PATH_CHARS];
    if (!cEffectSystem::BuildEffectFileName(desc, path))
        return nullptr;
    cEffectSystem& effects = cEffectSystem::Get();
    (void)effects.LoadParticleEffect(path);
    // The load's own result is ignored; whether the file is in the cache decides.
    if (!effects.IsCached(path))
    {
        static std::set<std::string> reported;
        if (reported.insert(path).second)
            VisError_cl::Get().Warning("Damaged effect %d of %s: %s does not load; nothing shows", slot.mEffectId,
                                       entity.GetObjectKey() ? entity.GetObjectKey() : "?",
                                       VPrintableText(path).c_str());
        return nullptr;
    }
    const VisVector_cl offset(slot.mOffset.x, slot.mOffset.y, slot.mOffset.z, 0.0f);
    // The offset is turned with the entity, so the effect sits on the same spot of the model
    // whichever way it faces.
    VisVector_cl position = entity.GetPosition() + entity.GetRotationMatrix() * offset;
    position.w = 1.0f;
    VisParticleEffect_cl* effect =
        effects.SpawnParticleEffect(path, position, VisVector_cl(0.0f, -90.0f, 0.0f, 0.0f), 1.0f);
    if (!effect)
        return nullptr;
    // The slot holds a reference of its own, given back in ReleaseDamagedEffect, so its pointer
    // stays valid for as long as the slot keeps it.
    effect->AddRef();
    (void)effect->AttachToParent(&entity);
    return effect;
}

void ReleaseDamagedEffect(cAttachedObjectSlot& slot)
{
    // The slot is emptied first, so a second call finds nothing to release.
    VisParticleEffect_cl* effect = slot.mEffect;
    slot.mEffect = nullptr;
    if (!effect)
        return;
    // Finished, hidden and detached before the release, because the object may not outlive the
    // reference given up last.
    effect->SetFinished();
    effect->SetVisible(false);
    effect->DetachFromParent();
    (void)effect->Release();
}

// Score values come from settings files; out of the int range they would be undefined.
int TruncatedScore(float value)
{
    if (!std::isfinite(value))
        return 0;
    // As a float INT_MAX rounds up to 2147483648, so >= catches every value the conversion could
    // not hold. Within range the fraction is cut towards zero: 12.9 gives 12 and -12.9 gives -12.
    if (value >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<float>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}
} // namespace

V_IMPLEMENT_SERIAL(cBaseEntity, cPhysXEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cBaseEntity, cPhysXEntity, "cBaseEntity", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_BOOL(cBaseEntity, mDebugDisplay, "DebugDisplay", "FALSE", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cBaseEntity, mUnitScriptID,
                         "A mission szkriptben ezzel lehet azonositani ezt a unit-ot (amikor a unit szol a luanak, "
                         "hogy tortent vele valami, ezt a sztringet kuldi el azonositokent)",
                         "", 0, nullptr)
    V_DEFINE_VAR_BOOL(cBaseEntity, mInvulnerable, "Ha True, akkor sebezhetetlen a unit. Luabol is allithato.",
                      "FALSE", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cBaseEntity, mSelfKillRadius, "Ha a player a sugaron belul van, akkor meghal a unit.", "0",
                       0, nullptr)
    V_DEFINE_VAR_FLOAT(cBaseEntity, mHitDamage, "Ha a playerrel utkozik, akkor ennyit sebez rajta.", "0", 0,
                       nullptr)
V_END_VAR_TABLE

cBaseEntity::cBaseEntity(bool listed) : cPhysXEntity(listed)
{
    // An entity with an empty handle joins neither this list nor the editor subscriptions below.
    if (!GetHandle().IsEmpty() && !BaseEntityList_Add(GetHandle()))
        DebugLog("Base entity list is full: entity %s is not listed", GetObjectKey());
    struct cLinkBinding
    {
        cComponentLink* link;
        const char* manager;
    };
    // Binding sets only the manager and the owner. The components themselves come later, such as
    // the grid one in AddEntityGridComponent and the blast timer in OnKilled.
    const cLinkBinding bindings[] = {{&mBlastTimer, "BlastTimer"},
                                     {&mEntityGrid, "cEntityGridComponent"},
                                     {&mBirthVehicleDropTimer, "BirthVehicleDropTimer"}};
    for (const cLinkBinding& binding : bindings)
    {
        binding.link->mManager = FindFixedManager(binding.manager);
        binding.link->mOwner = this;
    }
    mShadowMesh.mOwner = this;
    if (Vision::IsInEditor() && !GetHandle().IsEmpty())
        MyGameManager::GlobalManager().GetEventSubscriptions().push_back(
            std::make_unique<tEventSubscribe<cBaseEntity>>(GetHandle(), &ReRegisterNames));
}

cBaseEntity::~cBaseEntity()
{
    if (!Vision::IsInEditor())
        if (cUnitRegistry* registry = cUnitRegistry::Instance())
            registry->RemoveScriptId(*this);
    BaseEntityList_Remove(GetHandle());
    HudMarkerList_Remove(GetHandle());
    FlirColorEntities_Remove(GetHandle());
    // Links without a component pass through unharmed, so the entity need not know here which ones
    // it ever had.
    for (cComponentLink* link : {&mBlastTimer, &mEntityGrid, &mBirthVehicleDropTimer, &mShadowMesh})
        RemoveComponentLink(*link);
    // Entities filed once at load have no grid component to take them out.
    LeaveGridCell();
    ClearColorShader();
    // Gives back the references the slots hold on their effects; without it those effects would
    // never be released.
    ClearDamagedEffects();
    mScorePopups[0] = mScorePopups[1] = nullptr;
}

int cBaseEntity::GetDebugFlags() { return gDebugFlags; }
void cBaseEntity::SetDebugFlags(int flags) { gDebugFlags = flags; }
int cBaseEntity::GetUnnamedCount() { return gUnnamedCount; }

// A negative slot means there is no component. The slot always ends at -1, so calling this again
// is harmless, as happens when a killed entity is destroyed later.
void cBaseEntity::RemoveComponentLink(cComponentLink& link)
{
    if (link.mManager && link.mSlot >= 0)
        link.mManager->Remove(link.mOwner, &link.mSlot, false);
    link.mSlot = -1;
}

// Cell -1/-1 means the entity is filed nowhere. The indices are reset even without a grid, so
// death, deactivation and destruction can each call this in turn.
void cBaseEntity::LeaveGridCell()
{
    if (cSpatialGrid* grid = EntityGrid_Get())
        grid->LeaveCell(this, mGridCell);
    mGridCell[0] = -1;
    mGridCell[1] = -1;
}

void cBaseEntity::AddEntityGridComponent()
{
    if (HasEntityGridComponent())
        return;
    mEntityGrid.mSlot = cEntityGridComponentManager::Instance().Add(this);
}

// The slot number alone is no proof: the manager must still hold this entity's component there.
bool cBaseEntity::HasEntityGridComponent() const
{
    return mEntityGrid.mSlot >= 0 &&
           cEntityGridComponentManager::Instance().Find(mEntityGrid.mSlot, this) != nullptr;
}

void cBaseEntity::RegisterNames()
{
    if (cUnitRegistry* registry = cUnitRegistry::Instance())
        registry->RegisterEntityNames(*this);
}

void cBaseEntity::Serialize(VArchive& archive)
{
    cPhysXEntity::Serialize(archive);
    if (archive.IsSaving())
    {
        // The flags are written as 32-bit integers, and loading below reads the same types in the
        // same order.
        archive << static_cast<int32_t>(mDebugDisplay) << mUnitScriptID << static_cast<int32_t>(mInvulnerable ? 1 : 0)
                << mSelfKillRadius << mHitDamage;
        return;
    }
    if (archive.HasError())
        return;
    // Read into locals first, so a broken record leaves the members untouched.
    int32_t debugDisplay = 0;
    int32_t invulnerable = 0;
    VString scriptId;
    float selfKillRadius = 0.0f;
    float hitDamage = 0.0f;
    archive >> debugDisplay >> scriptId >> invulnerable >> selfKillRadius >> hitDamage;
    if (archive.HasError())
        return;  // the loader drops the entity with the broken record
    ApplyLoadedBaseFields(scriptId, invulnerable, selfKillRadius, hitDamage);
}

void cBaseEntity::OnSceneVariablesApplied()
{
    // The level's values, taken before the class configuration is applied, win over it
    // as they do when a level record is read.
    const VString scriptId = mUnitScriptID;
    const int32_t invulnerable = mInvulnerable ? 1 : 0;
    const float selfKillRadius = mSelfKillRadius;
    const float hitDamage = mHitDamage;
    cPhysXEntity::OnSceneVariablesApplied();
    ApplyLoadedBaseFields(scriptId, invulnerable, selfKillRadius, hitDamage);
}

// The common end of both ways of loading, Serialize and OnSceneVariablesApplied. A radius or
// damage that is not finite becomes 0, which switches it off.
void cBaseEntity::ApplyLoadedBaseFields(VString scriptId, int32_t invulnerable, float selfKillRadius, float hitDamage)
{
    if (!std::isfinite(selfKillRadius))
    {
        DebugLog("Entity %s: self-kill radius is not a number, none used", GetObjectKey());
        selfKillRadius = 0.0f;
    }
    if (!std::isfinite(hitDamage))
    {
        DebugLog("Entity %s: hit damage is not a number, none used", GetObjectKey());
        hitDamage = 0.0f;
    }
    mInvulnerable = invulnerable != 0;
    mSelfKillRadius = selfKillRadius;
    mHitDamage = hitDamage;
    mUnitScriptID = scriptId;
    // Only an entity without an id uses up a number: the first becomes "unnamed_0", the next
    // "unnamed_1".
    if (mUnitScriptID.IsEmpty())
    {
        char name[32];
        std::snprintf(name, sizeof(name), "unnamed_%d", gUnnamedCount++);
        mUnitScriptID = name;
    }
    mDebugDisplay = 0;   // a level-editor aid: off in the game
    // Comes after the id is settled, so that a generated name is registered too.
    RegisterNames();
    PrepareFixAndPartsModels();
}

void cBaseEntity::OnDeserializationCallback()
{
    cPhysXEntity::OnDeserializationCallback();
    if (cSpatialGrid* grid = EntityGrid_Get())
        grid->UpdateCell(this, GetPosition(), mGridCell);
    // Loading stored only the number. The radius is set again through SetSelfKillRadius because
    // that call creates the component that acts on it.
    if (mSelfKillRadius > 0.0f)
    {
        const float radius = mSelfKillRadius;
        mSelfKillRadius = 0.0f;
        SetSelfKillRadius(radius);
    }
}

void cBaseEntity::SerializeGameState(VArchive& archive)
{
    if (archive.IsSaving())
    {
        archive << mHP << static_cast<uint8_t>(mInvulnerable ? 1 : 0);
        return;
    }
    float hp = 0.0f;
    uint8_t invulnerable = 0;
    archive >> hp >> invulnerable;
    if (archive.HasError())
        return;
    // Goes through SendHP and not straight into mHP, so OnMsgSetHP handles the loaded value like
    // any other, damaged effects and death included.
    if (std::isfinite(hp))
        SendHP(hp, 0.0f);
    else
        DebugLog("Entity %s: saved hit points are not a number, kept %g", GetObjectKey(), mHP);
    mInvulnerable = invulnerable != 0;
}

void cBaseEntity::MessageFunction(int id, intptr_t paramA, intptr_t paramB)
{
    cPhysXEntity::MessageFunction(id, paramA, paramB);
    if (id != VIS_MSG_EDITOR_PROPERTY_CHANGED || paramA == 0)
        return;
    // For this message the first parameter carries the name of the changed variable as a pointer.
    const char* variable = reinterpret_cast<const char*>(paramA);
    // The limit of 63 is longer than the name, so this compares the whole name and not just its
    // beginning.
    if (std::strncmp(variable, "mUnitScriptID", MAX_SCRIPT_ID_CHARS) == 0)
        ReRegisterNames(*this);
}

void cBaseEntity::EditorThinkFunction()
{
    cPhysXEntity::EditorThinkFunction();
    const bool isUnit = dynamic_cast<const cAiUnit*>(this) != nullptr;
    // A unit that is hidden or has no actor falls through to the next test and is coloured only
    // when invulnerable.
    if (isUnit && mVisibleBitmask != INVISIBLE && mActor)
        SetColorShader(mInvulnerable ? VisVector_cl(3.0f, 1.5f, 0.0f, 1.0f) : VisVector_cl(3.0f, 0.0f, 0.0f, 1.0f));
    else if (mInvulnerable)
        SetColorShader(VisVector_cl(0.0f, 3.0f, 0.0f, 1.0f));
    else
        ClearColorShader();
    // No level-editor helper hides the debug text yet.
    DrawDebugText();
    // Called on every think, but the entity is offered to the registry only once.
    RegisterWithLevelRegistry();
}

void cBaseEntity::RegisterWithLevelRegistry()
{
    cHeightMapRegistry* registry = cHeightMapRegistry::Instance();
    if (mHeightMapOffered || !registry)
        return;
    // Set before the filters, so an entity they turn down is not looked at again. While there is
    // no registry the flag stays clear and the offer is repeated.
    mHeightMapOffered = 1;
    if (std::strcmp(GetObjectKey(), "shadowcomplex") == 0)
        return;
    if (dynamic_cast<const cTree*>(this) || dynamic_cast<const cStaticBaseEntity*>(this))
        registry->mEntities.push_back(GetHandle());
}

void cBaseEntity::DrawDebugText()
{
    const VisVector_cl& position = GetPosition();
    if (gDebugFlags & DEBUG_NET_ID)
    {
        char text[48];
        // S is the id without its low 14 bits: id 32770 shows S: 2.
        std::snprintf(text, sizeof(text), "ID: %u S: %u", GetNetId(), GetNetId() >> 14);
        (void)DebugDrawText3D(GetDebugRenderInterface(), position, text, VColorRef(255, 255, 255, 255));
    }
    if ((gDebugFlags & DEBUG_SELF_KILL_RADIUS) && mSelfKillRadius > 0.0f)
        MyGameManager::GlobalManager().DrawGroundCircle(position, mSelfKillRadius, false, VColorRef(255, 0, 0, 255),
                                                        0.0f);
}

void cBaseEntity::SetActive(bool active)
{
    cPhysXEntity::SetActive(active);
    // Asks for the resulting state and not the argument, since the base class has the say on
    // whether the change took place.
    if (IsActive())
    {
        // The blast timer is paused while inactive and resumed here, not removed, so a blast
        // already started is not lost.
        if (mBlastTimer.mManager && mBlastTimer.mSlot >= 0)
            mBlastTimer.mManager->SetPaused(this, &mBlastTimer.mSlot, false);
        // A rider moves with its parent: its grid component keeps its cell current.
        if (GetAttachParent())
            AddEntityGridComponent();
        if (cSpatialGrid* grid = EntityGrid_Get())
            grid->UpdateCell(this, GetPosition(), mGridCell);
        return;
    }
    if (mBlastTimer.mManager && mBlastTimer.mSlot >= 0)
        mBlastTimer.mManager->SetPaused(this, &mBlastTimer.mSlot, true);
    // The component goes before the cell is left; it keeps the cell current and could otherwise
    // file the entity again.
    RemoveComponentLink(mEntityGrid);
    LeaveGridCell();
}

namespace
{
// A live power-line pole that a unit runs into breaks, on every peer, as a shot pole does. A
// body the game places (a driven vehicle) meets no standing one, as in the engine the game was
// made for, so the traffic that passes a roadside pole leaves it standing; nor do the pines
// beside it, which are no units, break it when a rotor's wash bends them.
void BreakTouchedWire(const cBaseEntity& toucher, VisBaseEntity_cl* partner)
{
    auto* pole = dynamic_cast<cWireNode*>(partner);
    const vPhysXActor* body = toucher.GetActor();
    if (pole && pole->IsAlive() && dynamic_cast<const cAiUnit*>(&toucher) && body && body->IsDynamic() &&
        !body->IsKinematic())
        pole->SendSetHPMessage(0.0f);
}
}

void cBaseEntity::OnContactEntity(VisBaseEntity_cl* partner, const vPhysXContactReport& contact)
{
    cPhysXEntity::OnContactEntity(partner, contact);
    // A dead or invulnerable entity takes no damage from a touch and breaks no pole either.
    if (!IsAlive() || mInvulnerable)
        return;
    BreakTouchedWire(*this, partner);
    // Touching the parts entity means touching one of its live parts: that is its actor.
    const auto* parts = dynamic_cast<const cBuildingParts*>(partner);
    // Negated so that a NaN damage is ignored along with zero and negative ones.
    if (!parts || !(parts->mPartHitDamage > 0.0f))
        return;
    // The cap keeps the conversion to int in range, for an infinite value too. A part damage of 25
    // takes a quarter of the entity's maximum hit points.
    const float percent = parts->mPartHitDamage < 100000.0f ? parts->mPartHitDamage : 100000.0f;
    AddHPPercent(-static_cast<int>(percent));
    mLastDamage.mWeaponType = WEAPON_ROCKET;
}

// The counter climbs to 1 and stays there. From 0 it becomes 1 and the entity is listed; from -1
// it becomes 0, and with colour kind 0 the entity leaves the list and loses its colour shader.
void cBaseEntity::UpdateFlirState()
{
    if (mFlirBlinkCounter < 1.0f)
        mFlirBlinkCounter += 1.0f;
    if (mFlirColorKind != 0 || mFlirBlinkCounter != 0.0f)
    {
        if (!FlirColorEntities_Add(GetHandle()))
            DebugLog("FLIR list is full: entity %s is not coloured", GetObjectKey());
        return;
    }
    FlirColorEntities_Remove(GetHandle());
    ClearColorShader();
}

// Works the answer out anew from the present fields, so a caller changes a field first and then
// calls this. Units always want a marker.
void cBaseEntity::RefreshHudMarker()
{
    const bool wanted = mMarkerFlag != 0 || mMarkerArea.Get() != nullptr || mMarkerExtra != 0 ||
                        dynamic_cast<const cAiUnit*>(this) != nullptr;
    if (!wanted)
    {
        HudMarkerList_Remove(GetHandle());
        return;
    }
    if (!HudMarkerList_Add(GetHandle()))
        DebugLog("HUD marker list is full: entity %s shows no marker", GetObjectKey());
}

// The local player's own unit wears the profile's skin, or 0 without a profile. All others wear
// their class's skin, or -1 without a class.
int cBaseEntity::ChooseSkinIndex() const
{
    const auto* unit = dynamic_cast<const cAiUnit*>(this);
    if (unit && unit->IsControlledByLocalPlayer())
    {
        const cProfile* profile = GetProfile();
        return profile ? profile->Get(cProfile::Field::Skin) : 0;
    }
    const cEntityClass* configuration = GetEntityClass();
    return configuration ? configuration->mSkinIndex : -1;
}

float cBaseEntity::GetUnitMarkerHeight() const
{
    const cBaseEntityClass* configuration = GetBaseEntityClass();
    return configuration ? mMarkerHeightOffset + configuration->mUnitMarkerHeight : mMarkerHeightOffset;
}

int cBaseEntity::GetScaledScoreValue(float fraction) const
{
    // NaN counts as nothing of the value.
    const float clamped = fraction >= 0.0f ? (fraction <= 1.0f ? fraction : 1.0f) : 0.0f;
    return TruncatedScore(mScoreValue * clamped);
}

// Follows both scene children and attached ones. A child found in both is visited twice, which
// changes nothing, as the value is 0 either way.
void cBaseEntity::ClearScoreValueRecursive()
{
    mScoreValue = 0.0f;
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto* child = dynamic_cast<cBaseEntity*>(GetChild(i)))
            child->ClearScoreValueRecursive();
    if (const std::vector<cEntityHandle>* attached = GetAttachedChildren())
        for (const cEntityHandle& handle : *attached)
            if (auto* child = dynamic_cast<cBaseEntity*>(handle.Get()))
                child->ClearScoreValueRecursive();
}

void cBaseEntity::SetDestroyMode(int mode)
{
    // Scripts pass the "ldm_" constants; anything else means the default.
    mDestroyMode = mode >= DESTROY_DEFAULT && mode <= DESTROY_ROCKET ? mode : DESTROY_DEFAULT;
}

void cBaseEntity::SetSelfKillRadius(float radius)
{
    if (!std::isfinite(radius))
        return;
    mSelfKillRadius = radius;
    auto& manager = tComponentManager2<cSelfKill>::Instance();
    // Looked up by index and serial together, so a slot that has since gone to another component
    // is not mistaken for this entity's.
    cSelfKill* selfKill = manager.Find(mSelfKill.mIndex, mSelfKill.mSerial);
    // Zero or less means no trigger: the component is removed and the stored index and serial are
    // reset.
    if (radius <= 0.0f)
    {
        if (selfKill)
            manager.Remove(mSelfKill.mIndex, mSelfKill.mSerial, true);
        mSelfKill = cComponentHandleSlot{};
        return;
    }
    if (!selfKill)
    {
        // A full manager leaves the entity without its trigger (reported by the manager).
        selfKill = manager.Add(this);
        if (!selfKill)
            return;
        mSelfKill = cComponentHandleSlot{selfKill->mIndex, selfKill->mSerial};
    }
    // Reached with the old component or a new one, so a second call only changes the radius and
    // never adds another trigger.
    selfKill->SetRadius(radius);
}

void cBaseEntity::SetMarkerArea(VisBaseEntity_cl* area)
{
    // Null, or an area that is no cRefTargetEntity, is passed on as null. The refresh below then
    // drops the marker if nothing else asks for it.
    mMarkerArea.Set(dynamic_cast<cRefTargetEntity*>(area));
    RefreshHudMarker();
}

void cBaseEntity::SetModelFile(const char* modelFile)
{
    // Null counts as an empty file name.
    cPhysXEntity::SetModelFile(modelFile ? modelFile : "");
    if (!SetMeshFromModelFile())
        DebugLog("Entity %s: model %s is not in the model table", GetObjectKey(), GetModelFile().AsChar());
    // Runs even when the mesh was not found, after the new model name is in place.
    PrepareFixAndPartsModels();
}

cEntityClass* cBaseEntity::CreateEntityClass(const char* settingsKey)
{
    // Creating a cBaseEntityClass here is what lets the cast in GetBaseEntityClass succeed; a
    // plain cEntityClass would give null there.
    return cEntityClass::LoadFromSettings(std::make_unique<cBaseEntityClass>(settingsKey));
}

const cBaseEntityClass* cBaseEntity::GetBaseEntityClass() const
{
    return dynamic_cast<const cBaseEntityClass*>(GetEntityClass());
}

void cBaseEntity::ApplyEntityClass()
{
    cPhysXEntity::ApplyEntityClass();
    const cBaseEntityClass* configuration = GetBaseEntityClass();
    if (!configuration)
        return;
    // Takes the maximum for the mission's difficulty and starts at full health, written straight
    // to mHP without a message.
    ApplyHitPointsForDifficulty(CurrentDifficulty());
    mArmor = configuration->mArmor;
    mScoreValue = configuration->mScoreValue;
}

void cBaseEntity::ApplyHitPointsForDifficulty(int difficulty)
{
    const cBaseEntityClass* configuration = GetBaseEntityClass();
    if (!configuration)
        return;
    mBaseMaxHP = configuration->GetHPForDifficulty(difficulty);
    mHP = GetMaxHP();
}

void cBaseEntity::ReapplyEntityClass()
{
    cPhysXEntity::ReapplyEntityClass();
    const cBaseEntityClass* configuration = GetBaseEntityClass();
    if (!configuration)
        return;
    // Has to be read before the new maximum replaces it. The share of health is kept: 50 of 100
    // becomes 100 when the new maximum is 200.
    const float oldBaseMaxHP = mBaseMaxHP;
    mBaseMaxHP = configuration->GetHPForDifficulty(CurrentDifficulty());
    // Without a previous maximum there is no ratio to keep: start at full health.
    mHP = oldBaseMaxHP > 0.0f ? mBaseMaxHP * mHP / oldBaseMaxHP : GetMaxHP();
    mArmor = configuration->mArmor;
}

void cBaseEntity::OnWinchPickUp()
{
    cPhysXEntity::OnWinchPickUp();
    // Remembers the state from before the pick-up, as the entity cannot be harmed while it is
    // carried.
    mCarriedInvulnerableSave = mInvulnerable ? 1 : 0;
    mInvulnerable = true;
}

void cBaseEntity::OnWinchDrop()
{
    cPhysXEntity::OnWinchDrop();
    // Puts back the saved state, so a change of the flag made while carried is lost.
    mInvulnerable = mCarriedInvulnerableSave != 0;
}

void cBaseEntity::OnHit(const cDamageInfo& damage, float delaySeconds)
{
    cRefTargetEntity* attacker = damage.mAttacker.Get();
    cPlayer* player = LocalPlayerOf(attacker);
    CountPlayerHit(damage);
    // Stored before any damage is worked out, because the burning test, the kill count, the score
    // and the reaction to the hit read it later. Armour and invulnerability are tested only in
    // ApplyDamage, so it is stored for hits without effect too.
    mLastDamage = damage;

    float amount = damage.mDamage;
    if (attacker)
    {
        // A bonus of 25 percent turns a damage of 40 into 50.
        if (const auto* unit = dynamic_cast<const cAiUnit*>(attacker))
            amount *= 1.0f + unit->mDamageBonusPercent / 100.0f;
        // The balance factors scale only what gets past the armour, which ApplyDamage takes off
        // afterwards. With damage 50, armour 10 and a player factor of 1.5 the amount becomes 50 +
        // 0.5 x 40 = 70, and 60 is left after the armour, just 1.5 times the 40.
        const float beyondArmour = amount - mArmor * (1.0f + mArmorBonusPercent / 100.0f);
        if (beyondArmour > 0.0f)
        {
            if (player)
            {
                amount += (BalanceFactor(&cMission::mPlayerWeaponDamageMul) - 1.0f) * beyondArmour;
                // More hit points for the enemy are expressed as less damage: a factor of 2 adds
                // (1/2 - 1) x 40 = -20. Both corrections are taken from the same beyondArmour and
                // summed, not multiplied.
                if (damage.mSourceKind == 1)
                    amount += (1.0f / BalanceFactor(&cMission::mEnemyHPBalanceMul) - 1.0f) * beyondArmour;
            }
            else if (damage.mSourceKind == 2)
                amount += (BalanceFactor(&cMission::mEnemyWeaponDamageMul) - 1.0f) * beyondArmour;
        }
    }
    // The armour is still included in the amount here; ApplyDamage subtracts it.
    ApplyDamage(amount, damage.mFactor, false, delaySeconds);
}

void cBaseEntity::ApplyDamage(float damage, float factor, bool ignoreArmor, float delaySeconds)
{
    if (mInvulnerable)
        return;
    if (!ignoreArmor)
    {
        damage -= mArmor * (1.0f + mArmorBonusPercent / 100.0f);
        // A hit the armour swallows ends here, without a message and without the player's
        // feedback.
        if (damage <= 0.0f)
            return;
    }
    // Builds on a value already sent but not yet arrived, so hits close together add up: from 100,
    // hits of 30 and 20 send 70 and then 50. Reading mHP would make the second send 80.
    const float hp = GetHPToChange();
    if (hp <= 0.0f)
        return;
    const float newHP = hp - damage * factor * mDamageMultiplier;
    // The delay is used only for a deadly hit; a hit the entity survives is sent at once.
    SendHP(newHP, newHP <= 0.0f ? delaySeconds : 0.0f);
    ReactToPlayerHit();
}

void cBaseEntity::ReactToPlayerHit()
{
    const auto* attacker = dynamic_cast<const cAiUnit*>(mLastDamage.mAttacker.Get());
    cPlayer* player = attacker ? attacker->GetLocalController() : nullptr;
    if (!player)
        return;
    const auto* unit = dynamic_cast<const cAiUnit*>(this);
    // Only a unit that is no enemy of the attacker is spared the blink; anything that is not a
    // unit can blink.
    const bool spared = unit && !unit->IsEnemyOf(*attacker);
    if (!spared && player->IsThermalViewOn() && player->IsHitBlinkEnabled() && mHitBlink != 0)
        UpdateFlirState();

    cGuiOverlay* overlay = Overlay();
    if (!overlay)
        return;
    // Units of the friendly and civil kinds bring a radio line and other units none. Each static
    // building brings one, the civil line when it is not friendly.
    if (unit)
    {
        if (unit->mUnitKind == cAiUnit::KIND_FRIENDLY_A || unit->mUnitKind == cAiUnit::KIND_FRIENDLY_B)
            overlay->PlayVoiceEvent(VOICE_DONT_SHOOT_FRIENDLY_UNIT);
        else if (unit->mUnitKind == cAiUnit::KIND_CIVIL)
            overlay->PlayVoiceEvent(VOICE_DONT_SHOOT_CIVIL_UNIT);
    }
    else if (const auto* building = dynamic_cast<const cStaticBaseEntity*>(this))
        overlay->PlayVoiceEvent(building->IsFriendly() ? VOICE_DONT_SHOOT_FRIENDLY_BUILDING
                                                       : VOICE_DONT_SHOOT_CIVIL_BUILDING);
}

// A negative percentage takes hit points away, and neither armour, invulnerability nor the damage
// multiplier applies. The result is the value sent, which can lie below 0 and is not in mHP until
// the message arrives.
float cBaseEntity::AddHPPercent(int percent)
{
    const float newHP = GetHPToChange() + static_cast<float>(percent) / 100.0f * GetMaxHP();
    SendHP(newHP, 0.0f);
    return newHP;
}

float cBaseEntity::AddHPPercentAt(int percent, const VisVector_cl& position)
{
    // Set before the change, so that a death it causes finds this place and weapon type. The
    // attacker of the last hit is left as it was.
    mLastDamage.mHitPosition = position;
    mLastDamage.mWeaponType = WEAPON_ROCKET;
    return AddHPPercent(percent);
}

float cBaseEntity::ChangeHP(int percent, const VisVector_cl& position, bool /*fromPlayer*/)
{
    return AddHPPercentAt(percent, position);
}

// This and the next few methods only pass the entity on to cEntityDestruction, which does the
// work.
void cBaseEntity::Destroy() { cEntityDestruction::Destroy(*this); }

void cBaseEntity::LoadFixModel() { cEntityDestruction::LoadFixModel(*this); }

void cBaseEntity::PrepareFixAndPartsModels() { cEntityDestruction::PrepareFixAndPartsModels(*this); }

void cBaseEntity::OnEntityEvent(ZipLoadRequest* request)
{
    if (request)
        cEntityDestruction::OnEntityEvent(*this, *request);
}

cBuildingParts* cBaseEntity::GetBuildingPartsEntity() const { return cEntityDestruction::GetBuildingPartsEntity(*this); }

void cBaseEntity::RequestDelayedKill(float delaySeconds) { cEntityDestruction::RequestDelayedKill(*this, delaySeconds); }

void cBaseEntity::SetChainExplosion(cBaseEntity* const* targets, int count, float speed, float randomSpeedRatio)
{
    cEntityDestruction::SetChainExplosion(*this, targets, count, speed, randomSpeedRatio);
}

void cBaseEntity::SetHPPercent(int percent) { SendHP(static_cast<float>(percent) / 100.0f * GetMaxHP(), 0.0f); }

// Does not touch mHP: OnMsgSetHP writes it when the message arrives. Without a network manager the
// message is dropped and the hit points stay as they are.
void cBaseEntity::SendHP(float hp, float delaySeconds)
{
    cMsgSetHP* msg = CreateMsgSetHP();
    if (msg)
        msg->mHP = hp;
    // A death's delay is not waited for: until it runs out, changes build on the hit points as they are.
    const cNetworkManager* network = cNetworkManager::Instance();
    if (msg && network && !(delaySeconds > 0.0f))
    {
        // The value and the frame in which it is due are what GetHPToChange needs to build on it
        // before it lands.
        mSentHP = hp;
        mSentHPFrame = network->GetCommandDueFrame();
    }
    SendToEveryPeer(msg, delaySeconds);
}

// Gives the sent value only in the frames around its arrival: with a due frame of 100 that is
// frames 98 to 100, and from 101 on mHP counts again. A due frame of 0 means nothing is awaited.
float cBaseEntity::GetHPToChange() const
{
    const cNetworkManager* network = cNetworkManager::Instance();
    if (!network || mSentHPFrame == 0)
        return mHP;
    // Frames count from 0 again in a new session: a message of the old one is never awaited.
    const uint32_t frame = network->GetFrameNumber();
    return frame != 0 && frame <= mSentHPFrame && frame + 2 >= mSentHPFrame ? mSentHP : mHP;
}

// Takes over the message: it goes to the network manager or, if there is none, is released here,
// so callers must not release it themselves.
void cBaseEntity::SendToEveryPeer(cMsgBase* msg, float delaySeconds)
{
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network)
    {
        if (msg)
            msg->Release();
        return;
    }
    if (delaySeconds > 0.0f)
        network->SendDelayed(this, msg, cNetworkManager::TARGET_ALL, delaySeconds);
    else
        network->Send(this, msg, cNetworkManager::TARGET_ALL);
}

// Keeps mUseLodBaseName in step with the state; the result is true only for a dead entity.
bool cBaseEntity::SetLifeState(int state)
{
    mLifeState = state;
    mUseLodBaseName = state == LIFE_DEAD;
    return mUseLodBaseName;
}

// The first of two stages. The entity leaves the grid but is not yet queued for destruction; that
// takes a further kill message with mDying 0, which OnMsgKill still accepts while it is dying.
void cBaseEntity::StartDying(const cMsgKill&)
{
    SetLifeState(LIFE_DYING);
    RemoveComponentLink(mPickup);
    mPhysicsDescState = 0;
    LeaveGridCell();
}

// The final death, reached directly or after StartDying. Links already emptied there are simply
// passed over.
void cBaseEntity::OnKilled()
{
    RemoveComponentLink(mShadowMesh);
    ClearDamagedEffects();
    MyGameManager& game = MyGameManager::GlobalManager();
    CountPlayerDeath(*this);

    SetLifeState(LIFE_DEAD);
    RemoveComponentLink(mPickup);
    RemoveComponentLink(mEntityLight);
    // Removed before the cell is left, as in SetActive, so that it cannot file the entity again.
    RemoveComponentLink(mEntityGrid);
    LeaveGridCell();

    AddRemovalFlags(REMOVAL_HIDE);
    // The blast follows the death after 75 to 100 % of the class's delay.
    const cBaseEntityClass* configuration = GetBaseEntityClass();
    // Without a class or with a delay that is not finite, the blast follows at once.
    const float blastDelay = configuration && std::isfinite(configuration->mBlastDelay)
                                 ? configuration->mBlastDelay
                                 : 0.0f;
    cMersenneTwister& random = cMersenneTwister::Global();
    if ((0.75f + 0.25f * random.NextFloat()) * blastDelay < 0.0f)
        mBlastDelaySeconds = 0.0f;
    else
        mBlastDelaySeconds = (0.75f + 0.25f * random.NextFloat()) * blastDelay;
    BlastTimer_Start(*this, mBlastTimer.mSlot, mBlastDelaySeconds);

    mPhysicsDescState = 0;
    // The visible destruction waits its turn in the pending-destruction list.
    if (!PendingDestruction_Add(GetHandle()))
        DebugLog("Entity %s dies without its destruction: the pending list is full", GetObjectKey());

    if (cMission* mission = game.GetMission())
    {
        mission->PostScriptEvent(this, "EntityKilled", GetObjectKey());
        // Index and serial are recorded as numbers, so the entry does not depend on the entity
        // staying alive.
        mission->AddKilledUnit(GetHandle().GetIndex(), GetHandle().GetSerial());
    }

    // Before the children are hidden: the areas stay in the level.
    cAiArea::RunAreaFunctionsOfChildren(*this);
    ReleaseLights();
    HideSceneChildren(*this);
    SetChildObjectsVisible(false, false, true);
}

// Called at death and again by the destructor, where the count is then 0 and nothing is left to
// do.
void cBaseEntity::ClearDamagedEffects()
{
    for (uint32_t i = 0; i < mDamagedEffectCount; ++i)
    {
        ReleaseDamagedEffect(mDamagedEffects[i]);
        mDamagedEffects[i] = cAttachedObjectSlot();
    }
    mDamagedEffectCount = 0;
}

// Burning needs a network id, a known attacker, a machine-gun hit and an actor that is moving fast
// enough. The speed is compared squared, which saves the root.
bool cBaseEntity::PassesBurningTest() const
{
    if (GetNetId() == 0 || !mLastDamage.mAttacker.Get() || mLastDamage.mWeaponType != WEAPON_MACHINE_GUN)
        return false;
    if (!mActor)
        return false;
    const VisVector_cl velocity = mActor->GetLinearVelocity();
    const float speedSq = velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z;
    return speedSq > BURN_SPEED_SQ;
}

void cBaseEntity::CountKill() const { CountPlayerKill(*this, mLastDamage); }

// Chooses between burning first and dying at once, then tells every peer, this one included. The
// entity's own state changes only when the message comes back through OnMsgKill.
void cBaseEntity::DecideKill()
{
    bool burns = false;
    if (PassesBurningTest())
    {
        const cBaseEntityClass* configuration = GetBaseEntityClass();
        const float chance = configuration ? configuration->mBurnChance : 0.0f;
        const float roll = cMersenneTwister::Global().NextFloat();
        // The first test is needed because a roll of 0 would pass a chance of 0. A chance of 0.3
        // burns on a roll of 0.25 and not on 0.35.
        burns = chance > 0.0f && chance >= roll;
    }
    cMsgKill* kill = CreateMsgKill();
    cNetworkManager* network = cNetworkManager::Instance();
    if (!kill || !network)
    {
        if (kill)
            kill->Release();
        return;
    }
    // 1 leads to StartDying on arrival and 0 straight to OnKilled.
    kill->mDying = burns ? 1 : 0;
    kill->mBurnTime = burns ? GetBurnTime() : 0.0f;
    network->Send(this, kill, cNetworkManager::TARGET_ALL);
}

void cBaseEntity::AwardKillScore()
{
    cRefTargetEntity* attacker = mLastDamage.mAttacker.Get();
    const auto* attackerUnit = dynamic_cast<const cAiUnit*>(attacker);
    // An attacker that is not the local player's unit earns nothing here. Having no attacker at
    // all lets the kill through.
    if (attacker && !(attackerUnit && attackerUnit->IsControlledByLocalPlayer()))
        return;
    const auto* unit = dynamic_cast<const cAiUnit*>(this);
    // Killing a unit that is no enemy of the attacker pays nothing and brings no radio line.
    if (unit && attackerUnit && !attackerUnit->IsEnemyOf(*unit))
        return;
    // Nobody to blame: the kill still counts for the first local player. Its HUD pays the points
    // out, so fury, the popup over the wreck and the difficulty bonus follow every kill.
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    if (cPlayerHud* hud = player ? player->GetHud() : nullptr)
        hud->AddScore(this, TruncatedScore(mScoreValue), true);
    if (cGuiOverlay* overlay = Overlay())
        overlay->PlayVoiceEvent(VOICE_ENEMY_DOWN);
}

void cBaseEntity::UpdateDamagedEffects()
{
    const float maxHP = GetMaxHP();
    // An entity without a maximum has no health to show as damage.
    const float percent = maxHP > 0.0f ? mHP / maxHP * 100.0f : 100.0f;
    if (const cBaseEntityClass* configuration = GetBaseEntityClass())
    {
        const cDamagedEffectTable& table = configuration->mDamagedEffects;
        const uint32_t entries = table.count < static_cast<uint32_t>(cDamagedEffectTable::MAX_EFFECTS)
                                     ? table.count
                                     : static_cast<uint32_t>(cDamagedEffectTable::MAX_EFFECTS);
        for (uint32_t e = 0; e < entries && mDamagedEffectCount < MAX_DAMAGED_EFFECTS; ++e)
        {
            const cDamagedEffectDesc& desc = table.effects[e];
            // An effect shows once health is down to its threshold: one of 50 appears at 50
            // percent and below.
            if (desc.thresholdPercent < percent)
                continue;
            bool shown = false;
            // A slot already showing this effect is kept, so repeated hits do not stack copies.
            for (uint32_t s = 0; s < mDamagedEffectCount && !shown; ++s)
                shown = SameSlot(mDamagedEffects[s], desc);
            if (shown)
                continue;
            cAttachedObjectSlot& slot = mDamagedEffects[mDamagedEffectCount++];
            slot.mThresholdPercent = desc.thresholdPercent;
            slot.mEffectId = desc.effectId;
            slot.mOffset = VisVector_cl(desc.offset.x, desc.offset.y, desc.offset.z, 1.0f);
            // May be null when the effect does not load. The slot stays taken all the same, so the
            // spawn is not tried again on every change of hit points.
            slot.mEffect = SpawnDamagedEffect(*this, slot);
        }
    }
    // Takes off effects whose threshold lies below the health again, as after a repair. Running
    // backwards matters: the last slot fills the gap, and it has already been checked.
    for (uint32_t s = mDamagedEffectCount; s-- > 0;)
    {
        if (mDamagedEffects[s].mThresholdPercent >= percent)
            continue;
        ReleaseDamagedEffect(mDamagedEffects[s]);
        mDamagedEffects[s] = mDamagedEffects[mDamagedEffectCount - 1];
        mDamagedEffects[--mDamagedEffectCount] = cAttachedObjectSlot();
    }
}

void cBaseEntity::OnMsgSetHP(cMsgSetHP& msg, VisBaseEntity_cl* target)
{
    auto* entity = dynamic_cast<cBaseEntity*>(target);
    // Nothing we send carries a broken value; a peer's packet might.
    if (!entity || !std::isfinite(msg.mHP))
        return;
    const float newHP = msg.mHP;
    // Ours has landed: what follows builds on the hit points as they now are, another peer's word included.
    if (msg.mIsLocal && newHP == entity->mSentHP)
        entity->mSentHPFrame = 0;
    // Already at zero or below: a further deadly value must not count the kill or pay the score
    // twice.
    if (entity->mHP <= 0.0f && newHP <= 0.0f)
        return;
    entity->mHP = newHP;
    if (newHP > 0.0f)
    {
        entity->UpdateDamagedEffects();
        return;
    }
    // Every peer counts the kill for its own local players.
    if (entity->mLifeState == LIFE_ALIVE)
        entity->CountKill();
    // One peer decides how it dies, so every peer shows the same death.
    if (entity->mLifeState == LIFE_ALIVE && (entity->GetNetId() == 0 || msg.mIsLocal))
        entity->DecideKill();
    entity->AwardKillScore();
}

void cBaseEntity::OnMsgKill(cMsgKill& msg, VisBaseEntity_cl* target)
{
    auto* entity = dynamic_cast<cBaseEntity*>(target);
    // A level on its way out keeps the deaths it had; nothing dies during the switch.
    if (!entity || cGameState::IsChangePending())
        return;
    // A dead entity takes no further kill, and a dying one ignores a second call to start dying
    // but can still be finished off.
    if (entity->mLifeState == LIFE_DEAD || (entity->mLifeState == LIFE_DYING && msg.mDying != 0))
        return;
    if (msg.mDying != 0)
        entity->StartDying(msg);
    else
        entity->OnKilled();
}

void cBaseEntity::OnMsgChangeUnitHP(cMsgChangeUnitHP& msg, VisBaseEntity_cl* target)
{
    auto* entity = dynamic_cast<cBaseEntity*>(target);
    if (!entity || !std::isfinite(msg.mHP))
        return;
    // Without hit data the entity keeps the place, direction and weapon of its previous hit.
    if (msg.mBulletType != cMsgChangeUnitHP::NO_HIT_DATA)
    {
        // Hit data a peer sends must name a place, a direction and a weapon kind we know.
        const bool finite = std::isfinite(msg.mBulletPosition.x) && std::isfinite(msg.mBulletPosition.y) &&
                            std::isfinite(msg.mBulletPosition.z) && std::isfinite(msg.mBulletDirection.x) &&
                            std::isfinite(msg.mBulletDirection.y) && std::isfinite(msg.mBulletDirection.z);
        if (!finite || msg.mBulletType < WEAPON_MACHINE_GUN || msg.mBulletType > WEAPON_MORTAR)
            return;
        entity->mLastDamage.mHitPosition = msg.mBulletPosition;
        entity->mLastDamage.mHitDirection = msg.mBulletDirection;
        entity->mLastDamage.mWeaponType = msg.mBulletType;
    }
    // The message carries a change and not a new value: -20 on 100 sends 80, which then travels as
    // an ordinary hit-point message.
    entity->SendHP(entity->GetHPToChange() + msg.mHP, 0.0f);
}

void cBaseEntity::SetOriginalHP(float maxHP)
{
    if (!std::isfinite(maxHP) || maxHP <= 0.0f)
        return;
    // Needed for the share of health: 80 of 100 becomes 200 when the maximum rises to 250. The new
    // value goes out as a message, while the maximum is set here directly.
    const float oldMaxHP = mBaseMaxHP;
    mBaseMaxHP = maxHP;
    // Without an old maximum there is no share to keep: the entity starts whole.
    SendHP(oldMaxHP > 0.0f ? GetHPToChange() * (maxHP / oldMaxHP) : GetMaxHP(), 0.0f);
}

void cBaseEntity::SetBaseHP(float baseHP)
{
    if (!std::isfinite(baseHP) || baseHP < 0.0f)
        return;
    mBaseMaxHP = baseHP;
    // Full health including the bonus, set without a message: a base of 200 with a 10 percent
    // bonus gives 220.
    mHP = baseHP * (1.0f + mHPBonusPercent * 0.01f);
}

// Kills without passing through OnMsgSetHP, so no kill score is awarded on this way, and mDying 0
// skips the dying stage.
void cBaseEntity::SendKill()
{
    cMsgKill* msg = CreateMsgKill();
    if (msg)
    {
        msg->mDying = 0;
        msg->mBurnTime = 0.0f;
    }
    SendToEveryPeer(msg, 0.0f);
}

// Changes only these two fields: no message, no blast, no queued destruction, and the component
// links stay. SetLifeState is not used, so mUseLodBaseName keeps its value.
void cBaseEntity::SetDeadSilently()
{
    mHP = 0.0f;
    mLifeState = LIFE_DEAD;
}

void cBaseEntity::OnMsgSetUnitRunsOnAll(cMsgSetUnitRunsOnAll& msg, VisBaseEntity_cl* entity)
{
    cNetEntityTable* table = cNetEntityTable::Instance();
    if (!table || !entity)
        return;
    if (msg.mTurnOn)
        table->RunOnAllPeers(entity);
    else
        table->RunOnOwnerOnly(entity);
}

// The handlers are static members that find their entity through the target argument, so one
// registration serves all entities.
void BaseEntity_RegisterMessageHandlers()
{
    cMsgSetUnitRunsOnAll::sHandler = &cBaseEntity::OnMsgSetUnitRunsOnAll;
    cMsgSetHP::sHandler = &cBaseEntity::OnMsgSetHP;
    cMsgKill::sHandler = &cBaseEntity::OnMsgKill;
    cMsgChangeUnitHP::sHandler = &cBaseEntity::OnMsgChangeUnitHP;
}
