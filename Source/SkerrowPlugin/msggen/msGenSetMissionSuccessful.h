#pragma once
#include "net/cMsgBase.h"

// The host declares the mission won; the first outcome starts the end countdown.
class cMsgSetMissionSuccessful : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetMissionSuccessful, 70)

    float mTimer = 0.0f;     // seconds until the mission ends
    bool mShowText = false;  // show the success text
};

[[nodiscard]] cMsgSetMissionSuccessful* CreateMsgSetMissionSuccessful();
