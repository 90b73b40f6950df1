#pragma once
#include "Vision/VisVector_cl.h"
#include "net/cMsgBase.h"

// A bullet ends, addressed to the bullet: the first removal that executes decides its end
// point, blast and crater; every one shows its impact effect.
class cMsgBulletRemove : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgBulletRemove, 2)

    // Impact effect (mHitEffectType).
    static constexpr uint8_t EFFECT_NONE = 0;
    static constexpr uint8_t EFFECT_GROUND = 1;
    static constexpr uint8_t EFFECT_WATER = 2;
    static constexpr uint8_t EFFECT_OBJECT = 3;   // chosen by the class of the object hit
    static constexpr uint8_t EFFECT_AIR = 4;

    VisVector_cl mHitPosition;       // where the bullet ends
    VisVector_cl mHitDirection;      // from the contact; the object's effect points along its negation
    bool mDoBlast = false;
    bool mCreateCrater = false;
    uint32_t mHitEntityID = 0;       // network id of the object hit; 0 for none
    uint8_t mHitEffectType = EFFECT_NONE;
};

[[nodiscard]] cMsgBulletRemove* CreateMsgBulletRemove();
