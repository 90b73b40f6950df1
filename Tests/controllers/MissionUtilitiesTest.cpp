/*
 * Checks the small helpers that boxes, clocks, route points and component stores are built on. The
 * box cases feed one expected-value table through AlignedBBoxExpand, then repeat the growth from
 * the bounds of a real grid cell. The route point cases write to a cMsgStream and read back, so
 * the byte count, the cut to low bytes and the optional facing are seen together. A driver path
 * point is also read as a cRoutePoint and written back, which ties the two classes to one layout.
 */
#include "ai/units/cAiUnitTargetSelectComponent.h"
#include "ai/nav/cRoutePointList.h"
#include "render/cObjectGrid.h"
#include "mission/MissionUtilities.h"
#include "msggen/msGenDriverPathChanged.h"
#include "net/cMsgStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// A comparison with NaN is false, so a min or max can keep it or drop it depending on operand
// order; the table below pins that down.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The fourth floats are set to 7 and 9, values no case uses as a bound, so the test can tell that
// growing a box left them alone.
cAlignedBBox Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return cAlignedBBox{VisVector_cl(x0, y0, z0, 7.0f), VisVector_cl(x1, y1, z1, 9.0f)};
}

void ExpectBox(const cAlignedBBox& box, const cAlignedBBox& expected, const char* label)
{
    // Only x, y and z are compared, because the grid cell's box did not come from Box and its
    // fourth floats are not 7 and 9.
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_EQ(box.mMin[axis], expected.mMin[axis]) << label << " min axis " << axis;
        EXPECT_EQ(box.mMax[axis], expected.mMax[axis]) << label << " max axis " << axis;
    }
}
}

TEST(AlignedBBoxExpand, GrowsToHoldBothCornersOfTheOtherBox)
{
    struct Case
    {
        const char* label;
        cAlignedBBox box;
        cAlignedBBox other;
        cAlignedBBox expected;
    };
    // Both corners of the other box count toward both sides. For the inside-out one, x runs from 5
    // to 3: the low side is min(0, 5, 3) = 0 and the high side max(1, 5, 3) = 5. The sentinel
    // starts at FLT_MAX and -FLT_MAX, so the first point replaces both sides.
    const Case cases[] = {
        {"by itself", Box(-1, -2, -3, 4, 5, 6), Box(-1, -2, -3, 4, 5, 6), Box(-1, -2, -3, 4, 5, 6)},
        {"a point seeded box", Box(2, 2, 2, 2, 2, 2), Box(0, 3, 1, 1, 4, 5), Box(0, 2, 1, 2, 4, 5)},
        {"the empty cell sentinel", Box(FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX),
         Box(1, 2, 3, 1, 2, 3), Box(1, 2, 3, 1, 2, 3)},
        {"an inside-out other box spans both values", Box(0, 0, 0, 1, 1, 1), Box(5, 0, 0, 3, 1, 1),
         Box(0, 0, 0, 5, 1, 1)},
        {"a NaN side gives way", Box(NaN, 0, 0, 1, NaN, 1), Box(-2, -2, 0, 0, 3, 0), Box(-2, -2, 0, 1, 3, 1)},
        {"an inside box changes nothing", Box(-10, -10, -10, 10, 10, 10), Box(-1, -1, -1, 1, 1, 1),
         Box(-10, -10, -10, 10, 10, 10)},
    };
    for (const Case& c : cases)
    {
        cAlignedBBox box = c.box;
        AlignedBBoxExpand(box, c.other);
        ExpectBox(box, c.expected, c.label);
        EXPECT_EQ(box.mMin.w, 7.0f) << c.label << ": the fourth floats are the owner's";
        EXPECT_EQ(box.mMax.w, 9.0f) << c.label;
    }
}

