/*
 * Carries what AI units have in common: loading and saving, set-up from the class settings, teams,
 * targets, skills, and the network messages for weapons and driver. Field values come from an
 * archive or from scene variables, and both ways end in ApplyLoadedUnitFields, which checks them
 * and enters the team list. SetupFromSettings builds weapons and mounts from the shared
 * cAiActorClass. OnDeserializationCallback then needs those weapons, because it activates the unit
 * and applies the skills to them. Registry entries and manager records refer to the unit from
 * outside, so the destructor withdraws them.
 */
#include "ai/units/cAiUnit.h"

#include "Physics/vPhysXActor.h"
#include "ai/units/cUnitImpulseComponent.h"
#include "ai/units/cBirthBuildingComponent.h"
#include "ai/units/cEventSubscribe.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "ai/behaviours/StateMachineTables.h"
#include "ai/units/UnitArchiveFields.h"
#include "ai/units/UnitDriverRecord.h"
#include "ai/units/cAiActorClass.h"
#include "ai/nav/cDriver.h"
#include "ai/behaviours/cStateMachine.h"
#include "ai/nav/cFormation.h"
#include "ai/behaviours/cPanicComponent.h"
#include "ai/units/cUnitGridComponent.h"
#include "ai/nav/cUnitMoveOrders.h"
#include "ai/nav/cUnitPathFollower.h"
#include "ai/units/cUnitRegistry.h"
#include "core/DebugLog.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/BaseEntityLists.h"
#include "entities/cObjectCarryingTheUnitComponent.h"
#include "mission/cMission.h"
#include "msggen/msGenCreateBullet.h"
#include "msggen/msGenDriverParamsChanged.h"
#include "msggen/msGenLaserBullet.h"
#include "msggen/msGenSetWeaponAim.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "player/cGameStatistics.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "weapons/cWeapon.h"

#include "Vision/VArchive.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisParticleEffect_cl.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The position in this list is the team number stored in mTeam: Player is 0, Enemy 1, Neutral 2,
// Civil 14. IsNonCombatantTeam relies on these numbers, so a new name may only go at the end.
constexpr const char* TEAMS = "Player,Enemy,Neutral,Friendly2,Convoy_Enemy,Convoy_Attacker,Friendly,Only_Player_Enemy,"
                              "Only_Friendly_Enemy,Enemy2,Enemy3,Critter,Hostage,NeutralWithMarker,Civil";
// A respawning unit waits this much longer than the level says.
constexpr float RESPAWN_EXTRA_SECONDS = 5.0f;
constexpr float AIM_ERROR_DEFAULT_PERCENT = 1.0f;
constexpr int NORMAL_DIFFICULTY = 2;
constexpr float DEG_PER_RAD = 57.2957795f;

// Consecutive units start their behaviour period on consecutive steps.
uint32_t gBehaviourPhaseCounter = 0;

uint32_t NextBehaviourPhase()
{
    // Spreads the behaviour work over the steps of the period, so that units created together do
    // not all fall on the same step. The counter wraps to 0 after BEHAVIOUR_PERIOD_STEPS - 1.
    gBehaviourPhaseCounter = (gBehaviourPhaseCounter + 1) % cAiUnit::BEHAVIOUR_PERIOD_STEPS;
    return gBehaviourPhaseCounter;
}

// The skill drop-downs of the editor list the settings groups of one class.
struct cSkillChoice
{
    // Must equal the name inside "dropdown(...)" in the variable table below, since the editor
    // asks for the list by that name.
    const char* mListName;
    const char* mGroupClass;
};
constexpr cSkillChoice SKILL_CHOICES[] = {{"CombatSkill", "CombatSkillSetting"},
                                          {"DefenseSkill", "DefenseSkillSetting"},
                                          {"MovementSkill", "MovementSkillSetting"}};
}

