#include "ai/ground/cTankAI.h"

#include "ai/ground/cTankDriver.h"
#include "msggen/msGenTankSync.h"
#include "net/cNetEntityTable.h"

namespace
{
// Only the peer that runs the tank speaks for its driver; the driver takes nothing from it.
void OnTankSync(cMsgTankSync& msg, VisBaseEntity_cl* entity)
{
    auto* tank = dynamic_cast<cTankAI*>(entity);
    if (!tank || !(msg.mIsLocal || NetIdOwnerPeer(msg.mNetId) == msg.mSenderPeer))
        return;
    if (cTankDriver* driver = tank->GetTankDriver())
        driver->OnSyncMessage(msg);
}
}  // namespace

void cTankAI::RegisterMessages() { cMsgTankSync::sHandler = &OnTankSync; }
