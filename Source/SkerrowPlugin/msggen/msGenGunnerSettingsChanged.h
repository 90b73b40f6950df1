#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A gunner's settings changed; nothing acts on it.
class cMsgGunnerSettingsChanged : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgGunnerSettingsChanged, 96)

    VString mToDo;
};

[[nodiscard]] cMsgGunnerSettingsChanged* CreateMsgGunnerSettingsChanged();
