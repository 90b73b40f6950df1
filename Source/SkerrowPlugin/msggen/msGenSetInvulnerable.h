#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// The mission script makes named units invulnerable, or vulnerable again.
class cMsgSetInvulnerable : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetInvulnerable, 46)

    VString mString;             // unit names, ';'-separated
    int32_t mInvulnerable = 0;   // not 0: invulnerable
};

[[nodiscard]] cMsgSetInvulnerable* CreateMsgSetInvulnerable();
