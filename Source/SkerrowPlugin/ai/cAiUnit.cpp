/*
 * Holds the part of a unit that carries the level designer's settings: the editor variables, the
 * saved record and the values derived from them. Settings arrive either through Serialize or as
 * scene variables, and both ways end in ApplyLoadedUnitFields, which checks them, fills in default
 * skills and sets the starting state. The remaining methods enter the unit in the grid component
 * manager and take it out again, and answer who is hostile to it and which local player drives it.
 */
#include "ai/cAiUnit.h"

#include "SkerrowModule.h"
#include "ai/UnitArchiveFields.h"
#include "ai/cUnitGridComponent.h"
#include "player/cGameStatistics.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

namespace
{
// A name's place in this list is its behaviour id, counted from 0, so PathWalker is 8. The id is
// what gets saved: inserting or reordering names would change the meaning of existing levels, and
// a name added at the end needs a higher BEHAVIOUR_COUNT.
constexpr const char* BEHAVIOURS =
    "Nincs,Rambo,RamboAttackToCover,FleeAttackToCover,FleeToCover,Heli_Stalker,Wandering,RandomPatrol,PathWalker,"
    "Heli_CircleAround,PathABAttack,Heli_Follower,Critter,RamboAttackToCoverChange,RamboCoverToDestination,"
    "RamboLastActionHero,Sniper,CivilPatrolRandom,PathWalker_StopAtAttack,PathWalkerDontShoot,Alarm,"
    "Heli_AgressiveAttack,Heli_HindBossFight,CivilWorker,FleePath,RespondToCover,Heli_TargetsLocker,"
    "Heli_CircleAttack,Shilka_Boss,Heli_ObjectTransport,AnimatedInfantry,HeliManeuverSelect,CutscenePathWalker";
// The place in the list is the team number here too. Friendly2 is 3 and Friendly is 6, which the
// KIND constants in the header rely on; the number of names must stay equal to TEAM_COUNT.
constexpr const char* TEAMS = "Player,Enemy,Neutral,Friendly2,Convoy_Enemy,Convoy_Attacker,Friendly,Only_Player_Enemy,"
                              "Only_Friendly_Enemy,Enemy2,Enemy3,Critter,Hostage,NeutralWithMarker,Civil";
// A respawning unit waits this much longer than the level says.
constexpr float RESPAWN_EXTRA_SECONDS = 5.0f;
} // namespace

