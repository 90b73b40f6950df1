/*
 * Keeps, for each team, a bit mask of the teams it attacks. A query tests the target's bit in the
 * attacker's mask, so the relation runs one way unless both directions are set.
 */
#include "ai/units/TeamRelations.h"

#include "core/DebugLog.h"

namespace
{
constexpr const char* TEAM_NAMES[TEAM_LIST_COUNT + 1] = {
    "Player",     "Enemy",  "Neutral", "Friendly2", "Convoy_Enemy",      "Convoy_Attacker", "Friendly",
    "Only_Player_Enemy", "Only_Friendly_Enemy", "Enemy2", "Enemy3", "Critter", "Hostage", "NeutralWithMarker",
    "Civil",      "None"};

// The team must lie in 0..31, as a shift by 32 or more is undefined.
constexpr uint32_t Bit(int team) { return 1u << team; }

uint32_t gTeamBits[TEAM_RELATION_SLOTS] = {};
uint32_t gAttackMasks[TEAM_RELATION_SLOTS] = {};

bool InTable(int team) { return team >= 0 && team < TEAM_RELATION_SLOTS; }
}

void TeamRelation_Reset()
{
    for (int team = 0; team < TEAM_RELATION_SLOTS; ++team)
    {
        gTeamBits[team] = Bit(team);
        gAttackMasks[team] = 0;
    }
    gAttackMasks[TEAM_ID_PLAYER] = Bit(TEAM_ID_ENEMY);
    gAttackMasks[TEAM_ID_ENEMY] = Bit(TEAM_ID_PLAYER);
    // Bits 0, 1 and 9 give 1 + 2 + 512 = 515. None of these three teams attacks critters back by
    // default.
    gAttackMasks[TEAM_ID_CRITTER] = Bit(TEAM_ID_PLAYER) | Bit(TEAM_ID_ENEMY) | Bit(TEAM_ID_ENEMY2);
    gAttackMasks[TEAM_ID_CIVIL] = Bit(TEAM_ID_PLAYER);
}

bool TeamRelation_SetAttack(int attacker, int target)
{
    // Stricter than the table: slots 15 to 31 exist and can be queried, but no relation can be
    // added for them.
    if (!IsListedTeam(attacker) || !IsListedTeam(target))
    {
        DebugLog("SetTeamAttack(%d, %d): teams run from 0 to %d, relation not set", attacker, target,
                 TEAM_LIST_COUNT - 1);
        return false;
    }
    gAttackMasks[attacker] |= Bit(target);
    return true;
}

bool TeamRelation_Attacks(int attacker, int target)
{
    return InTable(attacker) && InTable(target) && (gAttackMasks[attacker] & gTeamBits[target]) != 0;
}

uint32_t TeamRelation_GetAttackMask(int team) { return InTable(team) ? gAttackMasks[team] : 0u; }

const char* TeamRelation_GetTeamName(int team)
{
    // The upper bound is inclusive because the array holds one extra entry, "None" at 15.
    return team >= 0 && team <= TEAM_LIST_COUNT ? TEAM_NAMES[team] : "?";
}

// The table is read before the first level starts (the menus' units, tests): give it the
// defaults from plug-in load on.
[[maybe_unused]] const bool gResetAtLoad = (TeamRelation_Reset(), true);
