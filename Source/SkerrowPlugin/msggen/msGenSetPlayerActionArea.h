#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// The local players' action area becomes a named rectangle area.
class cMsgSetPlayerActionArea : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetPlayerActionArea, 74)

    VString mString;  // object key of the area; empty: none
};

[[nodiscard]] cMsgSetPlayerActionArea* CreateMsgSetPlayerActionArea();
