#pragma once
#include <cstdint>

#include "Vision/VisVector_cl.h"
#include "entities/cEntityHandle.h"

// Weapon kinds a damage record names; they pick the destruction block and the burn test.
enum eWeaponType : int32_t
{
    WEAPON_MACHINE_GUN = 0,
    WEAPON_ROCKET = 1,
    WEAPON_GRENADE = 2,
    WEAPON_FLAK = 3,
    WEAPON_SPRAY = 4,
    WEAPON_MORTAR = 5,
};

// One hit as weapons, blasts and collisions report it to the entity they damage.
struct cDamageInfo
{
    cEntityHandle mAttacker;                   // may no longer resolve when it is read
    VisVector_cl mHitPosition{0.0f, 0.0f, 0.0f};
    VisVector_cl mHitDirection{0.0f, 0.0f, 0.0f};
    float mDamage = 0.0f;
    float mFactor = 1.0f;
    int32_t mWeaponType = WEAPON_MACHINE_GUN;
    uint8_t mSourceKind = 0;                   // set by the weapon and blast code
    int32_t mOwnerPeer = 0;                    // the peer that owns the bullet or blast
    bool mPrimarySet = false;                  // the shooting weapon's set and group: panic
    int32_t mWeaponGroup = 0;                  // ranges come from that weapon's bullet class

    void Clear() { *this = cDamageInfo(); }
};
