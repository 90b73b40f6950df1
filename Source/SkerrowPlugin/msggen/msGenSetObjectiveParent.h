#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// An objective becomes the child of another.
class cMsgSetObjectiveParent : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetObjectiveParent, 33)

    VString mIdentifier;        // objective name
    VString mParentIdentifier;  // parent name; unknown: no parent
};

[[nodiscard]] cMsgSetObjectiveParent* CreateMsgSetObjectiveParent();
