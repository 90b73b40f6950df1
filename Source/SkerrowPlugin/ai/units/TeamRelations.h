#pragma once
#include <cstdint>

// Which team fights which: a directed relation held as one attack mask per team. It is
// reset to the defaults at every level start; level scripts only ever add relations.
constexpr int TEAM_RELATION_SLOTS = 32;
// Teams the editor and scripts may name, "Player" 0 to "Civil" 14; 15 is "None".
constexpr int TEAM_LIST_COUNT = 15;
constexpr int TEAM_NONE = 15;

enum eTeam : int
{
    TEAM_ID_PLAYER = 0,
    TEAM_ID_ENEMY = 1,
    TEAM_ID_NEUTRAL = 2,
    TEAM_ID_FRIENDLY = 6,
    TEAM_ID_ENEMY2 = 9,
    TEAM_ID_CRITTER = 11,
    TEAM_ID_HOSTAGE = 12,
    TEAM_ID_NEUTRAL_WITH_MARKER = 13,
    TEAM_ID_CIVIL = 14,
};

// True for the teams a level or a script may give a unit (0..14).
constexpr bool IsListedTeam(int team) { return team >= 0 && team < TEAM_LIST_COUNT; }

void TeamRelation_Reset();
// From now on `attacker` attacks `target`. False (and logged) for a team outside 0..14.
[[nodiscard]] bool TeamRelation_SetAttack(int attacker, int target);
// False for any team outside the table.
bool TeamRelation_Attacks(int attacker, int target);
// The team bits `team` attacks; 0 for a team outside the table.
uint32_t TeamRelation_GetAttackMask(int team);
// "Player" .. "Civil", "None"; "?" for anything else.
const char* TeamRelation_GetTeamName(int team);
