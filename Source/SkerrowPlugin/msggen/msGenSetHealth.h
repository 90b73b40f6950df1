#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// The mission script sets named units' hit points to a percentage of their maximum.
class cMsgSetHealth : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetHealth, 54)

    VString mString;        // unit names, ';'-separated
    int32_t mHealth = 0;    // percent of each unit's maximum hit points
    bool mScore = false;    // false: the units are worth no score when killed
};

[[nodiscard]] cMsgSetHealth* CreateMsgSetHealth();
