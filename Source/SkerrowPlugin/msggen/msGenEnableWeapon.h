#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: enables or disables the weapon group holding a named weapon.
class cMsgEnableWeapon : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgEnableWeapon, 81)

    VString mString;        // unit names, ';'-separated
    VString mWeapon;        // weapon name
    bool mEnable = false;
};

[[nodiscard]] cMsgEnableWeapon* CreateMsgEnableWeapon();
