/*
 * Holds the words that effect file names are made of and turns a word back into its row number. A
 * row number is the matching enum value or constant, so the order of each table is part of its
 * meaning. StringToImpactType and StringToMaterial share FindRow, which tells an empty word (row
 * 0) from an unknown one (-1); callers of the two get 0 in both cases.
 */
#include "physics/EffectEnums.h"

#include "Vision/Vision.h"
#include "core/DebugLog.h"

#include <strings.h>

namespace EffectEnums
{
// Rows are found by position: "impact" has to stay at row 29, which is SOURCE_IMPACT. Append new
// words and raise SOURCE_COUNT with them.
const char* const sEffectSourceFileName[SOURCE_COUNT] = {
    "", "mg", "rocket", "grenade", "flak", "spray", "rocketmedium", "rocketheavy", "heli", "mine", "mortar",
    "katyusa", "rocketcluster", "mgadv", "mggrenade", "tank", "ship", "mgmini", "mginf", "mglaser", "inferno",
    "mgzsu", "airplane", "mggat", "movement_jet", "movement_c130", "movement_ship_small", "building_destroy",
    "typhoon", "impact", "movement_tank", "movement_heli"};

// Same order as eMaterial; em_HeliMetal, value 2, has the shorter word "Heli".
const char* const sMaterialFileName[MATERIAL_COUNT] = {"",      "Metal", "Heli", "Wood",  "Brick",
                                                       "Stone", "Concrete", "Flesh", "Default", "Ground",
                                                       "Misc",  "Sand",  "Water", "Air",   "Flare"};

const char* const sImpactTypeFileName[IMPACT_TYPE_COUNT] = {
    "", "MachineGun", "HeliMachineGun", "RocketSmall", "RocketMedium", "RocketHeavy", "flak", "ArtilleryHeavy",
    "Grenade", "Molotov", "CarpetBomb", "COL1_Bomb"};

const char* const sEffectSizeFileName[SIZE_COUNT] = {"", "small", "med", "big", "S1", "S2", "S3", "S4", "S5"};

// Rows 0, 1 and the last have no word. Some words stand in two rows, such as "heli_damaged_4" and
// "explosion_ground_s2", so a word alone does not identify its row.
const char* const sEffectKindFileName[KIND_COUNT] = {
    "", "", "hit_ground", "trail", "muzzle", "explosion", "die_metalbig", "die_metalmed", "die_metalsmall",
    "die_woodbig", "die_woodmed", "die_woodsmall", "die_concretebig", "die_concretemed", "die_concretesmall",
    "die_brickbig", "die_brickmed", "die_bricksmall", "die_stonebig", "die_stonemed", "die_stonesmall",
    "cam_heavy_rain", "cam_highland", "cam_highland_rain", "cam_sandstorm_heavy", "cam_sandstorm_light",
    "cam_sandstorm_medium", "cam_savanna", "cam_water", "explosion_ground_s2", "die_exp_huge", "die_exp_big",
    "hit_fps", "palm_damage_explosion", "baobab_damage_explosion", "die_veh_tank", "die_veh_jeep", "engine",
    "dieexp_metalbig", "dieexp_metalmed", "dieexp_metalsmall", "dieexp_brickbig", "dieexp_brickmed",
    "dieexp_bricksmall", "dieexp_concretebig", "dieexp_concretemed", "dieexp_concretesmall", "dieexp_stonebig",
    "dieexp_stonemed", "dieexp_stonesmall", "dieexp_woodbig", "dieexp_woodmed", "dieexp_woodsmall", "die_tentbig",
    "die_tentmed", "die_tentsmall", "hit_tent", "hit_inf", "fire_base", "heli_damaged_3", "heli_damaged_4",
    "heli_damaged_4", "field_fire", "oilspill_fire2", "smoke_start_high", "damage_dock", "hit_player",
    "smoke", "die", "fire_s1", "die_lamp", "vehicle_damage", "building_damage", "heli_die", "rocketsmall",
    "impact_sand_rocketmedium", "mine_hit_water", "raindrops_mesh", "missile_explosion", "explosion_ground_s1",
    "explosion_ground_s4", "explosion_ground_s2", "heli_die_explosion", "explosion_air_s3", "water",
    "impact_ground_rocketheavy", "explosion_ground_burning_s1", "explosion_ground_s1", "soldier_flames", ""};
}

namespace
{
// -1 for a word no row matches.
int FindRow(const char* word, const char* const* rows, int count)
{
    if (!word || !word[0])
        return 0;
    // The first match wins, and case is ignored: "metal" finds row 1 of the material table.
    for (int i = 0; i < count; ++i)
        if (strcasecmp(word, rows[i]) == 0)
            return i;
    return -1;
}
}

namespace EffectSystem
{
int StringToImpactType(const char* word)
{
    const int row = FindRow(word, EffectEnums::sImpactTypeFileName, EffectEnums::IMPACT_TYPE_COUNT);
    if (row >= 0)
        return row;
    // Reached for an unknown word alone, since null and empty words gave row 0 above; word can
    // therefore be printed here. The editor gets the same 0 without a log line.
    if (!Vision::IsInEditor())
        DebugLog("EffectSystem::StringToImpactType(%s): nincs ilyen effekt tipus (a tamogatott ertekek itt vannak: "
                 "EffectEnums, sImpactTypeFileName)",
                 word);
    return 0;
}

int StringToMaterial(const char* word)
{
    const int row = FindRow(word, EffectEnums::sMaterialFileName, EffectEnums::MATERIAL_COUNT);
    if (row >= 0)
        return row;
    if (!Vision::IsInEditor())
        DebugLog("EffectSystem::StringToMaterial(%s): nincs ilyen effekt tipus (a tamogatott ertekek itt vannak: "
                 "EffectEnums, sMaterialFileName)",
                 word);
    return 0;
}
}
