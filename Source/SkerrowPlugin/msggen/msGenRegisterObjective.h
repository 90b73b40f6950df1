#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// The mission adds a named objective, inactive and without parent.
class cMsgRegisterObjective : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgRegisterObjective, 32)

    VString mIdentifier;       // objective name
    int32_t mText = 0;         // text id of the title
    int32_t mDescription = 0;  // text id of the description
    bool mPrimary = false;     // primary, else secondary
    int32_t mScore = 0;
};

[[nodiscard]] cMsgRegisterObjective* CreateMsgRegisterObjective();
