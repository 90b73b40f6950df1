#pragma once
#include "entities/cBaseEntity.h"

class cPlayer;

// A vehicle, soldier or emplacement that the AI or a local player drives. The scene owns it.
// What a level gives a unit (its editor variables and record) lives here; its behaviour
// comes with the unit core.
class cAiUnit : public cBaseEntity
{
    V_DECLARE_DYNCREATE(cAiUnit)
    V_DECLARE_VARTABLE(cAiUnit)

public:
    // Unit kinds whose hits by a player make the radio complain.
    static constexpr int KIND_FRIENDLY_A = 3;
    static constexpr int KIND_FRIENDLY_B = 6;
    static constexpr int KIND_CIVIL = 14;
    // Teams as the editor lists them, "Player" 0 to "Civil" 14.
    static constexpr int TEAM_PLAYER = 0;
    static constexpr int TEAM_ENEMY = 1;
    static constexpr int TEAM_COUNT = 15;
    // Behaviour ids, "Nincs" (none) 0 to "CutscenePathWalker" 32.
    static constexpr int BEHAVIOUR_NONE = 0;
    static constexpr int BEHAVIOUR_COUNT = 33;
    static constexpr float DEFAULT_RANGE = 1000.0f;

    explicit cAiUnit(int team = TEAM_ENEMY, float range = DEFAULT_RANGE);
    ~cAiUnit() override;

    void Serialize(VArchive& archive) override;
    void OnSceneVariablesApplied() override;

    // True when the other unit's team attacks this unit's team.
    [[nodiscard]] bool IsEnemyOf(const cAiUnit& other) const;
    // The local player driving the unit through either controller slot; null for none.
    cPlayer* GetLocalController() const;
    bool IsControlledByLocalPlayer() const { return GetLocalController() != nullptr; }
    // Which kill counter of the player's statistics a kill of this unit raises.
    virtual int GetKillStatisticsKind() const;
    // How the unit's weapon groups fight, 0 to 9.
    virtual int GetActionMode() const { return mActionMode; }

    int GetStateMachine() const { return mStateMachine; }
    int GetDefaultStateMachine() const { return mDefaultStateMachine; }
    float GetUnitRange() const { return mUnitRange; }
    uint32_t GetRespawnsLeft() const { return mRespawnsLeft; }
    bool GetInitialActive() const { return mInitialActive != 0; }
    bool GetBehaviourOnceFlag() const { return mBehaviourOnceFlag; }
    void SetBehaviourOnceFlag(bool on) { mBehaviourOnceFlag = on; }
    // A unit that comes back after death: its attached objects are hidden, not removed.
    bool CanRespawn() const { return mRespawnCount != 0 && mRespawnTime != 0.0f; }
    // The unit's cell in the unit registry's unit grid; (-1, -1) while in none.
    int32_t* GetUnitGridCell() { return mUnitGridCell; }
    // The grid component that keeps the unit's cell current; added when missing. Removing it
    // takes the unit out of its cell.
    void AddUnitGridComponent();
    void RemoveUnitGridComponent();
    bool HasUnitGridComponent() const;

    // Hostility between teams; unset, two units attack each other when their teams differ.
    static inline bool (*sTeamAttacks)(int attackerTeam, int targetTeam) = nullptr;

    cPlayer* mLocalControllers[2] = {nullptr, nullptr};
    int mUnitKind = 0;
    int mTeam = TEAM_ENEMY;                    // editor "mTeam"
    float mDamageBonusPercent = 0.0f;
    int mRespawnCount = 0;                     // editor "mRespawnCount"; 0 before a final kill
    int mActionMode = 0;                       // 0 to 9, applied to the weapon groups

protected:
    bool mBehaviourOnceFlag = false;           // a frightened unit; survives behaviour changes
    int mDefaultStateMachine = -1;
    int mStateMachine = BEHAVIOUR_NONE;        // editor "mStateMachine"
    int mAlwaysRun = 0;                        // editor "mAlwaysRun"
    int mPathWalkerStopAtEndPoint = 0;         // editor "mPathWalkerStopAtEndPoint"
    int mNeverStop = 0;                        // editor "mNeverStop"
    float mUnitRange = DEFAULT_RANGE;
    float mActivateTime = 0.0f;                // editor "mActivateTime", seconds
    uint32_t mRespawnsLeft = 0;
    float mRespawnTime = 0.0f;                 // editor "mRespawnTime", seconds
    VString mDebugText;                        // editor "mDebugText"
    int mDisplayDebugText = 1;                 // editor "mDisplayDebugText"
    int mDrawRange = 1;                        // editor "mDrawRange"
    VString mBirthBuilding;                    // editor "mBirthBuilding"
    int mBirthPrecise = 0;                     // editor "mBirthPrecise"
    VString mBirthPathKey;                     // editor "mBirthPathKey"
    VString mBirthVehicleScriptId;             // editor "mBirthVehicleScriptId"
    VString mCombatSkill;                      // editor "mCombatSkill"
    VString mDefenseSkill;                     // editor "mDefenseSkill"
    VString mMovementSkill;                    // editor "mMovementSkill"
    int mInitialActive = 1;                    // the level's active flag, kept while areas switch it
    int32_t mUnitGridCell[2] = {-1, -1};
    int32_t mUnitGridSlot = -1;

private:
    // What loading derives from the level's values, from a record or from a scene's texts.
    void ApplyLoadedUnitFields();
};