V_IMPLEMENT_SERIAL(cAiUnit, cBaseEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cAiUnit, cBaseEntity, "cAiUnit", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_ENUM(cAiUnit, mStateMachine, "Allapotgep", "Nincs", STATE_MACHINE_EDITOR_CHOICES, 0, nullptr)
    V_DEFINE_VAR_BOOL(cAiUnit, mActive, "Ha TRUE, akkor az AI allapotgepe fut es az AI lathato.", "TRUE", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cAiUnit, mDebugText, "DebugText", "", 0, nullptr)
    V_DEFINE_VAR_BOOL(cAiUnit, mDisplayDebugText, "DisplayDebugText", "TRUE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cAiUnit, mDrawRange, "Ha TRUE, akkor kirajzoljuk az erzekeleshez tartozo kort", "FALSE", 0,
                      nullptr)
    V_DEFINE_VAR_ENUM(cAiUnit, mTeam, "Team", "Enemy", TEAMS, 0, nullptr)
    V_DEFINE_VAR_INT(cAiUnit, mRespawnCount, "mRespawnCount", "0", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAiUnit, mRespawnTime, "mRespawnTime", "0.0f", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAiUnit, mActivateTime, "mActivateTime", "0.0f", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cAiUnit, mBirthBuilding,
                         "Ebben az epuletben fog megszuletni a unit, ha belepsz a range-ebe (Object Key)", nullptr, 0,
                         nullptr)
    V_DEFINE_VAR_BOOL(cAiUnit, mBirthPrecise,
                      "Ha TRUE akkor pontosan abba az iranyba es pozicioba rakja ki ami az editorban van.", "FALSE", 0,
                      nullptr)
    V_DEFINE_VAR_BOOL(cAiUnit, mAlwaysRun, "AlwaysRun", "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cAiUnit, mNeverStop, "NeverStop", "FALSE", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cAiUnit, mBirthPathKey,
                         "Ezen az utvonalon jon el a unit ha eloszor lat ellenfelet (Object Key)", nullptr, 0, nullptr)
    V_DEFINE_VAR_VSTRING(cAiUnit, mBirthVehicleScriptId,
                         "Ez a unit (unitScriptId) hozza be a palyara a unit-ot. CSAK unitScriptId-t lehet beirni, "
                         "objectKey-vel nem megy!",
                         nullptr, 0, nullptr)
    V_DEFINE_VAR_BOOL(cAiUnit, mPathWalkerStopAtEndPoint, "mPathWalkerStopAtEndPoint", "FALSE", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cAiUnit, mCombatSkill, "Combat Skill beallitas", "", 0, "dropdown(CombatSkill)")
    V_DEFINE_VAR_VSTRING(cAiUnit, mDefenseSkill, "Defense Skill beallitas", "", 0, "dropdown(DefenseSkill)")
    V_DEFINE_VAR_VSTRING(cAiUnit, mMovementSkill, "Movement Skill beallitas", "", 0, "dropdown(MovementSkill)")
V_END_VAR_TABLE

namespace
{
// Teams that take no part in fights: Neutral, Critter, Hostage, NeutralWithMarker, Civil.
bool IsNonCombatantTeam(int team) { return team == 2 || (team >= 11 && team <= 14); }
}

cAiUnit::cAiUnit(int team, float range)
    : cBaseEntity(true), mTeam(team), mUnitRange(range), mWeapons(*this), mTargetSelect(this),
      mThinkAlive(this), mThinkDying(this), mThinkDead(this), mFSM(this), mDriverRecord(this),
      mPathFollower(std::make_unique<cUnitPathFollower>()), mMoveOrders(std::make_unique<cUnitMoveOrders>())
{
    mBehaviourPhase = NextBehaviourPhase();
    mPathFollower->SetUnit(this, IsNonCombatantTeam(team));
    mMoveOrders->SetUnit(this);
    // Units blink in the thermal view from their first hit on.
    mHitBlink = 1;
    // Without a registry the unit is still built, but it is not entered anywhere; the destructor
    // makes the same test.
    if (cUnitRegistry* registry = cUnitRegistry::Instance())
        registry->AddUnit(*this);
    (void)HudMarkerList_Add(GetHandle());
    // The view-range record comes with the activation.
    RemoveVisibilityRecord();
}

cAiUnit::~cAiUnit()
{
    if (cUnitRegistry* registry = cUnitRegistry::Instance())
    {
        // Goes before RemoveUnit, while the registry still knows the unit, and uses the team it
        // was listed under.
        LeaveTeamList();
        registry->RemoveUnit(*this);
    }
    mDriver.reset();
    mWeapons.DeleteAll();
    LeaveFormation();
    // The panic and grid managers were handed this unit's pointer, so their records have to go
    // before its memory does.
    RemovePanicRecord();
    RemoveUnitGridComponent();
    RemoveActivateTimer(true);
    RemoveRespawnRecord();
    RemoveDamagePerSecond();
    mAutoAreaChange.Remove();
    RemoveAllForceDamage();
    mImpulse.reset();
    RemoveBirthVehicle();
    mBirthBuildingRecord.reset();
    mCarriedByObject.reset();
    RemoveFromRadarDetect();
    RemoveAlertRecord();
    ReleaseMountEntities();
}

// Enters the unit in the list of its current team. mListedTeam remembers which list it stands in,
// so repeated calls add it only once, and a call after mTeam has changed moves it from the old
// list to the new one.
void cAiUnit::JoinTeamList()
{
    cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry || mListedTeam == mTeam || !IsListedTeam(mTeam))
        return;
    LeaveTeamList();
    registry->AddToTeamList(*this, mTeam);
    mListedTeam = mTeam;
}

void cAiUnit::LeaveTeamList()
{
    cUnitRegistry* registry = cUnitRegistry::Instance();
    // Goes by mListedTeam and not mTeam, because loading may already have written another team
    // into mTeam. Below 0 the unit is in no list.
    if (registry && mListedTeam >= 0)
        registry->RemoveFromTeamList(*this, mListedTeam);
    mListedTeam = -1;
}

void cAiUnit::AddUnitGridComponent()
{
    if (!HasUnitGridComponent())
        mUnitGridSlot = cUnitGridComponentManager::Instance().Add(this);
}

void cAiUnit::RemoveUnitGridComponent() { cUnitGridComponentManager::Instance().Remove(this, &mUnitGridSlot, false); }

bool cAiUnit::HasUnitGridComponent() const
{
    // A slot number alone proves nothing: the manager must still find a record of this unit under
    // it.
    return mUnitGridSlot >= 0 && cUnitGridComponentManager::Instance().Find(mUnitGridSlot, this) != nullptr;
}

