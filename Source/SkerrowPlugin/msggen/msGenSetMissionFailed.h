#pragma once
#include "net/cMsgBase.h"

// The host declares the mission lost; the first outcome starts the end countdown.
class cMsgSetMissionFailed : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetMissionFailed, 71)

    float mTimer = 0.0f;     // seconds until the mission ends
    bool mShowText = false;  // sent, but the failure text always shows
};

[[nodiscard]] cMsgSetMissionFailed* CreateMsgSetMissionFailed();
