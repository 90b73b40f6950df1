#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// Helicopters end their scripted path flight on every peer.
class cMsgEndHeliMoveOnPath : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgEndHeliMoveOnPath, 108)

    VString mHeliName;  // helicopter names, ';'-separated
};

[[nodiscard]] cMsgEndHeliMoveOnPath* CreateMsgEndHeliMoveOnPath();
