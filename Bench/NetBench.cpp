// Network play's cost: bytes a peer puts on the wire each second of play, idle (one
// header a step) and busy (100 messages a step), against the game's own payload; and the
// time to send and receive one command packet over loopback against packing it alone.
#include "msggen/msGenSetHP.h"
#include "net/cMsgStream.h"

#include "Net/cNetPeer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{
constexpr uint32_t STEPS_PER_SECOND = 20;

// A command packet of `count` hit point messages, as a flush writes it.
void PackStep(cMsgStream& packet, uint32_t count)
{
    packet.Reset();
    packet.WriteEscByte(126, true);
    packet.WriteUInt(0, 8);
    packet.WriteUInt(1, 16);
    packet.WriteF32(1.0f);
    for (uint32_t i = 0; i < count; ++i)
        if (cMsgSetHP* msg = CreateMsgSetHP())
        {
            msg->mNetId = 16385 + i;
            msg->mHP = 50.0f;
            (void)msg->Write(packet);
            msg->Release();
        }
}

struct cPair
{
    cPair()
    {
        (void)mHost.Start(0, "127.0.0.1");
        (void)mJoiner.Start(0);
        (void)mJoiner.Connect("127.0.0.1", mHost.GetBoundPort());
        for (int i = 0; i < 2000 && mHost.GetConnectionCount() + mJoiner.GetConnectionCount() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Drain();
    }

    // Takes what arrived; the number of packets.
    uint32_t Drain()
    {
        uint32_t packets = 0;
        cNetPeer::cEvent event;
        while (mHost.Receive(event) || mHost.Receive(event))
            packets += event.mKind == cNetPeer::eEvent::Packet;
        while (mJoiner.Receive(event) || mJoiner.Receive(event))
        {
        }
        return packets;
    }

    cNetPeer mHost;
    cNetPeer mJoiner;
};

// One second of play from the joiner to the host; counters are per peer and second.
void BytesPerSecond(benchmark::State& state)
{
    const uint32_t messagesPerStep = static_cast<uint32_t>(state.range(0));
    cPair pair;
    cMsgStream packet(6000);
    uint64_t payload = 0;
    const uint64_t wireBefore = pair.mJoiner.GetWireBytesSent();
    uint64_t seconds = 0;
    for (auto _ : state)
    {
        for (uint32_t step = 0; step < STEPS_PER_SECOND; ++step)
        {
            PackStep(packet, messagesPerStep);
            (void)pair.mJoiner.Send(pair.mHost.GetGuid(), packet.GetData(), packet.GetWritePos(), true);
            payload += packet.GetWritePos();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pair.Drain();
        ++seconds;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double wire = static_cast<double>(pair.mJoiner.GetWireBytesSent() - wireBefore);
    state.counters["payload_bytes_per_s"] = static_cast<double>(payload) / static_cast<double>(seconds);
    state.counters["wire_bytes_per_s"] = wire / static_cast<double>(seconds);
    state.counters["wire_per_payload"] = payload ? wire / static_cast<double>(payload) : 0.0;
}
BENCHMARK(BytesPerSecond)->Arg(0)->Arg(100)->Iterations(20)->Unit(benchmark::kMillisecond);

// The floor: packing a busy step's packet, nothing sent.
void PackingAlone(benchmark::State& state)
{
    cMsgStream packet(6000);
    for (auto _ : state)
    {
        PackStep(packet, 100);
        benchmark::DoNotOptimize(packet.GetData());
    }
}
BENCHMARK(PackingAlone);

// The same packet packed, sent over loopback and taken by the other peer.
void SendAndReceive(benchmark::State& state)
{
    cPair pair;
    cMsgStream packet(6000);
    for (auto _ : state)
    {
        PackStep(packet, 100);
        (void)pair.mJoiner.Send(pair.mHost.GetGuid(), packet.GetData(), packet.GetWritePos(), true);
        cNetPeer::cEvent event;
        while (!pair.mHost.Receive(event) || event.mKind != cNetPeer::eEvent::Packet)
        {
        }
    }
}
BENCHMARK(SendAndReceive)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
