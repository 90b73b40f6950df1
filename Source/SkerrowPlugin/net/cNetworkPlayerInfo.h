#pragma once

#include "net/cNetGuid.h"

#include "Vision/VString.h"

#include <cstdint>

// Who one player of a session is: the connection's GUID, the platform user id and the
// name shown in the lobby. An entry whose GUID value is 0 is free. Travels in the
// player-information messages (GUID value, user id and name; the system index stays).
class cNetworkPlayerInfo
{
public:
    static constexpr const char* DEFAULT_NAME = "Unknown player";

    cNetworkPlayerInfo() : mName(DEFAULT_NAME) {}

    void Reset() { *this = cNetworkPlayerInfo(); }
    bool IsFree() const { return mGuid.mValue == 0; }

    cNetGuid mGuid;
    uint64_t mPlatformUserId = 0;
    VString mName;
};
