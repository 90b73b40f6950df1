#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A unit stops dropping items into an area.
class cMsgCancelDropItemToArea : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgCancelDropItemToArea, 99)

    VString mEntityScriptId;  // unit names, ';'-separated
};

[[nodiscard]] cMsgCancelDropItemToArea* CreateMsgCancelDropItemToArea();
