#include "msggen/msGenPlayerNetworkInfo.h"

#include "net/cMsgField.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "net/cNetworkSessionSettings.h"

#include "Vision/VisError_cl.h"
#include "Vision/VPrintableText.h"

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

VALDRAKE_MSG_FIELDS(cMsgPlayerNetworkInfo,
    MSG_CUSTOM("mPlayerInfo", PEER_RECORD))

void cMsgPlayerNetworkInfo::Execute()
{
    // Only the host keeps the session's player table.
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network || !network->IsHost())
        return;
    // A joiner speaks for the entry its connection made and no other: a GUID of its choosing
    // would take over another player's entry, or fill free entries that no connection ever
    // frees again.
    const cNetworkPlayerInfo* own = mSenderPeer != network->GetLocalPeerIndex() &&
                                            network->GetPlayerManager()->GetPlayer(mSenderPeer)
                                        ? network->GetSessionSettings().GetPlayerInfo(mSenderPeer)
                                        : nullptr;
    if (!own || own->IsFree() || own->mGuid.mValue != mPlayerInfo.mGuid.mValue)
    {
        VisError_cl::Get().Warning("Player \"%s\" from peer %u cannot join: not the player of its connection",
                                   VPrintableText(mPlayerInfo.mName.AsChar()).c_str(), mSenderPeer);
        return;
    }
    network->OnPlayerInfo(mPlayerInfo);
}
