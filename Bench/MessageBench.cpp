// Messages packed into and read out of a command packet, for a busy step's mix (kills,
// hit points, unit syncs, weapon aims, bullets, a subtitle), against copying the same
// bytes with memcpy: the floor any packing could reach.
#include "net/cMsgBase.h"
#include "net/cMsgStream.h"
#include "net/cMsgTypeTable.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t PACKET_BYTES = 4096;

// Kill, SetHP, HeliSync, BulletSync, SetWeaponAim, ChangeUnitHP, FSMControlledSoldier,
// Subtitle: the types with the largest pools, weighted towards the hit point traffic.
const uint8_t MIX[] = {5, 5, 5, 100, 100, 4, 19, 19, 76, 82, 82, 115, 28};

std::vector<cMsgBase*> TakeMix()
{
    std::vector<cMsgBase*> messages;
    for (uint8_t id : MIX)
        if (cMsgBase* msg = CreateMsgById(id))
        {
            msg->mNetId = 16385;
            messages.push_back(msg);
        }
    return messages;
}

void ReleaseAll(std::vector<cMsgBase*>& messages)
{
    for (cMsgBase* msg : messages)
        msg->Release();
    messages.clear();
}

// Writes the mix over and over until the packet is full; returns the message count.
uint32_t FillPacket(const std::vector<cMsgBase*>& messages, cMsgStream& packet)
{
    uint32_t count = 0;
    packet.Reset();
    for (;;)
        for (const cMsgBase* msg : messages)
        {
            if (!msg->Write(packet))
                return count;
            ++count;
        }
}

void PackMessages(benchmark::State& state)
{
    std::vector<cMsgBase*> messages = TakeMix();
    cMsgStream packet(PACKET_BYTES);
    uint64_t written = 0;
    uint64_t bytes = 0;
    for (auto _ : state)
    {
        written += FillPacket(messages, packet);
        bytes += packet.GetWritePos();
        benchmark::DoNotOptimize(packet.GetData());
    }
    state.SetItemsProcessed(static_cast<int64_t>(written));
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    ReleaseAll(messages);
}
BENCHMARK(PackMessages);

// What the packet reader does per message: peek the id, take a message by id, read it,
// and give it back once it has run.
void ReadMessages(benchmark::State& state)
{
    std::vector<cMsgBase*> messages = TakeMix();
    cMsgStream packet(PACKET_BYTES);
    FillPacket(messages, packet);
    ReleaseAll(messages);
    uint64_t read = 0;
    for (auto _ : state)
    {
        // A received packet arrives as a copy of its bytes, as from the connection layer.
        cMsgStream in(packet.GetData(), packet.GetWritePos());
        uint8_t id = 0;
        while (in.PeekU8(id))
        {
            cMsgBase* msg = CreateMsgById(id);
            const bool ok = msg && msg->Read(in);
            if (msg)
                msg->Release();
            if (!ok)
            {
                state.SkipWithError("packet did not read back");
                return;
            }
            ++read;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(read));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * packet.GetWritePos());
}
BENCHMARK(ReadMessages);

void CopySameBytes(benchmark::State& state)
{
    std::vector<cMsgBase*> messages = TakeMix();
    cMsgStream packet(PACKET_BYTES);
    const uint32_t perPacket = FillPacket(messages, packet);
    ReleaseAll(messages);
    std::vector<uint8_t> target(PACKET_BYTES);
    for (auto _ : state)
    {
        std::memcpy(target.data(), packet.GetData(), packet.GetWritePos());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * perPacket);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * packet.GetWritePos());
}
BENCHMARK(CopySameBytes);
}

BENCHMARK_MAIN();
