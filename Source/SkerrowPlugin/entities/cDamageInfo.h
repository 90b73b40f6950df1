#pragma once
#include <cstdint>

#include "Vision/VisVector_cl.h"
#include "entities/cEntityHandle.h"

// Weapon kinds a damage record names; they pick the destruction block and the burn test.
// They are the bullet pool numbers too.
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
// Everything it names is a handle: a blast may land after its bullet went back to its pool.
struct cDamageInfo
{
    cEntityHandle mVictim;                     // the entity the record was made for, if any
    cEntityHandle mAttacker;                   // may no longer resolve when it is read
    VisVector_cl mHitPosition{0.0f, 0.0f, 0.0f};
    VisVector_cl mHitDirection{0.0f, 0.0f, 0.0f};
    float mDamage = 0.0f;                      // base damage, before armour
    float mFactor = 1.0f;                      // falloff, team factor and scale together
    int32_t mWeaponType = WEAPON_MACHINE_GUN;  // pool type of the source bullet
    int32_t mOwnerPeer = 0;                    // network owner of the source
    cEntityHandle mSource;                     // the bullet or entity that did it
    bool mPrimarySet = true;                   // the weapon belongs to the primary set
    int32_t mWeaponNumber = 0;                 // the weapon's index within its group
    int32_t mWeaponGroup = 0;                  // kept apart from the number: panic ranges need the group
    float mSpeed = 0.0f;                       // of the source bullet
    uint8_t mSourceKind = 0;                   // set by the weapon and blast code
    uint8_t mPlayerInvolvement = 0;            // 1 a player hit an enemy unit, 2 the AI hit a player's unit
    int32_t mShotId = 0;                       // one id per fired shot; 0 none (kills by one rocket)

    void Clear() { *this = cDamageInfo(); }
};
