#pragma once

#include "Vision/VString.h"

#include <cstdint>

class cNetwork;

// One member of the platform session, kept at its index among the lobby's members. The
// peer table of the session object owns it.
class cPeerInfo
{
public:
    static constexpr uint16_t FLAG_LOCAL = 1;
    static constexpr uint16_t FLAG_HOST = 2;

    explicit cPeerInfo(cNetwork* network) : mNetwork(network) {}
    // Takes the signed-in user's id.
    bool SetToLocalUser();
    // The member's display name as the store knows it.
    VString GetName() const;
    bool SetUserId(uint64_t user)
    {
        mUserId = user;
        return true;
    }
    uint64_t GetUserId() const { return mUserId; }

    int mIndex = -1;
    uint16_t mFlags = 0;

private:
    cNetwork* mNetwork;
    uint64_t mUserId = 0;
};
