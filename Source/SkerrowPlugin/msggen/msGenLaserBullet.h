#pragma once
#include "Vision/VisVector_cl.h"
#include "entities/cEntityHandle.h"
#include "net/cMsgBase.h"

// A laser weapon's hit-scan shot, addressed to the firing unit: every peer draws the
// tracer and its impact from the hit the firing peer found.
class cMsgLaserBullet : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgLaserBullet, 1)

    // What the shot hit (mHitType).
    static constexpr uint8_t HIT_NOTHING = 0;
    static constexpr uint8_t HIT_SCENE = 1;
    static constexpr uint8_t HIT_STATIC_ENTITY = 2;
    static constexpr uint8_t HIT_AI_UNIT = 3;
    static constexpr uint8_t HIT_PLANE_ON_PATH = 4;
    static constexpr uint8_t HIT_WATER = 5;

    bool mPrimaryWeapon = false;     // the unit's primary weapon set, else the secondary
    uint8_t mGroupIndex = 0;         // weapon group within the set
    uint8_t mWeaponIndex = 0;        // weapon within the group
    VisVector_cl mStartPosition;     // muzzle
    VisVector_cl mDirection;         // unit direction from the muzzle to the hit point
    bool mEnableDamage = false;
    uint8_t mHitType = HIT_NOTHING;
    float mHitTimeAfterShot = 0.0f;  // seconds until the tracer reaches the hit point
    VisVector_cl mHitPosition;
    VisVector_cl mHitNormal;
    cEntityHandle mHitEntity;        // any physics entity; none when this peer does not know it
};

[[nodiscard]] cMsgLaserBullet* CreateMsgLaserBullet();
