#pragma once
#include "Vision/VisVector_cl.h"
#include "net/cMsgBase.h"

// The aim of one of a unit's weapons from the peer that simulates it. Nothing sends it.
class cMsgSetWeaponAim : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetWeaponAim, 82)

    bool mPrimaryWeapon = false;   // primary weapon table, else the secondary
    uint8_t mGroupIndex = 0;
    uint8_t mWeaponIndex = 0;
    uint32_t mTargetEntityID = 0;  // network id of the aimed-at entity; 0 for none
    VisVector_cl mTargetPos;
    VisVector_cl mSourcePos;
};

[[nodiscard]] cMsgSetWeaponAim* CreateMsgSetWeaponAim();
