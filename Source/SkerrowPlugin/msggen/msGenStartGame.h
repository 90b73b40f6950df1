#pragma once
#include "net/cMsgBase.h"

// Every peer enters play together: the level has loaded everywhere.
class cMsgStartGame : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgStartGame, 22)
};

[[nodiscard]] cMsgStartGame* CreateMsgStartGame();
