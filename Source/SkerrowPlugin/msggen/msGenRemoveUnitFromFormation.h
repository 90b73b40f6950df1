#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: the named units leave a formation.
class cMsgRemoveUnitFromFormation : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgRemoveUnitFromFormation, 87)

    VString mUnitName;   // unit names, ';'-separated
    VString mFormName;
};

[[nodiscard]] cMsgRemoveUnitFromFormation* CreateMsgRemoveUnitFromFormation();
