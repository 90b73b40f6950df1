#pragma once
#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"
#include "net/cMsgBase.h"

// A mission script command: the named units turn towards a point.
class cMsgSetUnitLook : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetUnitLook, 65)

    VString mString;          // unit names, ';'-separated
    VisVector_cl mPosition;   // only x and y count; w travels along
};

[[nodiscard]] cMsgSetUnitLook* CreateMsgSetUnitLook();