void cAiUnit::Serialize(VArchive& archive)
{
    cBaseEntity::Serialize(archive);
    if (archive.IsSaving())
    {
        UnitDriverRecord::Write(archive, mDriver.get());
        // The order and the widths here are the format. The reading below has to follow them one
        // by one: flags and choices as 32-bit values, the last flag as a single byte.
        archive << mDebugText << static_cast<int32_t>(mDisplayDebugText) << static_cast<int32_t>(mDrawRange)
                << static_cast<int32_t>(mTeam) << static_cast<uint32_t>(mRespawnCount) << mRespawnTime
                << mActivateTime << mBirthBuilding << static_cast<int32_t>(mBirthPrecise) << mBirthPathKey
                << static_cast<int32_t>(mAlwaysRun) << static_cast<int32_t>(mNeverStop) << mCombatSkill
                << mDefenseSkill << mMovementSkill << static_cast<int32_t>(mStateMachine)
                << static_cast<int32_t>(mActive) << mBirthVehicleScriptId
                << static_cast<int32_t>(mPathWalkerStopAtEndPoint) << static_cast<uint8_t>(mBehaviourOnceFlag ? 1 : 0);
        return;
    }
    if (archive.HasError())
        return;
    // Held back until the rest of the record has been read, so that a break further on leaves the
    // driver as it was.
    std::vector<uint8_t> driverBytes;
    if (!UnitDriverRecord::Read(archive, driverBytes))
        return;

    // Everything is read into locals first, and the fields are set only after the error check. A
    // record that ends early therefore leaves none of this class's fields half loaded.
    VString debugText, birthBuilding, birthPathKey, combatSkill, defenseSkill, movementSkill, birthVehicleScriptId;
    int32_t displayDebugText = 0, drawRange = 0, team = 0, birthPrecise = 0, alwaysRun = 0, neverStop = 0;
    int32_t stateMachine = 0, active = 0, stopAtEndPoint = 0;
    uint32_t respawnCount = 0;
    float respawnTime = 0.0f, activateTime = 0.0f;
    uint8_t onceFlag = 0;
    archive >> debugText >> displayDebugText >> drawRange >> team >> respawnCount >> respawnTime >> activateTime >>
        birthBuilding >> birthPrecise >> birthPathKey >> alwaysRun >> neverStop >> combatSkill >> defenseSkill >>
        movementSkill >> stateMachine >> active >> birthVehicleScriptId >> stopAtEndPoint >> onceFlag;
    if (archive.HasError())
        return;  // the loader drops the entity with the broken record

    mDebugText = debugText;
    mDisplayDebugText = displayDebugText;
    mDrawRange = drawRange;
    mTeam = team;
    mRespawnCount = static_cast<int>(respawnCount);
    mRespawnTime = respawnTime;
    mActivateTime = activateTime;
    mBirthBuilding = birthBuilding;
    mBirthPrecise = birthPrecise;
    mBirthPathKey = birthPathKey;
    mAlwaysRun = alwaysRun;
    mNeverStop = neverStop;
    mCombatSkill = combatSkill;
    mDefenseSkill = defenseSkill;
    mMovementSkill = movementSkill;
    mStateMachine = stateMachine;
    mActive = active;
    mBirthVehicleScriptId = birthVehicleScriptId;
    mPathWalkerStopAtEndPoint = stopAtEndPoint;
    mBehaviourOnceFlag = onceFlag != 0;
    UnitDriverRecord::Apply(driverBytes, mDriver.get());
    ApplyLoadedUnitFields();
}

// The way in for units placed in a scene: their fields are filled from the variable table and not
// by Serialize, and need the same checks afterwards.
void cAiUnit::OnSceneVariablesApplied()
{
    cBaseEntity::OnSceneVariablesApplied();
    ApplyLoadedUnitFields();
}

// Turns raw loaded values into usable ones: choices and times are checked, empty skill names get
// the normal skill, and the starting values are remembered apart from the ones that change in
// play.
void cAiUnit::ApplyLoadedUnitFields()
{
    // The debug text always shows once loaded.
    mDisplayDebugText = 1;
    mTeam = CheckedChoice(mTeam, TEAM_COUNT, TEAM_ENEMY, *this, "team");
    mRespawnsLeft = static_cast<uint32_t>(mRespawnCount);
    mRespawnTime = CheckedFloat(mRespawnTime, 0.0f, *this, "respawn time");
    mActivateTime = CheckedFloat(mActivateTime, 0.0f, *this, "activate time");
    if (mCombatSkill.IsEmpty())
        mCombatSkill = "NormalCombat";
    if (mRespawnTime > 0.0f)
        mRespawnTime += RESPAWN_EXTRA_SECONDS;
    if (mDefenseSkill.IsEmpty())
        mDefenseSkill = "NormalDefense";
    if (mMovementSkill.IsEmpty())
        mMovementSkill = "NormalMovement";
    // Has to follow the team check above, since the list is chosen by mTeam.
    JoinTeamList();
    mStateMachine = CheckedChoice(mStateMachine, BEHAVIOUR_COUNT, BEHAVIOUR_NONE, *this, "behaviour");
    // Copied after the check, so the default is a behaviour that exists.
    mDefaultStateMachine = mStateMachine;
    mInitialActive = mActive;
    // A unit brought in by another unit is born from that unit, never from a building.
    if (!mBirthVehicleScriptId.IsEmpty())
        mBirthBuilding = "";
}

