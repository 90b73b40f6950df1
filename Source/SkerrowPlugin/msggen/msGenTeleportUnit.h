#pragma once
#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"
#include "net/cMsgBase.h"

// A mission script command: the named units jump to a position.
class cMsgTeleportUnit : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgTeleportUnit, 63)

    VString mString;          // unit names, ';'-separated
    VisVector_cl mPosition;   // w travels along
};

[[nodiscard]] cMsgTeleportUnit* CreateMsgTeleportUnit();
