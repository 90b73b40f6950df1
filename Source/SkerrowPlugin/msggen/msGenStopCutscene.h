#pragma once
#include "net/cMsgBase.h"

// A peer's cutscene camera has finished: the host ends the cutscene.
class cMsgStopCutscene : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgStopCutscene, 120)
};

[[nodiscard]] cMsgStopCutscene* CreateMsgStopCutscene();
