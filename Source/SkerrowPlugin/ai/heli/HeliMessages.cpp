#include "ai/heli/HeliMessages.h"

#include "ai/heli/cHeliAI.h"
#include "msggen/msGenHeliSync.h"
#include "msggen/msGenLandingEvent.h"
#include "msggen/msGenSetHeliFlyState.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"

#include <cmath>

namespace
{
// A helicopter's states and events come from the peer that runs it, or from this one.
bool FromSimulator(const cMsgBase& msg) { return msg.mIsLocal || NetIdOwnerPeer(msg.mNetId) == msg.mSenderPeer; }

bool IsHostHere()
{
    const cNetworkManager* network = cNetworkManager::Instance();
    return !network || network->IsHost();
}

void OnSetHeliFlyState(cMsgSetHeliFlyState& msg, VisBaseEntity_cl* entity)
{
    if (msg.mFlyState > cHeliAI::FLY_LANDING || !std::isfinite(msg.mRotorSpeed))
        return;
    if (auto* heli = dynamic_cast<cHeliAI*>(entity); heli && FromSimulator(msg))
        heli->OnMsgSetHeliFlyState(msg);
}

void OnLandingEvent(cMsgLandingEvent& msg, VisBaseEntity_cl* entity)
{
    if (msg.mEventType < cHeliAI::LANDING_EVENT_START || msg.mEventType > cHeliAI::LANDING_EVENT_TAKE_OFF)
        return;
    if (auto* heli = dynamic_cast<cHeliAI*>(entity); heli && FromSimulator(msg) && IsHostHere())
        heli->OnMsgLandingEvent(msg);
}

// The owner's motion is the reference the other peers' copies follow; anyone else's is
// refused and counted.
void OnHeliSync(cMsgHeliSync& msg, VisBaseEntity_cl* entity)
{
    auto* heli = dynamic_cast<cHeliAI*>(entity);
    if (!heli || msg.mIsLocal)
        return;
    if (NetIdOwnerPeer(msg.mNetId) != msg.mSenderPeer)
    {
        cHeliAI::CountRefusedSync();
        return;
    }
    heli->OnMsgHeliSync(msg);
}
}  // namespace

void HeliMessages_Register()
{
    cMsgSetHeliFlyState::sHandler = &OnSetHeliFlyState;
    cMsgLandingEvent::sHandler = &OnLandingEvent;
    cMsgHeliSync::sHandler = &OnHeliSync;
}