void cAiUnit::MessageFunction(int id, intptr_t paramA, intptr_t paramB)
{
    cBaseEntity::MessageFunction(id, paramA, paramB);
    if (id == VIS_MSG_EDITOR_PROPERTY_CHANGED && paramA != 0)
    {
        // The passes were cloned from the old model: the new one brings its own.
        if (VString(reinterpret_cast<const char*>(paramA)).IsEqualNoCase("ModelFile"))
        {
            ClearColorShader();
            SetCustomShaderSet(nullptr);
        }
        return;
    }
    if (id != VIS_MSG_EDITOR_GET_DROPDOWN)
        return;
    const char* listName = reinterpret_cast<const char*>(paramA);
    // For this message the second parameter is the list to be filled, owned by the sender.
    auto* values = reinterpret_cast<std::vector<VString>*>(paramB);
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!listName || !values || !settings)
        return;
    // The name has to match exactly, case included. "DefenseSkill" yields the groups whose "Class"
    // is "DefenseSkillSetting"; an unknown name leaves the list alone.
    for (const cSkillChoice& choice : SKILL_CHOICES)
        if (std::strcmp(listName, choice.mListName) == 0)
            settings->FindGroupsWithKeyValue("Class", choice.mGroupClass, *values);
}

cEntityClass* cAiUnit::CreateEntityClass(const char* settingsKey)
{
    return cEntityClass::LoadFromSettings(std::make_unique<cAiActorClass>(settingsKey));
}

// Null when the unit has no class yet or one of another kind, so callers test the result before
// use.
const cAiActorClass* cAiUnit::GetActorClass() const { return dynamic_cast<const cAiActorClass*>(GetEntityClass()); }

// Brings the unit in line with its class. The base applies the class first, because GetActorClass
// reads what it set; without an actor class the range, weapons and mounts stay as they were.
void cAiUnit::SetupFromSettings()
{
    cBaseEntity::ApplyEntityClass();
    const cAiActorClass* actorClass = GetActorClass();
    if (!actorClass)
        return;
    mUnitRange = actorClass->mRange;
    ApplyClassAlarm(*actorClass);
    // Old weapons go first, so that a second set-up does not double them. The action mode is
    // applied last, because it needs the groups just built.
    mWeapons.DeleteAll();
    mWeapons.BuildFromClass(*actorClass);
    mWeapons.ApplyActionMode();
    if (actorClass->mDefaultStateMachine >= 0)
    {
        mStateMachine = CheckedChoice(actorClass->mDefaultStateMachine, BEHAVIOUR_COUNT, BEHAVIOUR_NONE, *this,
                                      "class behaviour");
        mDefaultStateMachine = mStateMachine;
    }
    CreateMountEntities();
}

// Puts up the extra gun meshes, at most one for each mount slot, as separate entities attached to
// the unit. A slot without a mesh name is skipped, and one whose entity cannot be created or
// attached stays empty.
void cAiUnit::CreateMountEntities()
{
    const cAiActorClass* actorClass = GetActorClass();
    if (!actorClass)
        return;
    const VString* meshes[MOUNT_COUNT] = {&actorClass->mMGWeaponSettingBasic, &actorClass->mMGWeaponSettingSecondary};
    const VisVector_cl* offsets[MOUNT_COUNT] = {&actorClass->mMGWeaponBasicPos, &actorClass->mMGWeaponSecondaryPos};
    for (int i = 0; i < MOUNT_COUNT; ++i)
    {
        if (meshes[i]->IsEmpty())
            continue;
        mMountMeshNames[i] = *meshes[i];
        mMountPositions[i] = *offsets[i];
        if (VisBaseEntity_cl* old = GetMountEntity(i))
            old->Free();
        mMountEntities[i] = nullptr;
        const VisMatrix3x3_cl& rotation = GetRotationMatrix();
        // The offset is given in the unit's own axes, so it is turned before it is added. An
        // unturned unit at (100, 200, 0) with an offset of (0, 0, 50) has its mount at (100, 200,
        // 50).
        VisVector_cl position = rotation * mMountPositions[i] + GetPosition();
        position.w = 1.0f;
        VisBaseEntity_cl* mount = Vision::Game().CreateEntity("VisBaseEntity_cl", position);
        if (!mount)
            continue;
        if (const cMission* mission = MyGameManager::GlobalManager().GetMission())
            mission->ApplyFarClip(mount);
        mount->SetModelFileName(mMountMeshNames[i].AsChar());
        mount->SetScaling(GetScaling());
        mount->SetRotationMatrix(rotation);
        // A mesh that cannot follow the unit would be left standing in the level, so it is freed.
        if (!mount->AttachToParent(this))
        {
            mount->Free();
            continue;
        }
        // A unit that is not active is hidden, and a mount made in that state has to start hidden
        // with it.
        mount->SetVisibleBitmask(IsActive() ? 0xFFFFFFFFu : 0u);
        mMountEntities[i] = mount;
    }
}

VisBaseEntity_cl* cAiUnit::GetMountEntity(int index) const
{
    if (index < 0 || index >= MOUNT_COUNT)
        return nullptr;
    // The scene frees what it holds when a level goes: a mount gone with it is none.
    VisBaseEntity_cl* mount = mMountEntities[index];
    // The scene is asked about the pointer before the mount itself is touched, because the stored
    // pointer may name memory already freed. The order of these tests matters.
    return mount && Vision::Game().IsListed(mount) && !mount->IsRemoved() ? mount : nullptr;
}

void cAiUnit::ShowMountEntities(bool shown)
{
    for (int i = 0; i < MOUNT_COUNT; ++i)
        if (VisBaseEntity_cl* mount = GetMountEntity(i))
            mount->SetVisibleBitmask(shown ? 0xFFFFFFFFu : 0u);
}

void cAiUnit::ReleaseMountEntities()
{
    for (int i = 0; i < MOUNT_COUNT; ++i)
    {
        // Goes through GetMountEntity, so a mount the scene has already freed is not freed again.
        if (VisBaseEntity_cl* mount = GetMountEntity(i))
            mount->Free();
        mMountEntities[i] = nullptr;
    }
}

