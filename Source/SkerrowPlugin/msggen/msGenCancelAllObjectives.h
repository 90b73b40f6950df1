#pragma once
#include "net/cMsgBase.h"

// Every active objective is cancelled quietly on every peer.
class cMsgCancelAllObjectives : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgCancelAllObjectives, 35)
};

[[nodiscard]] cMsgCancelAllObjectives* CreateMsgCancelAllObjectives();
