// Route points written to and read from a command packet, as a driver's path message carries
// them (every other point with its facing), against copying the same bytes with memcpy.
// The supply drop's position test: before a crate falls, every dropped object of every
// group is checked against the drop point. Over 500 dropped objects it is set against a
// plain distance loop over the same positions, in the same run.
#include "ai/nav/cRoutePointList.h"
#include "entities/cPhysXEntity.h"
#include "mission/cSupply.h"
#include "net/cMsgStream.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include "cRatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// All three packet cases use this capacity, so the read and the copy work on identically filled
// packets.
constexpr uint32_t PACKET_BYTES = 4096;

// Derives the whole point from its index, so every call with the same index gives the same data.
// Index 6 gives position (6, 12, 50) and flags 2, 0 and 6.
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
    // The point that is refused is not counted, so the result is the number of whole points in the
    // packet.
    while (MakePoint(count).Write(packet))
        ++count;
    return count;
}

void WriteRoutePoints(benchmark::State& state)
{
    // The points are made ahead of the loop, so only the reset and the writing are timed.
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
            // Counts only the writes that succeeded, over all iterations, so the item rate stays
            // right whether the packet or the 256 points run out first.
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
        // A new reader starts each pass at the first point and is given only the bytes written,
        // not the full capacity; the inner loop ends when Read returns false.
        cMsgStream in(packet.GetData(), packet.GetWritePos());
        cRoutePoint point;
        while (point.Read(in))
            ++read;
        benchmark::DoNotOptimize(point);
    }
    // Guards the figure against a read that stops early: with 100 points a packet and 10
    // iterations, exactly 1000 must have been read. The 64-bit cast keeps the product from
    // wrapping.
    if (read != perPacket * uint64_t(state.iterations()))
        state.SkipWithError("the packet did not read back whole");
    state.SetItemsProcessed(static_cast<int64_t>(read));
}
BENCHMARK(ReadRoutePoints);

void CopyRoutePointBytes(benchmark::State& state)
{
    cMsgStream packet(PACKET_BYTES);
    const uint32_t perPacket = FillPacket(packet);
    // Sized for the full packet, so the copy fits however much was written.
    std::vector<uint8_t> target(PACKET_BYTES);
    for (auto _ : state)
    {
        std::memcpy(target.data(), packet.GetData(), packet.GetWritePos());
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the copied bytes as read, so the memcpy cannot be optimised
        // away.
        benchmark::ClobberMemory();
    }
    // Counts points rather than bytes, in the same unit as the write and read cases.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * perPacket);
}
BENCHMARK(CopyRoutePointBytes);
}

namespace
{
// Fills a grid of 25 columns and 20 rows, 400 apart, reaching from the origin to (9600, 7600).
constexpr int DROPPED_OBJECTS = 500;

// The objects stand on a grid far from the tested point, so every one is looked at.
std::vector<cPhysXEntity*> MakeDroppedObjects()
{
    std::vector<cPhysXEntity*> objects;
    for (int i = 0; i < DROPPED_OBJECTS; ++i)
    {
        const VisVector_cl place(float(i % 25) * 400.0f, float(i / 25) * 400.0f, 0.0f);
        auto* object = static_cast<cPhysXEntity*>(Vision::Game().CreateEntity("cPhysXEntity", place));
        // Objects made before the failure stay in the game; the caller sees the wrong size and
        // clears them with FreeDroppedObjects.
        if (!object)
            return {};
        object->SetObjectKey("BenchCrate");
        objects.push_back(object);
    }
    // Starts from an empty supply, so groups from an earlier run do not add to the count. The name
    // given to AddObjects must equal the key set on the objects above, and they are activated only
    // after it is registered.
    cSupply::Instance().Clear();
    cSupply::Instance().AddObjects("BenchCrate", "", 1000.0f);
    for (cPhysXEntity* object : objects)
        object->SetActive(true);
    return objects;
}

void FreeDroppedObjects()
{
    // The supply is emptied before the entities go, so its groups are not left with objects that
    // are being freed.
    cSupply::Instance().Clear();
    // Frees every entity in the game, not just the crates. Walking by index relies on Free leaving
    // the list as it is until FreeRemovedEntities runs.
    for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        Vision::Game().GetEntity(i)->Free();
    Vision::Game().FreeRemovedEntities();
}

// The nearest object, at the origin, is about 70,700 units away.
const VisVector_cl FAR_POINT(-50000.0f, -50000.0f, 0.0f);

void BM_SupplyPositionTest500(benchmark::State& state)
{
    // The crates are made and freed around the timed loop, so each run of the case starts with
    // exactly 500.
    if (MakeDroppedObjects().size() != DROPPED_OBJECTS)
    {
        state.SkipWithError("the dropped objects were not all made");
        FreeDroppedObjects();
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(cSupply::Instance().IsPositionOccupied(FAR_POINT));
    FreeDroppedObjects();
}
BENCHMARK(BM_SupplyPositionTest500)->Unit(benchmark::kMicrosecond);

void BM_PlainDistanceLoop500(benchmark::State& state)
{
    std::vector<VisVector_cl> positions;
    for (int i = 0; i < DROPPED_OBJECTS; ++i)
        positions.emplace_back(float(i % 25) * 400.0f, float(i / 25) * 400.0f, 0.0f);
    // Compared with squared distances, which saves a square root per object.
    const float limit = cSupply::DEFAULT_BLOCK_RADIUS * cSupply::DEFAULT_BLOCK_RADIUS;
    for (auto _ : state)
    {
        bool occupied = false;
        for (const VisVector_cl& at : positions)
        {
            const float dx = at.x - FAR_POINT.x;
            const float dy = at.y - FAR_POINT.y;
            // No early exit: the loop visits all 500 positions, and since none is near the point,
            // the distance is worked out for each.
            occupied = occupied || dx * dx + dy * dy < limit;
        }
        benchmark::DoNotOptimize(occupied);
    }
}
BENCHMARK(BM_PlainDistanceLoop500)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    cRatioReporter reporter;
    // Both route point ratios share the memcpy case as their base.
    reporter.AddRatio("route point write / memcpy", "WriteRoutePoints", "CopyRoutePointBytes");
    reporter.AddRatio("route point read / memcpy", "ReadRoutePoints", "CopyRoutePointBytes");
    reporter.AddRatio("supply position test over 500 dropped objects / plain distance loop",
                      "BM_SupplyPositionTest500", "BM_PlainDistanceLoop500");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Comes after the last case, since the supply cases reach the object through Instance().
    cSupply::Destroy();
    return 0;
}
