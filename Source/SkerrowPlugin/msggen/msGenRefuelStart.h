#pragma once
#include "entities/cEntityHandle.h"
#include "net/cMsgBase.h"

// A refuelling run has started; executing it only makes sure the refuel controller exists.
class cMsgRefuelStart : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgRefuelStart, 7)

    cEntityHandle mRefuelPlane;   // the tanker whose hose the helicopter connects to
};

[[nodiscard]] cMsgRefuelStart* CreateMsgRefuelStart();
