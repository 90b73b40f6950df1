#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A helicopter starts landing, has landed or has taken off: a script event on the host.
class cMsgLandingEvent : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgLandingEvent, 84)

    uint8_t mEventType = 0;  // 1 start landing, 2 landed, 3 taken off
    VString mAreaObjectKey;  // landing area, for event 1 only
};

[[nodiscard]] cMsgLandingEvent* CreateMsgLandingEvent();
