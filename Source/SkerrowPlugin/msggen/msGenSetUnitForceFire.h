#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: the named units' selected weapons fire at a forced target.
class cMsgSetUnitForceFire : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetUnitForceFire, 55)

    VString mUnitName;      // unit names, ';'-separated
    int32_t mPrimary = 0;   // above 0: primary weapons; else secondary
    VString mTargetName;    // empty clears the forced target
};

[[nodiscard]] cMsgSetUnitForceFire* CreateMsgSetUnitForceFire();
