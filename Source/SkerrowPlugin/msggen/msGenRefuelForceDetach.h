#pragma once
#include "net/cMsgBase.h"

// The mission script forces the helicopter off the hose.
class cMsgRefuelForceDetach : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgRefuelForceDetach, 11)
};

[[nodiscard]] cMsgRefuelForceDetach* CreateMsgRefuelForceDetach();
