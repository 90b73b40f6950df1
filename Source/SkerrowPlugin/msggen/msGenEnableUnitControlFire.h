#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: sets the named units' control-fire flag.
class cMsgEnableUnitControlFire : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgEnableUnitControlFire, 37)

    VString mUnitEntityKey;   // unit names, ';'-separated
    bool mEnable = false;
};

[[nodiscard]] cMsgEnableUnitControlFire* CreateMsgEnableUnitControlFire();
