/*
 * Maps a bullet's script-facing name to its pool, type id and muzzle setting, and a type id to its
 * three effect switches. Both lookups scan small constant tables and report through output
 * parameters whether a row matched. The type id from the first lookup can be passed to the second:
 * "Flak" gives pool 3 and id 4, and id 4 gives trail and time but no tile set.
 */
#include "weapons/BulletTypes.h"

#include <cstring>

namespace
{
struct cBulletTypeRow
{
    const char* mName;
    int mPool;
    int mTypeId;
    bool mMuzzle;
};

// Names are unique but type ids are not: "RocketHeavy" and "FromTheSky" share pool 1 and id 7 and
// differ only in the muzzle setting, so an id cannot be turned back into a name.
constexpr cBulletTypeRow BULLET_TYPES[] = {
    {"Rocket", 1, 2, true},
    {"RocketMedium", 1, 6, true},
    {"RocketHeavy", 1, 7, true},
    {"MachineGun", 0, 1, true},
    {"MiniMachineGun", 0, 17, true},
    {"Flak", 3, 4, true},
    {"Grenade", 2, 3, true},
    {"Spray", 4, 5, true},
    {"RocketCluster", 1, 12, true},
    {"AdvMachineGun", 0, 13, true},
    {"MortarShell", 5, 10, true},
    {"RocketKatyusa", 1, 11, true},
    {"GrenadeMachineGun", 2, 14, true},
    {"InfMachineGun", 0, 18, true},
    {"MgLaser", 0, 19, true},
    {"Inferno", 1, 20, true},
    {"AA_MachineGun", 0, 21, true},
    {"GatlingMachineGun", 0, 23, true},
    {"FromTheSky", 1, 7, false},
    {"Typhoon", 1, 28, true},
};

struct cEffectFlagRow
{
    int mTypeId;
    bool mTrail;
    bool mTileSet;
    bool mTime;
};

// A row with three false values still counts as found, unlike an id without a row.
constexpr cEffectFlagRow EFFECT_FLAGS[] = {
    {1, true, true, true},   {2, true, true, true},    {3, true, true, true},   {6, true, true, true},
    {7, true, true, true},   {10, true, true, true},   {11, true, true, true},  {18, true, true, true},
    {21, true, true, true},  {23, true, true, true},   {4, true, false, true},  {5, true, false, true},
    {20, true, false, true}, {28, true, false, true},  {17, false, true, true}, {12, false, false, false},
    {13, false, false, false}, {14, false, false, false},
};
}

bool GetBulletTypeInfo(const char* name, int& pool, int& bulletTypeId, bool& muzzle)
{
    // Set before any check, so a null or unknown name leaves muzzle true, while pool and
    // bulletTypeId keep the caller's values.
    muzzle = true;
    if (!name)
        return false;
    // The comparison is case-sensitive and needs the full name.
    for (const cBulletTypeRow& row : BULLET_TYPES)
        if (std::strcmp(row.mName, name) == 0)
        {
            pool = row.mPool;
            bulletTypeId = row.mTypeId;
            muzzle = row.mMuzzle;
            return true;
        }
    return false;
}

bool GetBulletEffectFlags(int bulletTypeId, bool& useTrailEffect, bool& useTileSet, bool& useTime)
{
    for (const cEffectFlagRow& row : EFFECT_FLAGS)
        if (row.mTypeId == bulletTypeId)
        {
            useTrailEffect = row.mTrail;
            useTileSet = row.mTileSet;
            useTime = row.mTime;
            return true;
        }
    // Unlike the name lookup, a miss here overwrites every output, so callers may ignore the
    // result and use the flags.
    useTrailEffect = useTileSet = useTime = false;
    return false;
}
