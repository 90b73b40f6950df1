#pragma once
#include "Vision/VisVector_cl.h"
#include "net/cMsgBase.h"

// A change of hit points with the hit that caused it, sent to the entity's owner peer,
// which turns it into a cMsgSetHP for every peer.
class cMsgChangeUnitHP : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgChangeUnitHP, 100)

    static constexpr int32_t NO_HIT_DATA = -1;   // mBulletType of a change without a hit

    float mHP = 0.0f;                                   // added to the current hit points
    VisVector_cl mBulletPosition{0.0f, 0.0f, 0.0f, 0.0f};
    VisVector_cl mBulletDirection{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t mBulletType = NO_HIT_DATA;                  // damage kind of the hit
};

[[nodiscard]] cMsgChangeUnitHP* CreateMsgChangeUnitHP();
