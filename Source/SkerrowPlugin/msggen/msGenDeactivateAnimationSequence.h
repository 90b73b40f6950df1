#pragma once
#include "Vision/VString.h"
#include "net/cMsgBase.h"

// Animation sequences of a key are deactivated.
class cMsgDeactivateAnimationSequence : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgDeactivateAnimationSequence, 52)

    VString mIdentifier;  // engine key
};

[[nodiscard]] cMsgDeactivateAnimationSequence* CreateMsgDeactivateAnimationSequence();
