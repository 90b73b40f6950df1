/*
 * Carries the host's player table to the other peers through a custom codec: a count byte, then
 * one peer record per player. SetPlayerInfos fills the message, WriteInfos and ReadInfos move it,
 * and Execute hands it to the network manager.
 */
#include "msggen/msGenAllPlayerNetworkInfoFromHost.h"

#include "net/cMsgField.h"
#include "net/cNetworkManager.h"

#include <algorithm>

namespace
{
using cMsgAll = cMsgAllPlayerNetworkInfoFromHost;

bool WriteInfos(const cMsgBase& base, cMsgStream& stream)
{
    const cMsgAll& msg = static_cast<const cMsgAll&>(base);
    const uint32_t count = std::min(msg.mPlayerInfoCount, cMsgAll::MAX_PLAYER_INFOS);
    bool written = stream.WriteU8(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const cNetworkPlayerInfo& info = msg.mPlayerInfo[i];
        // After the first failed write the remaining records are skipped and the failure is
        // returned.
        written = written && stream.WritePeerRecord(info.mGuid.mValue, info.mPlatformUserId, info.mName);
    }
    return written;
}

bool ReadInfos(cMsgBase& base, cMsgStream& stream)
{
    cMsgAll& msg = static_cast<cMsgAll&>(base);
    uint8_t count = 0;
    if (!stream.ReadU8(count))
        return false;
    // No session has more than four players: a longer table is not the host's.
    if (count > cMsgAll::MAX_PLAYER_INFOS)
    {
        stream.FailRead();
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        cNetworkPlayerInfo& info = msg.mPlayerInfo[i];
        if (!stream.ReadPeerRecord(info.mGuid.mValue, info.mPlatformUserId, info.mName))
            return false;
        // Raised after each complete record, so a failure in the third leaves a count of 2.
        msg.mPlayerInfoCount = i + 1;
    }
    return true;
}

// Player records have no readable form in the dump, only a fixed mark each.
void DumpInfos(const cMsgBase& base, VString& text)
{
    const cMsgAll& msg = static_cast<const cMsgAll&>(base);
    // Bounded like the writer, so the loop stays within the array whatever the count holds.
    for (uint32_t i = 0; i < std::min(msg.mPlayerInfoCount, cMsgAll::MAX_PLAYER_INFOS); ++i)
        text += "<TODO> ";
}

const cMsgCustomCodec PEER_RECORDS = {&WriteInfos, &ReadInfos, &DumpInfos};
}

VALDRAKE_MSG_FIELDS(cMsgAllPlayerNetworkInfoFromHost,
    MSG_CUSTOM("mPlayerInfo", PEER_RECORDS))

void cMsgAllPlayerNetworkInfoFromHost::SetPlayerInfos(const cNetworkPlayerInfo* infos, uint32_t count)
{
    // A null list gives an empty table, and entries beyond MAX_PLAYER_INFOS are dropped.
    mPlayerInfoCount = infos ? std::min(count, MAX_PLAYER_INFOS) : 0;
    for (uint32_t i = 0; i < mPlayerInfoCount; ++i)
        mPlayerInfo[i] = infos[i];
}

void cMsgAllPlayerNetworkInfoFromHost::Execute()
{
    // The host keeps the table; it takes it from nobody.
    cNetworkManager* network = cNetworkManager::Instance();
    if (network && !network->IsHost())
        network->OnAllPlayerInfo(mPlayerInfo, mPlayerInfoCount);
}
