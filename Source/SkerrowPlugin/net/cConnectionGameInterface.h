#pragma once

#include <cstdint>

struct cNetGuid;

// What the connection layer reports to the game: its own start, every game packet
// (kinds 126 and above, time stamp included, with the GUID of the connection it came
// on) and the connection events. All calls come from the connection layer's receive or
// start, on the main thread.
class cConnectionGameInterface
{
public:
    // Why this end's start or its connection attempt failed.
    enum class eFailure : uint8_t
    {
        OwnPort,      // this end's UDP port cannot be had (in use, or not this machine's address)
        HostAddress,  // the host's address does not resolve
        HostPort,     // the host's port is 0
        NoAnswer,     // nobody took the connection: no host there, or it refused
    };

    virtual ~cConnectionGameInterface() = default;

    virtual void OnHostStarted(const char* ownAddress, const cNetGuid& ownGuid) = 0;
    virtual void OnPeerStarted(const char* ownAddress, const cNetGuid& ownGuid) = 0;
    virtual void OnGamePacket(const uint8_t* data, uint32_t length, const cNetGuid& sender) = 0;
    virtual void OnNewIncomingConnection(const cNetGuid& sender) = 0;
    virtual void OnConnectionAccepted(const cNetGuid& sender) = 0;
    virtual void OnConnectionLost(const cNetGuid& sender) = 0;
    virtual void OnDisconnected(const cNetGuid& sender) = 0;
    virtual void OnConnectionAttemptFailed(eFailure why) = 0;
    virtual void OnNoFreeIncomingConnections() = 0;
    virtual void OnLogText(const char* text) = 0;
};
