#pragma once

#include <cstdint>

struct cNetGuid;

// The way out to other peers: the connection layer sends one finished game packet to
// the peer of a GUID, reliable and ordered or not. Packets for this peer never get here.
class iGamePacketLink
{
public:
    virtual void SendGamePacket(const cNetGuid& to, const uint8_t* data, uint32_t length, bool reliable) = 0;

protected:
    ~iGamePacketLink() = default;
};