// Asks for the call of OnDeserializationCallback below, where the set-up is finished.
bool cAiUnit::WantsDeserializationCallback() const { return true; }

void cAiUnit::OnDeserializationCallback()
{
    cBaseEntity::OnDeserializationCallback();
    // A unit moves itself: its body hangs where it is put, as a rebuilt one does.
    if (GetActor())
        RaiseBodyFlag(V_PHYSX_BF_DISABLE_GRAVITY);
    // The level's units are being set up: weapons may join their components from now on.
    cWeapon::SetUnitsReady(true);
    // The activation sees a change and runs in full; the body keeps the group it was given.
    const bool active = IsActive();
    // Taken before SetActive runs, so that it holds the group the body was given and not one the
    // activation may set.
    mSavedCollisionGroup = GetCollisionGroup();
    // Set to the opposite of the wanted state, so that SetActive does not take the call for a
    // repeat.
    mActive = active ? 0 : 1;
    SetActive(active);
    // The defence skill applies the difficulty once hit points are set from the class.
    ApplyCombatSkill();
    // Hit points depend on the health bonus, so this belongs after the class values are in place.
    ApplyDefenseSkill();
    ApplyMovementSkill();
    // Set-up leaves no speed change for the network to send.
    if (mDriver)
        mDriver->ResetSpeed();
    // Seeded on every peer alike; scripts may change them afterwards.
    if (mAlwaysRun)
    {
        SetBehaviourParameter("UnitTravelSpeedPercent", "100");
        SetBehaviourParameter("UnitAttackSpeedPercent", "100");
    }
    // Written for both values, so the parameter exists even when the flag is off.
    SetBehaviourParameter("PathWalker_StopAtEndPoint", mPathWalkerStopAtEndPoint ? "1" : "0");
    if (mDriver)
        mDriver->Stop(true);
    // May move the unit onto its ground, so the spawn pose is taken only after it.
    EnsureArea();
    // Taken where the area has stood the unit on its ground, so a respawn stands there too.
    SetSpawnPose(GetPosition(), GetRotationMatrix());
    // At most one way of birth is used: the vehicle goes before the path, and the path before the
    // building.
    if (!mBirthVehicleScriptId.IsEmpty())
        (void)AddBirthVehicle();
    else if (!mBirthPathKey.IsEmpty())
        AddBirthPathComponent();
    else if (!mBirthBuilding.IsEmpty())
        (void)AddBirthBuildingRecord();
    TrafficComponent_AttachAtLoad(*this);
}

// Takes changed settings into a unit already in play. The weapons are reloaded in place and not
// rebuilt, so pointers to them stay good; groups and mounts are not made anew.
void cAiUnit::ReapplyClassSettings()
{
    cBaseEntity::ReapplyEntityClass();
    const cAiActorClass* actorClass = GetActorClass();
    if (!actorClass)
        return;
    mUnitRange = actorClass->mRange;
    for (const bool primary : {true, false})
        for (const cWeaponGroup& group : mWeapons.GetSet(primary).mGroups)
            for (const auto& weapon : group.mWeapons)
            {
                // A copy, because the weapon's own name string may be rewritten while Load is
                // still reading from it.
                const VString name(weapon->GetSettingsName());
                weapon->Load(name.AsChar());
                // Looked up anew by group and index, since the position belongs to the unit's
                // class and not to the weapon's settings.
                weapon->SetShootPosition(
                    actorClass->GetWeaponShootPos(primary, weapon->GetGroupIndex(), weapon->GetIndexInGroup()));
            }
    // Set-up leaves no speed change for the network to send.
    if (mDriver)
        mDriver->ResetSpeed();
}

// Asks whether the other unit's team attacks this one's. The order of the arguments matters
// wherever the relation is not the same both ways.
bool cAiUnit::IsEnemyOf(const cAiUnit& other) const { return TeamRelation_Attacks(other.mTeam, mTeam); }

bool cAiUnit::SetTeam(int team)
{
    if (!IsListedTeam(team))
    {
        DebugLog("Unit %s: team %d is not one of the teams 0 to %d, kept %d", GetObjectKey(), team,
                 TEAM_LIST_COUNT - 1, mTeam);
        return false;
    }
    // Naming the present team again counts as success and keeps the current target.
    if (team == mTeam)
        return true;
    // The unit leaves the old list before mTeam changes and joins the new one after, so it is
    // never in two lists.
    LeaveTeamList();
    mTeam = team;
    JoinTeamList();
    // The old target may be on the new side, so the search has to begin afresh.
    mTarget.Clear();
    return true;
}

// The first call also creates the target search, so asking for a target is what starts the
// looking. The result may still be null. HasLiveTarget and CanAttackTarget only read what is there
// and start nothing.
cRefTargetEntity* cAiUnit::GetTarget()
{
    if (!mTargetSelect.Get())
        (void)mTargetSelect.Create();
    return mTarget.Get();
}

bool cAiUnit::HasLiveTarget() const
{
    // Targets may be things without hit points; what is no cBaseEntity counts as not alive.
    const auto* target = dynamic_cast<const cBaseEntity*>(mTarget.Get());
    return target && target->IsAlive();
}

bool cAiUnit::CanAttackTarget() const
{
    const auto* target = dynamic_cast<const cAiUnit*>(mTarget.Get());
    // The negative range asks IsAttackableBy for the default reach of the two units.
    return target && target->IsAlive() && target->IsAttackableBy(this, -1.0f);
}

