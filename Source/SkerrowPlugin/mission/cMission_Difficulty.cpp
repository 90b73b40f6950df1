/*
 * Scales a unit's hit points and damage by factors picked from the balance table by its team and
 * the difficulty; other teams, or a difficulty outside 1 to 3, leave the unit unchanged.
 */
#include "mission/cMission.h"

#include "ai/units/cAiUnit.h"

namespace
{
constexpr int TEAM_PLAYER = 0;
constexpr int TEAM_FRIENDLY2 = 3;
constexpr int TEAM_FRIENDLY = 6;
// A row of the balance table: three health factors, then three damage factors.
constexpr int ROW_ENTRIES = 6;
constexpr int DAMAGE_OFFSET = 3;
}

void cMission::ApplyDifficultyToUnit(cAiUnit& unit) const
{
    int row = -1;
    const int team = unit.GetTeam();
    if (team == TEAM_PLAYER)
        row = 0;
    else if (team == TEAM_FRIENDLY2 || team == TEAM_FRIENDLY)
        row = 1;
    if (row < 0 || mDifficulty < 1 || mDifficulty > 3)
        return;
    const float* entries = mBalanceMultipliers + row * ROW_ENTRIES;
    const float health = entries[mDifficulty - 1];
    // Difficulty 2 on row 1 reads health from entry 7 and damage from entry 10.
    const float damage = entries[DAMAGE_OFFSET + mDifficulty - 1];
    unit.SetBaseHP(unit.GetMaxHP() * health);
    unit.SetDamageMultiplier(damage);
}