TEST(AlignedBBoxExpand, TheObjectGridCellsSpanTheirEntitiesThroughIt)
{
    std::unique_ptr<cObjectGrid> grid = cObjectGrid::Create(VisVector_cl(0, 0, 0), VisVector_cl(4096, 4096, 100));
    ASSERT_NE(grid, nullptr);
    cObjectGridCell* cell = grid->CellAt(10.0f, 10.0f);
    ASSERT_NE(cell, nullptr);
    // Growth works on a copy of the untouched cell's bounds. Had they started at zero, the low x
    // would stay 0 instead of becoming 10.
    cAlignedBBox box{cell->mBoxMin, cell->mBoxMax};
    for (const VisVector_cl& point : {VisVector_cl(10, 20, 5), VisVector_cl(30, 5, -2), VisVector_cl(12, 12, 40)})
        AlignedBBoxExpand(box, cAlignedBBox{point, point});
    ExpectBox(box, Box(10, 5, -2, 30, 20, 40), "three points into an empty cell");
}

TEST(PerformanceClock, ServesOneFixedRateAndCountsForward)
{
    const int64_t frequency = GetPerformanceFrequency();
    EXPECT_GT(frequency, 0);
    EXPECT_EQ(GetPerformanceFrequency(), frequency) << "asked once, then served";
    const int64_t first = GetPerformanceCounter();
    const int64_t second = GetPerformanceCounter();
    // Equality is allowed, since two reads in a row can fall within the same tick.
    EXPECT_GE(second, first);
}

namespace
{
// The floats are exactly representable, so the tests can compare with EXPECT_EQ. The middle word
// carries the flags, and its bit 0 says that the facing travels.
cRoutePoint Point(uint16_t a, uint16_t flags, uint16_t c)
{
    cRoutePoint point;
    point.mPosition = VisVector_cl(1.5f, -2.0f, 300.25f, 1.0f);
    point.mFacing = VisVector_cl(0.0f, 1.0f, 0.0f, 0.5f);
    point.mFlags[0] = a;
    point.mFlags[1] = flags;
    point.mFlags[2] = c;
    return point;
}
}

TEST(RoutePointWire, NineteenOrThirtyFiveBytesWithOnlyTheLowByteOfEachWord)
{
    struct Case
    {
        const char* label;
        cRoutePoint point;
        uint32_t bytes;
        uint16_t words[3];   // as read back
        bool facingTravels;
    };
    // Four position floats and three low bytes make 16 + 3 = 19 bytes; a facing adds four floats,
    // giving 35. 258 is 0x0102, so its low byte reads back as 2, and 0x0100 loses its only set bit
    // and sends no facing.
    const Case cases[] = {
        {"plain point", Point(3, 0, 7), 19, {3, 0, 7}, false},
        {"facing in use", Point(3, 1, 7), 35, {3, 1, 7}, true},
        {"258 comes back as 2", Point(0, 0, 258), 19, {0, 0, 2}, false},
        {"0x0101 flags: low byte keeps bit 0", Point(0x1FF, 0x0101, 0xFFFF), 35, {0xFF, 1, 0xFF}, true},
        {"bit 0 only in the high byte: no facing", Point(0, 0x0100, 0), 19, {0, 0, 0}, false},
    };
    for (const Case& c : cases)
    {
        cMsgStream stream(64);
        ASSERT_TRUE(c.point.Write(stream)) << c.label;
        EXPECT_EQ(stream.GetWritePos(), c.bytes) << c.label;

        cRoutePoint read;
        // Nines stand in the facing beforehand, so a facing that was not sent can be told from one
        // that was read as zeros.
        read.mFacing = VisVector_cl(9.0f, 9.0f, 9.0f, 9.0f);
        ASSERT_TRUE(read.Read(stream)) << c.label;
        EXPECT_EQ(stream.GetRemaining(), 0u) << c.label;
        EXPECT_EQ(read.mPosition.z, 300.25f) << c.label;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(read.mFlags[i], c.words[i]) << c.label << " word " << i;
        EXPECT_EQ(read.mFacing.x, c.facingTravels ? 0.0f : 9.0f) << c.label << ": a facing not sent is kept";
        EXPECT_EQ(read.mFacing.w, c.facingTravels ? 0.5f : 9.0f) << c.label;
    }
}