void cAiUnit::SetTargetPriority(const cRefTargetEntity* target, int32_t priority)
{
    // Kept by handle and not by pointer; a second call for the same target replaces the value.
    mTargetPriorities[cEntityHandle(target)] = priority;
}

int32_t cAiUnit::GetTargetPriority(const cRefTargetEntity* candidate) const
{
    if (mTargetPriorities.empty())
        return 0;   // most units never get one, and every search asks for every candidate
    const auto found = mTargetPriorities.find(cEntityHandle(candidate));
    return found == mTargetPriorities.end() ? 0 : found->second;
}

float cAiUnit::GetHearingMultiplier() const
{
    const cAiActorClass* actorClass = GetActorClass();
    return actorClass ? actorClass->mRange_HearingMultiplier : 1.0f;
}

bool cAiUnit::IsAttackableBy(const cAiUnit* attacker, float range) const
{
    // No attacker means not attackable. The hearing factor is fetched here; a caller testing many
    // targets for one attacker can fetch it once and use the other form.
    return attacker && IsAttackableBy(*attacker, range, attacker->GetHearingMultiplier());
}

// Tests the cheap conditions first, then the distance. The attacker's team must attack this one's;
// the reverse is not asked.
bool cAiUnit::IsAttackableBy(const cAiUnit& attacker, float range, float attackerHearing) const
{
    if (!IsAlive() || !IsActive())
        return false;
    if (!TeamRelation_Attacks(attacker.mTeam, mTeam))
        return false;
    if (range < 0.0f)
    {
        // Hearing stretches the target's range, not the attacker's own. With a factor of 1.5, a
        // target range of 200 and an attacker range of 350 the reach is 650.
        range = attackerHearing * mUnitRange + attacker.mUnitRange;
        // Ranges may be negative. At a factor of 1, 50 and -300 add up to -250, which the square
        // below would turn into a reach of 250, so such pairs get at least the shortest reach.
        if ((mUnitRange < 0.0f || attacker.mUnitRange < 0.0f) && range < SHORTEST_DEFAULT_REACH)
            range = SHORTEST_DEFAULT_REACH;
    }
    const VisVector_cl own = GetPosition();
    const VisVector_cl other = attacker.GetPosition();
    const float dx = own.x - other.x;
    const float dy = own.y - other.y;
    // Measured on the ground plane only, so a helicopter high above counts as near. Comparing
    // squares saves the root, and a unit exactly at the range is in reach.
    return dx * dx + dy * dy <= range * range;
}

bool cAiUnit::SetActionMode(int mode)
{
    if (mode < 0 || mode >= ACTION_MODE_COUNT)
    {
        DebugLog("Unit %s: action mode %d is not one of 0 to %d", GetObjectKey(), mode, ACTION_MODE_COUNT - 1);
        return false;
    }
    // Stored before the weapons are told, because ApplyActionMode is not handed the mode.
    mActionMode = mode;
    mWeapons.ApplyActionMode();
    return true;
}

bool cAiUnit::AddWeaponsAreaTarget(const char* objectKey)
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    const cRefTargetEntity* area = registry ? registry->FindAreaByObjectKey(objectKey) : nullptr;
    // An unknown key changes nothing: targets added earlier stay.
    if (!area)
        return false;
    mWeapons.AddWeaponsTarget(area);
    return true;
}

cWeapon* cAiUnit::GetWeapon(bool primary, int group, int index) const
{
    return mWeapons.GetSet(primary).GetWeapon(group, index);
}

// Reads `count` values of a skill group into the fields at the same positions. The fields must
// hold their defaults on entry, because a missing key, a NaN, an empty group name or absent
// settings leave them untouched.
void cAiUnit::ReadSkillGroup(const VString& name, const char* const* keys, float* const* fields, int count)
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings || name.IsEmpty())
        return;
    const cSettingsGroup& group = settings->GetGroup(name.AsChar());
    for (int i = 0; i < count; ++i)
    {
        float value = *fields[i];
        if (group.GetFloat(keys[i], &value) && std::isfinite(value))
            *fields[i] = value;
    }
}

void cAiUnit::ApplyCombatSkill()
{
    static constexpr const char* KEYS[] = {"Damage", "DamageRange", "OverheatDec", "AimErrorModifier"};
    float aimErrorPercent = AIM_ERROR_DEFAULT_PERCENT;
    // Same order as KEYS: ReadSkillGroup matches them by position, so a new key needs its field at
    // the same place and a higher count.
    float* const fields[] = {&mDamageBonusPercent, &mDamageRangeModifierPercent, &mOverheatDecreaseModifierPercent,
                             &aimErrorPercent};
    ReadSkillGroup(mCombatSkill, KEYS, fields, 4);
    // Only the primary weapons get the factor. A modifier of 20 gives 1.2, and the default of 1
    // percent gives 1.01.
    for (const cWeaponGroup& group : mWeapons.GetSet(true).mGroups)
        for (const auto& weapon : group.mWeapons)
            weapon->SetAimErrorFactor(1.0f + aimErrorPercent / 100.0f);
}

void cAiUnit::ApplyDefenseSkill()
{
    static constexpr const char* KEYS[] = {"Health", "Armor"};
    // Read into locals, so that the results go in through the setters and not straight into the
    // members.
    float healthPercent = mHPBonusPercent;
    float armor = mArmor;
    float* const fields[] = {&healthPercent, &armor};
    ReadSkillGroup(mDefenseSkill, KEYS, fields, 2);
    SetHPBonusPercent(healthPercent);
    SetArmor(armor);
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    // Follows the bonus and the armour, because the hit points are worked out with the bonus
    // already set. Without a mission the normal difficulty is used.
    ApplyHitPointsForDifficulty(mission ? mission->mDifficulty : NORMAL_DIFFICULTY);
    if (mission)
        mission->ApplyDifficultyToUnit(*this);
}

