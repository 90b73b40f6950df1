#pragma once
#include "net/cMsgBase.h"

// A driver's follow-terrain flag or actual max speed changed on the peer that simulates
// its unit; the other peers store the values as they are.
class cMsgDriverParamsChanged : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgDriverParamsChanged, 27)

    // Which values changed (mParamFlags).
    static constexpr uint16_t PARAM_FOLLOW_TERRAIN = 1;
    static constexpr uint16_t PARAM_ACT_MAX_SPEED = 2;

    uint16_t mParamFlags = 0;
    bool mFollowTerrain = false;
    float mActMaxSpeed = 0.0f;   // base max speed times the speed multiplier
};

[[nodiscard]] cMsgDriverParamsChanged* CreateMsgDriverParamsChanged();
