#pragma once
#include "net/cMsgBase.h"
#include "net/cNetworkPlayerInfo.h"

// The host's table of the session's players, to every other peer.
class cMsgAllPlayerNetworkInfoFromHost : public cMsgBase, public cAllocated
{
    VALDRAKE_MSG_CLASS(cMsgAllPlayerNetworkInfoFromHost, 93)

    static constexpr uint32_t MAX_PLAYER_INFOS = 4;

    // The first `count` entries (at most four).
    void SetPlayerInfos(const cNetworkPlayerInfo* infos, uint32_t count);

    cNetworkPlayerInfo mPlayerInfo[MAX_PLAYER_INFOS];
    uint32_t mPlayerInfoCount = 0;
};

[[nodiscard]] cMsgAllPlayerNetworkInfoFromHost* CreateMsgAllPlayerNetworkInfoFromHost();
