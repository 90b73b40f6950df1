#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: switches the named units' primary or secondary auto-fire.
class cMsgSetAutoFireEnabled : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetAutoFireEnabled, 47)

    VString mUnitName;      // unit names, ';'-separated
    int32_t mPrimary = 0;   // not 0: primary weapons; 0: secondary
    int32_t mEnabled = 0;   // not 0: enabled
};

[[nodiscard]] cMsgSetAutoFireEnabled* CreateMsgSetAutoFireEnabled();
