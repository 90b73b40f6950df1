#pragma once
#include "net/cMsgBase.h"

// An oil field took a hit; addressed to the oil field on every peer.
class cMsgOilHitByBullet : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgOilHitByBullet, 114)
};

[[nodiscard]] cMsgOilHitByBullet* CreateMsgOilHitByBullet();
