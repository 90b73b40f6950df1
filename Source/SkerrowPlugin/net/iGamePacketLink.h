#pragma once

#include <cstdint>

struct cNetGuid;

// The way out to other peers: the connection layer sends one finished game packet to
// the peer of a GUID, reliable and ordered or not, and drops a peer the game refuses.
// Packets for this peer never get here.
class iGamePacketLink
{
public:
    virtual void SendPacket(const cNetGuid& to, const uint8_t* data, uint32_t length, bool reliable) = 0;
    virtual void CloseConnection(const cNetGuid& peer) = 0;
    // For a peer that must first hear why it is dropped: closes once the packets sent are delivered.
    virtual void CloseConnectionAfterSends(const cNetGuid& peer) = 0;

protected:
    ~iGamePacketLink() = default;
};
