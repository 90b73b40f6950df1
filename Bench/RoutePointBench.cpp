// Route points written to and read from a command packet, as a driver's path message carries
// them (every other point with its facing), against copying the same bytes with memcpy.
#include "ai/cRoutePointList.h"
#include "net/cMsgStream.h"

#include "cRatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t PACKET_BYTES = 4096;

cRoutePoint MakePoint(uint32_t i)
{
    cRoutePoint point;
    point.mPosition = VisVector_cl(float(i), float(2 * i), 50.0f, 1.0f);
    point.mFacing = VisVector_cl(0.0f, 1.0f, 0.0f, 1.0f);
    point.mFlags[0] = static_cast<uint16_t>(i & 3);
    point.mFlags[1] = static_cast<uint16_t>(i & 1);
    point.mFlags[2] = static_cast<uint16_t>(i);
    return point;
}

// Writes points until the packet is full; returns how many fit.
uint32_t FillPacket(cMsgStream& packet)
{
    packet.Reset();
    uint32_t count = 0;
    while (MakePoint(count).Write(packet))
        ++count;
    return count;
}

void WriteRoutePoints(benchmark::State& state)
{
    std::vector<cRoutePoint> points;
    for (uint32_t i = 0; i < 256; ++i)
        points.push_back(MakePoint(i));
    cMsgStream packet(PACKET_BYTES);
    uint64_t written = 0;
    for (auto _ : state)
    {
        packet.Reset();
        for (const cRoutePoint& point : points)
        {
            if (!point.Write(packet))
                break;
            ++written;
        }
        benchmark::DoNotOptimize(packet.GetData());
    }
    state.SetItemsProcessed(static_cast<int64_t>(written));
}
BENCHMARK(WriteRoutePoints);

void ReadRoutePoints(benchmark::State& state)
{
    cMsgStream packet(PACKET_BYTES);
    const uint32_t perPacket = FillPacket(packet);
    uint64_t read = 0;
    for (auto _ : state)
    {
        cMsgStream in(packet.GetData(), packet.GetWritePos());
        cRoutePoint point;
        while (point.Read(in))
            ++read;
        benchmark::DoNotOptimize(point);
    }
    if (read != perPacket * uint64_t(state.iterations()))
        state.SkipWithError("the packet did not read back whole");
    state.SetItemsProcessed(static_cast<int64_t>(read));
}
BENCHMARK(ReadRoutePoints);

void CopyRoutePointBytes(benchmark::State& state)
{
    cMsgStream packet(PACKET_BYTES);
    const uint32_t perPacket = FillPacket(packet);
    std::vector<uint8_t> target(PACKET_BYTES);
    for (auto _ : state)
    {
        std::memcpy(target.data(), packet.GetData(), packet.GetWritePos());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * perPacket);
}
BENCHMARK(CopyRoutePointBytes);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    cRatioReporter reporter;
    reporter.AddRatio("route point write / memcpy", "WriteRoutePoints", "CopyRoutePointBytes");
    reporter.AddRatio("route point read / memcpy", "ReadRoutePoints", "CopyRoutePointBytes");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
