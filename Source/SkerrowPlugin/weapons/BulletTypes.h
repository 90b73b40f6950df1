#pragma once

// Bullet pools: 0 hit-scan (no projectile entity), 1 rockets, 2 grenades, 3 flak, 4 spray,
// 5 mortar shells.
constexpr int BULLET_POOL_HITSCAN = 0;
constexpr int BULLET_POOL_ROCKET = 1;
constexpr int BULLET_POOL_GRENADE = 2;
constexpr int BULLET_POOL_FLAK = 3;
constexpr int BULLET_POOL_SPRAY = 4;
constexpr int BULLET_POOL_MORTAR = 5;
constexpr int BULLET_POOL_COUNT = 6;

// A "BulletType" name, compared exactly: its pool, its bullet type id (also the effect
// source of its effects) and whether it shows muzzle flashes. The muzzle flag is set to true
// first; an unknown name answers false and leaves pool and id unwritten.
[[nodiscard]] bool GetBulletTypeInfo(const char* name, int& pool, int& bulletTypeId, bool& muzzle);

// The effect flags every bullet message of the type id carries; an id without a row gets
// none of them (false is answered).
bool GetBulletEffectFlags(int bulletTypeId, bool& useTrailEffect, bool& useTileSet, bool& useTime);
