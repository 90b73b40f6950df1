#pragma once
#include "net/cMsgBase.h"

// An entity switches between running on all peers and running on its owner only.
class cMsgSetUnitRunsOnAll : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetUnitRunsOnAll, 25)

    bool mTurnOn = false;   // true: on all peers
};

[[nodiscard]] cMsgSetUnitRunsOnAll* CreateMsgSetUnitRunsOnAll();
