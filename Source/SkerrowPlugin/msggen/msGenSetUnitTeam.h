#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// Named living units change team on every peer.
class cMsgSetUnitTeam : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetUnitTeam, 48)

    VString mIdentifier;  // unit names, ';'-separated
    int32_t mTeam = 0;    // team of the unit registry
};

[[nodiscard]] cMsgSetUnitTeam* CreateMsgSetUnitTeam();
