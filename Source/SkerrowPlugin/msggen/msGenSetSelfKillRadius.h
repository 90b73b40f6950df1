#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// The mission script gives named units a self-kill radius, or takes it away.
class cMsgSetSelfKillRadius : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetSelfKillRadius, 72)

    VString mString;        // unit names, ';'-separated
    float mRadius = 0.0f;   // 0 or less removes it
};

[[nodiscard]] cMsgSetSelfKillRadius* CreateMsgSetSelfKillRadius();
