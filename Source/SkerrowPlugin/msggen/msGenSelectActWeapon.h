#pragma once
#include "net/cMsgBase.h"

// A unit's active weapon group and gunner. Nothing sends it, and executing it changes
// nothing.
class cMsgSelectActWeapon : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSelectActWeapon, 83)

    bool mPrimaryWeapon = false;
    uint8_t mWeaponGroup = 0;
    uint8_t mGunnerIndex = 0;
};

[[nodiscard]] cMsgSelectActWeapon* CreateMsgSelectActWeapon();
