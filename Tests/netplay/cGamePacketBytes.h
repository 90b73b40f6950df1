#pragma once

#include "net/cMsgBase.h"
#include "net/cMsgStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

constexpr uint8_t PACKET_COMMAND_KIND = 126;
constexpr uint8_t PACKET_SYSTEM_KIND = 128;

// The bytes of a game packet as a peer writes it, carrying the messages (released here):
// command and sync packets with a time stamp, system packets without.
inline std::vector<uint8_t> GamePacketBytes(uint8_t kind, uint32_t sender, uint32_t frame,
                                            std::initializer_list<cMsgBase*> msgs)
{
    cMsgStream packet(6000);
    if (kind == PACKET_SYSTEM_KIND)
        packet.WriteU8(kind);
    else
        packet.WriteEscByte(kind, true);
    packet.WriteUInt(sender, 8);
    packet.WriteUInt(frame, 16);
    if (kind == PACKET_COMMAND_KIND)
        packet.WriteF32(1.0f);
    for (cMsgBase* msg : msgs)
    {
        EXPECT_TRUE(msg && msg->Write(packet));
        if (msg)
            msg->Release();
    }
    return std::vector<uint8_t>(packet.GetData(), packet.GetData() + packet.GetWritePos());
}