TEST(RoutePointWire, APointCutShortFailsAndLeavesThePointAsItWas)
{
    cMsgStream full(64);
    ASSERT_TRUE(Point(4, 1, 5).Write(full));
    // Nineteen bytes would complete a plain point, but this one has bit 0 set and needs 35, so
    // that cut must fail too, as must 34, one byte short.
    for (uint32_t cut : {0u, 10u, 16u, 18u, 19u, 34u})
    {
        cMsgStream stream(full.GetData(), cut);
        // The target starts with a position and flags unlike those in the stream, so a read that
        // stored its values before finding the end would show.
        cRoutePoint read = Point(0, 0, 0);
        read.mPosition = VisVector_cl(-1.0f, -1.0f, -1.0f, 1.0f);
        EXPECT_FALSE(read.Read(stream)) << cut << " bytes";
        EXPECT_EQ(read.mPosition.x, -1.0f) << cut << " bytes";
        EXPECT_EQ(read.mFlags[1], 0u) << cut << " bytes";
    }
}

TEST(RoutePointWire, TheDriverPathMessageCarriesItsPointsInTheSameForm)
{
    cMsgRoutePoint point;
    point.mPosition = VisVector_cl(10.0f, 20.0f, 30.0f, 1.0f);
    point.mFacing = VisVector_cl(1.0f, 0.0f, 0.0f, 1.0f);
    point.mFirstWord = 258;
    point.mFlags = cMsgRoutePoint::HAS_FACING;
    point.mThirdWord = 2;

    cMsgStream stream(64);
    ASSERT_TRUE(point.Write(stream));
    EXPECT_EQ(stream.GetWritePos(), 35u);
    cRoutePoint asRoute;
    ASSERT_TRUE(asRoute.Read(stream));
    EXPECT_EQ(asRoute.mFlags[0], 2u);
    EXPECT_EQ(asRoute.mFacing.x, 1.0f);

    // The way back starts from the cRoutePoint, so each class reads what the other wrote.
    cMsgStream back(64);
    ASSERT_TRUE(asRoute.Write(back));
    cMsgRoutePoint again;
    ASSERT_TRUE(again.Read(back));
    EXPECT_EQ(again.mPosition.y, 20.0f);
    EXPECT_EQ(again.mFlags, cMsgRoutePoint::HAS_FACING);
    EXPECT_EQ(again.mThirdWord, 2u);

    // Twenty bytes hold the 19 of a plain point and a single byte of the 16 that the facing needs.
    cMsgStream shortStream(back.GetData(), 20);
    cMsgRoutePoint cut;
    EXPECT_FALSE(cut.Read(shortStream));
    EXPECT_TRUE(shortStream.HasReadError() || shortStream.GetRemaining() < 16u);
}

// A record store of no capacity (what a refused allocation leaves) is empty, never null: it
// takes nothing and stays usable through a reset.
TEST(ComponentRecordStore, AStoreOfNoCapacityTakesNothingAndAFullOneStartsEmpty)
{
    tComponentManager2<cAiUnitTargetSelectComponent> none("record store test", 0);
    EXPECT_EQ(none.GetCapacity(), 0u);
    EXPECT_EQ(none.GetCount(), 0u);
    EXPECT_EQ(none.Add(nullptr), nullptr);
    // Add is tried before and after this call, as allocating again must not make room in a store
    // of capacity 0.
    none.AllocateStorage();
    EXPECT_EQ(none.Add(nullptr), nullptr);
    EXPECT_EQ(none.GetCount(), 0u);

    tComponentManager2<cAiUnitTargetSelectComponent> store("record store test 256", 256);
    EXPECT_EQ(store.GetCapacity(), 256u);
    EXPECT_EQ(store.GetCount(), 0u);
}
