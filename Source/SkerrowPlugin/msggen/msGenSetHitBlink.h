#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// The mission script sets how named units blink when they are hit.
class cMsgSetHitBlink : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetHitBlink, 110)

    VString mScriptId;   // unit names, ';'-separated
    int32_t mType = 0;   // hit blink type
};

[[nodiscard]] cMsgSetHitBlink* CreateMsgSetHitBlink();
