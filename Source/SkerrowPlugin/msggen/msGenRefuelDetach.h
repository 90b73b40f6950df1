#pragma once
#include "net/cMsgBase.h"

// The refuelling connection was lost before the run was complete (executes on the host).
class cMsgRefuelDetach : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgRefuelDetach, 9)
};

[[nodiscard]] cMsgRefuelDetach* CreateMsgRefuelDetach();
