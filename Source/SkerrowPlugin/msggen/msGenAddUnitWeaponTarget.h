#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: every weapon of the named units gets the named targets.
class cMsgAddUnitWeaponTarget : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgAddUnitWeaponTarget, 45)

    VString mUnitName;     // unit names, ';'-separated
    VString mTargetName;   // target names, or the key of a reference target
};

[[nodiscard]] cMsgAddUnitWeaponTarget* CreateMsgAddUnitWeaponTarget();