void cAiUnit::ApplyMovementSkill()
{
    static constexpr const char* KEYS[] = {"MaxSpeed", "TurnMax"};
    float* const fields[] = {&mMaxSpeedModifierPercent, &mTurnMaxModifierPercent};
    ReadSkillGroup(mMovementSkill, KEYS, fields, 2);
    const cAiActorClass* actorClass = GetActorClass();
    // Without a driver the modifiers wait for the one the unit type brings.
    if (!mDriver || !actorClass)
        return;
    // Worked out from the class speed each time, so repeated calls do not add up. A class speed of
    // 15 with a modifier of 20 percent gives 18.
    mDriver->SetBaseMaxSpeed(actorClass->mSpeedMax * (1.0f + mMaxSpeedModifierPercent / 100.0f));
}

void cAiUnit::FacePoint(const VisVector_cl& point)
{
    const VisVector_cl position = GetPhysicsPosition();
    const float dx = point.x - position.x;
    const float dy = point.y - position.y;
    // A point straight above or below gives no direction, so the unit keeps the way it faces.
    if (dx == 0.0f && dy == 0.0f)
        return;
    VisMatrix3x3_cl rotation;
    // Only the yaw is set; pitch and roll become 0. A point straight along +y gives 90 degrees.
    rotation.SetEuler(std::atan2(dy, dx) * DEG_PER_RAD, 0.0f, 0.0f);
    SetRotation(rotation);
    if (mDriver)
        mDriver->Stop(true);
    // The controlling player's camera looks the way the unit now faces.
    for (cPlayer* player : mLocalControllers)
        if (cPlayerTPSGameCamera* camera = player ? player->GetTPSCamera() : nullptr)
        {
            camera->ResetToUnitOrientation();
            return;
        }
}

// Takes over ownership and destroys the driver held before; null leaves the unit without one.
void cAiUnit::SetDriver(std::unique_ptr<cDriver> driver) { mDriver = std::move(driver); }

float cAiUnit::GetDriverSpeed() const { return mDriver ? mDriver->GetActMaxSpeed() : NO_DRIVER_SPEED; }

void cAiUnit::OnMsgLaserBullet(const cMsgLaserBullet& msg)
{
    // The message names the weapon by set, group and index. When this peer has no such weapon the
    // message is dropped.
    if (cWeapon* weapon = GetWeapon(msg.mPrimaryWeapon, msg.mGroupIndex, msg.mWeaponIndex))
        weapon->OnLaserBullet(msg);
}

void cAiUnit::OnMsgCreateBullet(const cMsgCreateBullet& msg)
{
    cWeapon* weapon = GetWeapon(msg.mPrimaryWeapon, msg.mGroupIndex, msg.mWeaponIndex);
    // A missing weapon and a refused bullet take the same way on, so that the id is given back in
    // both cases.
    if (weapon && weapon->CreateBulletFromMessage(msg))
        return;
    // The id was handed out for a bullet that will never exist here; only its sender frees it.
    if (cNetEntityTable* table = cNetEntityTable::Instance(); table && msg.mIsLocal)
        table->FreeId(msg.mBulletID);
}

void cAiUnit::OnMsgDriverParamsChanged(const cMsgDriverParamsChanged& msg)
{
    // A unit simulated on every peer works out its own driver values, so it takes none from the
    // network.
    if (RunsOnAllPeers() || !mDriver)
        return;
    // The speed counts only when its flag is set. If it is then no finite number, the whole
    // message is dropped, the terrain setting included.
    if ((msg.mParamFlags & cDriver::CHANGED_ACT_MAX_SPEED) && !std::isfinite(msg.mActMaxSpeed))
        return;
    mDriver->StoreNetworkParams(msg.mParamFlags, msg.mFollowTerrain, msg.mActMaxSpeed);
}

void cAiUnit::SetSeatPeer(int seat, int32_t peer)
{
    // Every negative peer becomes -1, so an empty seat has one form; a seat outside the range is
    // ignored.
    if (seat >= 0 && seat < GUNNER_SLOT_COUNT)
        mSeatPeers[seat] = peer < 0 ? -1 : peer;
}

int32_t cAiUnit::GetSeatPeer(int seat) const { return seat >= 0 && seat < GUNNER_SLOT_COUNT ? mSeatPeers[seat] : -1; }

bool cAiUnit::IsFlownByRemotePlayer() const
{
    const cNetworkManager* network = cNetworkManager::Instance();
    if (!network || network->GetPlayerCount() < 2)
        return false;
    const int32_t local = static_cast<int32_t>(network->GetLocalPeerIndex());
    // Any seat held by another peer is enough, whichever seat it is.
    for (const int32_t peer : mSeatPeers)
        if (peer >= 0 && peer != local)
            return true;
    return false;
}

bool cAiUnit::IsWeaponSeatPeer(bool primary, int group, uint32_t peer) const
{
    const cWeaponSet& set = mWeapons.GetSet(primary);
    // Checked before the group is used as an index, since the number may come from outside.
    if (!set.IsGroupIndex(group))
        return false;
    const int32_t seatPeer = GetSeatPeer(set.mGroups[static_cast<size_t>(group)].mGunnerSlot);
    // The sign is tested before the cast: an empty seat's -1 would turn into 0xFFFFFFFF and could
    // match a peer of that number.
    return seatPeer >= 0 && static_cast<uint32_t>(seatPeer) == peer;
}