V_IMPLEMENT_SERIAL(cAiUnit, cBaseEntity, 0, &gSkerrowModule)
V_START_VAR_TABLE(cAiUnit, cBaseEntity, "cAiUnit", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_ENUM(cAiUnit, mStateMachine, "Allapotgep", "Nincs", BEHAVIOURS, 0, nullptr)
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

cAiUnit::cAiUnit(int team, float range) : cBaseEntity(true), mTeam(team), mUnitRange(range)
{
    // Units blink in the thermal view from their first hit on.
    mHitBlink = 1;
}

// The manager was given a pointer to this unit, so its record has to go before the unit does.
cAiUnit::~cAiUnit() { RemoveUnitGridComponent(); }

void cAiUnit::AddUnitGridComponent()
{
    // Adding twice keeps the first record. A slot that no longer belongs to this unit counts as
    // missing and is replaced.
    if (!HasUnitGridComponent())
        mUnitGridSlot = cUnitGridComponentManager::Instance().Add(this);
}

void cAiUnit::RemoveUnitGridComponent() { cUnitGridComponentManager::Instance().Remove(this, &mUnitGridSlot, false); }

bool cAiUnit::HasUnitGridComponent() const
{
    // The slot number alone proves nothing, so the manager is also asked whether that slot still
    // belongs to this unit. The test for -1 comes first and spares the lookup for a unit that was
    // never added.
    return mUnitGridSlot >= 0 && cUnitGridComponentManager::Instance().Find(mUnitGridSlot, this) != nullptr;
}

void cAiUnit::Serialize(VArchive& archive)
{
    cBaseEntity::Serialize(archive);
    if (archive.IsSaving())
    {
        // This order and these widths are the record format, and the reading chain below must
        // match them field by field. Flags take 32 bits, except the behaviour flag at the end,
        // which is a single byte.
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

    // Everything is read into locals first, so a record that breaks off halfway leaves this
    // class's members untouched, though the base class has already loaded its part.
    VString debugText, birthBuilding, birthPathKey, combatSkill, defenseSkill, movementSkill, birthVehicleScriptId;
    int32_t displayDebugText = 0, drawRange = 0, team = 0, birthPrecise = 0, alwaysRun = 0, neverStop = 0;
    int32_t stateMachine = 0, active = 0, stopAtEndPoint = 0;
    uint32_t respawnCount = 0;
    float respawnTime = 0.0f, activateTime = 0.0f;
    uint8_t onceFlag = 0;
    archive >> debugText >> displayDebugText >> drawRange >> team >> respawnCount >> respawnTime >> activateTime >>
        birthBuilding >> birthPrecise >> birthPathKey >> alwaysRun >> neverStop >> combatSkill >> defenseSkill >>
        movementSkill >> stateMachine >> active >> birthVehicleScriptId >> stopAtEndPoint >> onceFlag;
    // One test after the whole chain is enough, because nothing read so far has been used.
    if (archive.HasError())
        return;  // the loader drops the entity with the broken record

    mDebugText = debugText;
    mDisplayDebugText = displayDebugText;
    mDrawRange = drawRange;
    mTeam = team;
    // The count travels as unsigned and is cast back: -1 is written as 4294967295 and returns as
    // -1.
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
    ApplyLoadedUnitFields();
}

// Scene variables are written straight into the members without passing through Serialize, so the
// derived values have to be worked out here as well.
void cAiUnit::OnSceneVariablesApplied()
{
    cBaseEntity::OnSceneVariablesApplied();
    ApplyLoadedUnitFields();
}

void cAiUnit::ApplyLoadedUnitFields()
{
    // The debug text always shows once loaded.
    mDisplayDebugText = 1;
    // The team is a number from outside the program, so it goes through the check with 15 as the
    // count and Enemy as the replacement before other code relies on it.
    mTeam = CheckedChoice(mTeam, TEAM_COUNT, TEAM_ENEMY, *this, "team");
    // The running count starts from the level's setting, which itself stays unchanged here.
    mRespawnsLeft = static_cast<uint32_t>(mRespawnCount);
    mRespawnTime = CheckedFloat(mRespawnTime, 0.0f, *this, "respawn time");
    mActivateTime = CheckedFloat(mActivateTime, 0.0f, *this, "activate time");
    // An empty name means the designer chose nothing, so the normal skill is filled in; the other
    // two skills are treated the same way.
    if (mCombatSkill.IsEmpty())
        mCombatSkill = "NormalCombat";
    // Zero must stay zero, since CanRespawn takes it to mean that the unit does not come back. A
    // level value of 20 becomes 25 seconds. The float check has to run before this so that the sum
    // starts from a checked number.
    if (mRespawnTime > 0.0f)
        mRespawnTime += RESPAWN_EXTRA_SECONDS;
    if (mDefenseSkill.IsEmpty())
        mDefenseSkill = "NormalDefense";
    if (mMovementSkill.IsEmpty())
        mMovementSkill = "NormalMovement";
    mStateMachine = CheckedChoice(mStateMachine, BEHAVIOUR_COUNT, BEHAVIOUR_NONE, *this, "behaviour");
    // Copied after the check above, so the default behaviour is never an unchecked id.
    mDefaultStateMachine = mStateMachine;
    mInitialActive = mActive;
    // A unit brought in by another unit is born from that unit, never from a building.
    if (!mBirthVehicleScriptId.IsEmpty())
        mBirthBuilding = "";
}

bool cAiUnit::IsEnemyOf(const cAiUnit& other) const
{
    // The other unit's team goes first because the question is whether it attacks this one, and
    // the answer may differ the other way round. Without the hook every other team is hostile: 3
    // and 6 would be enemies although both are friendly teams.
    if (sTeamAttacks)
        return sTeamAttacks(other.mTeam, mTeam);
    return other.mTeam != mTeam;
}

cPlayer* cAiUnit::GetLocalController() const
{
    // The first slot wins when both are filled; the result is null when both are empty.
    return mLocalControllers[0] ? mLocalControllers[0] : mLocalControllers[1];
}

// The general counter, for unit classes that do not override this with one of their own.
int cAiUnit::GetKillStatisticsKind() const { return cGameStatistics::KILL_OTHER; }
