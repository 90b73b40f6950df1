#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// A mission script command: stores a named behaviour parameter in the named units.
class cMsgSetBehaviourParameter : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetBehaviourParameter, 42)

    VString mUnitId;       // unit names, ';'-separated
    VString mParamName;
    VString mParamValue;
};

[[nodiscard]] cMsgSetBehaviourParameter* CreateMsgSetBehaviourParameter();
