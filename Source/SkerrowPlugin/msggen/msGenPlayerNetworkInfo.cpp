#include "msggen/msGenPlayerNetworkInfo.h"

#include "net/cMsgField.h"
#include "net/cNetworkManager.h"

namespace
{
bool WriteInfo(const cMsgBase& msg, cMsgStream& stream)
{
    const cNetworkPlayerInfo& info = static_cast<const cMsgPlayerNetworkInfo&>(msg).mPlayerInfo;
    return stream.WritePeerRecord(info.mGuid.mValue, info.mPlatformUserId, info.mName);
}

bool ReadInfo(cMsgBase& msg, cMsgStream& stream)
{
    cNetworkPlayerInfo& info = static_cast<cMsgPlayerNetworkInfo&>(msg).mPlayerInfo;
    return stream.ReadPeerRecord(info.mGuid.mValue, info.mPlatformUserId, info.mName);
}

// Player records have no readable form in the dump, only this fixed mark.
void DumpInfo(const cMsgBase&, VString& text) { text += "<TODO>"; }

const cMsgCustomCodec PEER_RECORD = {&WriteInfo, &ReadInfo, &DumpInfo};
}

VALDRAKE_MSG_POOL(PlayerNetworkInfo, 64)

VALDRAKE_MSG_FIELDS(cMsgPlayerNetworkInfo,
    MSG_CUSTOM("mPlayerInfo", PEER_RECORD))

void cMsgPlayerNetworkInfo::Execute()
{
    // Only the host keeps the session's player table.
    cNetworkManager* network = cNetworkManager::Instance();
    if (network && network->IsHost())
        network->OnPlayerInfo(mPlayerInfo);
}
