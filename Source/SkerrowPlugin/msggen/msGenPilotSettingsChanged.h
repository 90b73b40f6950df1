#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A pilot's settings changed; nothing acts on it.
class cMsgPilotSettingsChanged : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgPilotSettingsChanged, 95)

    VString mToDo;
};

[[nodiscard]] cMsgPilotSettingsChanged* CreateMsgPilotSettingsChanged();
