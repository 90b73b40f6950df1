#pragma once
#include "net/cMsgBase.h"

// A rocket guided by a player has destroyed an entity: the host's mission script hears
// of it ("Event_Rocket").
class cMsgPlayerRocketHitEvent : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgPlayerRocketHitEvent, 85)

    uint8_t mWaveIndex = 0;   // the mission's current enemy wave, low 8 bits
};

[[nodiscard]] cMsgPlayerRocketHitEvent* CreateMsgPlayerRocketHitEvent();
