#pragma once
#include "Vision/VisVector_cl.h"
#include "net/cMsgBase.h"

// A cluster bullet splits, addressed to the parent bullet: every peer creates one child
// per id; child 0 continues the parent's flight, the others fan out around it.
class cMsgSplitBullet : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgSplitBullet, 6)

    static constexpr uint32_t MAX_BULLET_IDS = 30;

    // False, with nothing changed, once the message holds MAX_BULLET_IDS ids.
    [[nodiscard]] bool AddBulletId(uint32_t id);

    VisVector_cl mPos;                          // the parent at the split
    VisVector_cl mVel;
    uint8_t mAngleRandom = 0;                   // start angle, in 1/255 of one spacing
    uint32_t mBulletID[MAX_BULLET_IDS] = {};    // network ids of the children, in order
    uint32_t mBulletIDCount = 0;
};

[[nodiscard]] cMsgSplitBullet* CreateMsgSplitBullet();
