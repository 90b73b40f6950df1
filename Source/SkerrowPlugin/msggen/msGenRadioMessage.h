#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A radio line on every peer's overlay.
class cMsgRadioMessage : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgRadioMessage, 64)

    VString mText;  // 8-bit text, shown byte by byte
};

[[nodiscard]] cMsgRadioMessage* CreateMsgRadioMessage();