void cAiUnit::OnMsgSetWeaponAim(const cMsgSetWeaponAim& msg)
{
    cWeapon* weapon = GetWeapon(msg.mPrimaryWeapon, msg.mGroupIndex, msg.mWeaponIndex);
    if (!weapon)
        return;
    const cAiUnit* target = nullptr;
    // An id of 0 means no target. An unknown id, or one that is not a unit, ends up the same way,
    // and the weapon then has only the two positions to aim by.
    if (msg.mTargetEntityID != 0)
        if (const cNetEntityTable* table = cNetEntityTable::Instance())
            target = dynamic_cast<const cAiUnit*>(table->Get(msg.mTargetEntityID));
    weapon->TakeNetworkAim(target, msg.mSourcePos, msg.mTargetPos);
}

const VisMatrix4x4_cl& cAiUnit::GetCachedWorldMatrix()
{
    const cNetworkManager* network = cNetworkManager::Instance();
    const uint32_t frame = network ? network->GetFrameNumber() : 0;
    // The matrix is taken once per frame number, so a move later in the same frame does not show
    // in it. The flag covers the first call, when the number could equal the starting value by
    // chance.
    if (!mCachedMatrixValid || frame != mCachedMatrixFrame)
    {
        mCachedMatrixFrame = frame;
        mCachedWorldMatrix = GetWorldMatrix();
        mCachedMatrixValid = true;
    }
    return mCachedWorldMatrix;
}

VisVector_cl cAiUnit::GetForwardDirection() const
{
    const VisQuaternion_cl& q = GetTrackedRotation();
    // The x axis as turned by the tracked rotation. The signs of the w terms fix the turning
    // sense: no rotation gives (1, 0, 0), while w = z = 0.7071 gives (0, -1, 0).
    return VisVector_cl(1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y - q.w * q.z),
                        2.0f * (q.x * q.z + q.w * q.y), 1.0f);
}

// Worked out from the last two tracked positions, so it shows real movement and not the speed the
// driver asks for. Moving 0.5 in a step of 0.02 gives 25 per second.
VisVector_cl cAiUnit::GetVelocity() const
{
    const float step = MyGameManager::GlobalManager().GetFixTimeStep();
    const VisVector_cl& current = GetTrackedPosition();
    const VisVector_cl& previous = GetPreviousTrackedPosition();
    // Keeps a zero, negative or NaN step out of the division; the unit then counts as standing.
    if (!(step > 0.0f))
        return VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    return VisVector_cl((current.x - previous.x) / step, (current.y - previous.y) / step,
                        (current.z - previous.z) / step, 1.0f);
}

cPlayer* cAiUnit::GetLocalController() const
{
    // With two local players on the unit, the one in the first slot is taken; null when there is
    // none.
    return mLocalControllers[0] ? mLocalControllers[0] : mLocalControllers[1];
}

bool cAiUnit::RequestBlastDamage(const cBlastDamage& blast, const cBaseEntity* target)
{
    // One request at a time: while one is pending a new one is refused, and the caller learns it
    // from the result.
    if (mBlastRequest.Get())
        return false;
    cAiBlastDamageRequest* request = mBlastRequest.Create();
    if (!request)
        return false;
    request->Setup(blast, target);
    return true;
}

// Starts a timed panic, and returns true only when a new record was made.
bool cAiUnit::StartPanic(float delay, float duration)
{
    // Without a behaviour to restart, the unit may not panic at all, so a panic under way ends
    // too.
    if (!mBehaviourRestart)
    {
        RemovePanicRecord();
        return false;
    }
    // A second call neither lengthens nor restarts a panic already running.
    if (IsPanicking())
        return false;
    cPanicComponentManager& manager = cPanicComponentManager::Instance();
    mPanicSlot = manager.Add(this);
    // The manager can refuse the record, so the slot is tested before it is looked up.
    cPanicComponent* record = mPanicSlot >= 0 ? manager.Find(mPanicSlot, this) : nullptr;
    if (!record)
        return false;
    record->mDelay = delay;
    record->mDuration = duration;
    return true;
}

bool cAiUnit::IsPanicking() const
{
    return mPanicSlot >= 0 && cPanicComponentManager::Instance().Find(mPanicSlot, this) != nullptr;
}

// Unlike StartPanic, this takes over a panic already running and overwrites its times, and it does
// not look at mBehaviourRestart.
bool cAiUnit::StartEndlessPanic()
{
    cPanicComponentManager& manager = cPanicComponentManager::Instance();
    if (!IsPanicking())
        mPanicSlot = manager.Add(this);
    cPanicComponent* record = mPanicSlot >= 0 ? manager.Find(mPanicSlot, this) : nullptr;
    if (!record)
        return false;
    record->mDelay = 0.0f;
    record->mDuration = 0.0f;
    return true;
}

void cAiUnit::RemovePanicRecord() { cPanicComponentManager::Instance().Remove(this, &mPanicSlot, false); }

void cAiUnit::LeaveFormation()
{
    // The formation is told first, while the pointer is still set, so it does not keep a unit that
    // is being destroyed. Calling this without a formation does nothing.
    if (mFormation)
        mFormation->RemoveUnit(this);
    mFormation = nullptr;
}
