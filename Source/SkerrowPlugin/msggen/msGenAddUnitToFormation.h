#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: the named units join a formation, created when missing.
class cMsgAddUnitToFormation : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgAddUnitToFormation, 86)

    VString mUnitName;     // unit names, ';'-separated
    VString mFormName;
    float mRange = 0.0f;   // applied only above 0
};

[[nodiscard]] cMsgAddUnitToFormation* CreateMsgAddUnitToFormation();
