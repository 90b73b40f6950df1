#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: the named units take the last unit of the target list as their target.
class cMsgSetTarget : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetTarget, 69)

    VString mUnit;     // unit names, ';'-separated
    VString mTarget;   // target unit names
};

[[nodiscard]] cMsgSetTarget* CreateMsgSetTarget();
