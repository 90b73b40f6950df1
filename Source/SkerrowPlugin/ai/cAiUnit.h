#pragma once
#include "entities/cBaseEntity.h"

class cPlayer;

// A vehicle, soldier or emplacement that the AI or a local player drives. Only what the
// entity layer reads of a unit lives here until the unit core exists.
class cAiUnit : public cBaseEntity
{
public:
    // Unit kinds whose hits by a player make the radio complain.
    static constexpr int KIND_FRIENDLY_A = 3;
    static constexpr int KIND_FRIENDLY_B = 6;
    static constexpr int KIND_CIVIL = 14;

    cAiUnit();

    // True when the other unit's team attacks this unit's team.
    [[nodiscard]] bool IsEnemyOf(const cAiUnit& other) const;
    // The local player driving the unit through either controller slot; null for none.
    cPlayer* GetLocalController() const;
    bool IsControlledByLocalPlayer() const { return GetLocalController() != nullptr; }
    // Which kill counter of the player's statistics a kill of this unit raises.
    virtual int GetKillStatisticsKind() const;

    // Hostility between teams; unset, two units attack each other when their teams differ.
    static inline bool (*sTeamAttacks)(int attackerTeam, int targetTeam) = nullptr;

    cPlayer* mLocalControllers[2] = {nullptr, nullptr};
    int mUnitKind = 0;
    int mTeam = 0;
    float mDamageBonusPercent = 0.0f;
};
