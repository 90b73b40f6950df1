#pragma once

#include "Net/cNetPeer.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

// A client on ENet itself: it says the layer's hello (or not), sends what it likes, and
// vanishes without a word when it goes, as a killed process does.
class cRawEnetClient
{
public:
    explicit cRawEnetClient(uint16_t port)
    {
        mHost = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        // This only queues the connect. The peer is part of the host's memory and goes when the
        // host is destroyed.
        mPeer = mHost ? enet_host_connect(mHost, &address, 2, 0) : nullptr;
    }
    ~cRawEnetClient()
    {
        if (mHost)
            enet_host_destroy(mHost);
    }
    cRawEnetClient(const cRawEnetClient&) = delete;
    cRawEnetClient& operator=(const cRawEnetClient&) = delete;

    bool WaitConnected(std::chrono::steady_clock::duration limit = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (mPeer && std::chrono::steady_clock::now() < deadline)
        {
            Pump();
            if (mConnected)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void Send(const std::vector<uint8_t>& bytes, bool reliable)
    {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        // ENet takes the packet over only when the send succeeds, so a refused one has to be
        // destroyed here.
        if (packet && enet_peer_send(mPeer, reliable ? 0 : 1, packet) != 0)
            enet_packet_destroy(packet);
        // Without the flush the packet would wait for the next Pump.
        enet_host_flush(mHost);
    }
    void Hello(uint64_t guid)
    {
        std::vector<uint8_t> hello = {1, 'V', 'D', 'R', 'K', 1};
        // Low byte first: 0xD1 goes out as D1 and seven zero bytes.
        for (int i = 0; i < 8; ++i)
            hello.push_back(static_cast<uint8_t>(guid >> (8 * i)));
        const uint32_t now = cNetPeer::ProcessTimeMs();
        for (int i = 0; i < 4; ++i)
            hello.push_back(static_cast<uint8_t>(now >> (8 * i)));
        Send(hello, true);
    }
    void Pump()
    {
        ENetEvent event;
        // The zero timeout drains what has arrived without blocking.
        while (mHost && enet_host_service(mHost, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_CONNECT)
                mConnected = true;
            else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                mConnected = false;
            else if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
    }

private:
    ENetHost* mHost = nullptr;
    ENetPeer* mPeer = nullptr;
    bool mConnected = false;
};

