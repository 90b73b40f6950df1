#pragma once
#include "net/cMsgBase.h"

// An entity's new hit points on every peer; the only way they change in play, so all
// peers apply the same values in the same frames.
class cMsgSetHP : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSetHP, 5)

    float mHP = 0.0f;   // absolute; 0 or below kills a living entity
};

[[nodiscard]] cMsgSetHP* CreateMsgSetHP();
