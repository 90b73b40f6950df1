#pragma once
#include "net/cMsgBase.h"

// The helicopter's refuel point has connected to the tanker's hose (executes on the host).
class cMsgRefuelAttach : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgRefuelAttach, 8)
};

[[nodiscard]] cMsgRefuelAttach* CreateMsgRefuelAttach();
