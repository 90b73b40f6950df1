#pragma once
#include "net/cMsgBase.h"

// The mission script has stopped the refuelling run.
class cMsgRefuelEnd : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgRefuelEnd, 10)
};

[[nodiscard]] cMsgRefuelEnd* CreateMsgRefuelEnd();
