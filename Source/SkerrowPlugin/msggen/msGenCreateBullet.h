#pragma once
#include "Vision/VisVector_cl.h"
#include "net/cMsgBase.h"

// A weapon fires a ballistic bullet or rocket, addressed to the firing unit: every peer,
// the sender included, creates the bullet under mBulletID when this executes.
class cMsgCreateBullet : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgCreateBullet, 3)

    // What the bullet homes on (mTargetType).
    static constexpr uint8_t TARGET_NONE = 0;
    static constexpr uint8_t TARGET_DIRECTION = 1;  // mTargetDir
    static constexpr uint8_t TARGET_ENTITY = 2;     // mTargetID

    uint32_t mBulletID = 0;          // network id every peer registers the bullet under
    bool mPrimaryWeapon = true;      // the unit's primary weapon set, else the secondary
    uint8_t mGroupIndex = 0;
    uint8_t mWeaponIndex = 0;
    VisVector_cl mPos;
    VisVector_cl mVel;               // direction times the muzzle speed
    VisVector_cl mImpactPos;         // where the weapon expects it to land (impact decal)
    uint8_t mBulletType = 0;         // selects the bullet pool
    uint8_t mEffectBaseType = 0;
    bool mUseTrailEffect = false;
    bool mUseTileSet = false;
    bool mUseTime = false;
    bool mChaffBait = false;         // can be lured by chaff
    float mDontTurnTime = 0.0f;      // seconds after launch before a guided bullet steers
    bool mCreatePhysics = true;      // from the pool of bullets with a physics body
    bool mPlayerControl = false;     // guided by the player
    bool mTorpedo = false;
    bool mDisableWaterHit = false;
    VisVector_cl mTurnSpeed;         // travels only when x, y or z is set
    VisVector_cl mTurnAccel;         // travels only when x, y or z is set
    uint8_t mTargetType = TARGET_NONE;
    uint32_t mTargetID = 0;          // travels only for TARGET_ENTITY
    VisVector_cl mTargetDir;         // travels only for TARGET_DIRECTION
    float mBoostSpeed = 0.0f;        // of a guided rocket
};

[[nodiscard]] cMsgCreateBullet* CreateMsgCreateBullet();
