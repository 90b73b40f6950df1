// Area searches of a spatial grid: nearest rings first, by horizontal position only, bounded
// by the caller's maximum and the result's capacity.
#include "entities/cRefTargetEntity.h"
#include "entities/cSpatialGrid.h"

#include "Vision/VisVector_cl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// An entity together with the cell record the grid keeps for it. Both are passed to the grid by
// address, so a member must not be moved once it is placed.
struct cMember
{
    cRefTargetEntity entity;
    // -1, -1 means not yet in a cell. UpdateCell is given this record on every placement, so it
    // must stay with the same entity.
    int32_t cell[2] = {-1, -1};

    void Place(cSpatialGrid& grid, float x, float y, float z = 0.0f)
    {
        entity.SetPosition(VisVector_cl(x, y, z));
        grid.UpdateCell(&entity, entity.GetPosition(), cell);
    }
};

class GridQueryFixture : public testing::Test
{
protected:
    // 4096 / 256 gives 16 cells along each axis, numbered 0 to 15; the expected cell counts below
    // follow from this.
    GridQueryFixture()
        : mGrid(cSpatialGrid::Create(VisVector_cl(0, 0, 0), VisVector_cl(4096, 4096, 0), 256))
    {
    }
    // Looks only at the first mCount handles; the rest of the array holds no results.
    bool Found(const cSpatialGrid::cQueryResult& result, const cMember& member) const
    {
        return std::find(result.mHandles, result.mHandles + result.mCount, member.entity.GetHandle()) !=
               result.mHandles + result.mCount;
    }

    std::unique_ptr<cSpatialGrid> mGrid;
};

TEST_F(GridQueryFixture, ABoxFindsByHorizontalPositionOnly)
{
    cMember near, high, outside, edge;
    near.Place(*mGrid, 1010, 1000);
    high.Place(*mGrid, 1000, 990, 1000.0f);   // far above, 10 units away on the ground
    edge.Place(*mGrid, 1100, 900);            // on the box's corner
    outside.Place(*mGrid, 1101, 1000);
    cSpatialGrid::cQueryResult result;
    // The second argument is half the side, so the box runs from 900 to 1100 on both axes with its
    // border included: the corner point counts, and x = 1101 misses by one unit.
    EXPECT_EQ(mGrid->QueryBox(VisVector_cl(1000, 1000, 0), 100.0f, result, 128), 3);
    EXPECT_TRUE(Found(result, near));
    EXPECT_TRUE(Found(result, high));
    EXPECT_TRUE(Found(result, edge));
    EXPECT_FALSE(Found(result, outside));
}

TEST_F(GridQueryFixture, RingsAreWalkedNearestFirstUpToTheirCount)
{
    cSpatialGrid::cQueryResult result;
    // Cell 256, half size 1000: four rings around the centre, 1 + 8 + 16 + 24 + 32 cells.
    (void)mGrid->QueryBox(VisVector_cl(2048, 2048, 0), 1000.0f, result, 128);
    // The centre is in cell 8, and four rings reach cells 4 to 12, all inside the grid: 9 * 9 =
    // 81.
    EXPECT_EQ(cSpatialGrid::GetLastQueryCellCount(), 81);
    // In a corner only the cells inside the grid are listed.
    (void)mGrid->QueryBox(VisVector_cl(10, 10, 0), 1000.0f, result, 128);
    // From cell 0 the four rings reach cells 0 to 4 on the inner side only: 5 * 5 = 25.
    EXPECT_EQ(cSpatialGrid::GetLastQueryCellCount(), 25);
    // A huge reach is bounded by the cell list, not walked ring after empty ring.
    (void)mGrid->QueryBox(VisVector_cl(2048, 2048, 0), 1.0e8f, result, 128);
    EXPECT_EQ(cSpatialGrid::GetLastQueryCellCount(), cSpatialGrid::MAX_QUERY_CELLS);
    (void)mGrid->QueryBox(VisVector_cl(-1.0e8f, 0, 0), 3.0e8f, result, 128);
    // Here the centre is about 390,000 cells outside the grid, so the nearest rings hold no grid
    // cells at all; the search must still get to those that do and fill its list.
    EXPECT_EQ(cSpatialGrid::GetLastQueryCellCount(), cSpatialGrid::MAX_QUERY_CELLS);
}

TEST_F(GridQueryFixture, APointOutsideStillFindsWhatItsRingsReach)
{
    cMember inside;
    inside.Place(*mGrid, 50, 50);
    cSpatialGrid::cQueryResult result;
    // The box reaches from x = -500 to 100, so it covers the member at 50 although its centre lies
    // left of the first column.
    EXPECT_EQ(mGrid->QueryBox(VisVector_cl(-200, 50, 0), 300.0f, result, 128), 1);
    EXPECT_TRUE(Found(result, inside));
}

TEST_F(GridQueryFixture, NonFinitePointsAndSizesFindNothing)
{
    cMember member;
    member.Place(*mGrid, 1000, 1000);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    cSpatialGrid::cQueryResult result;
    // Such values have to be turned away before they become cell numbers, because converting NaN
    // or infinity to an integer is undefined in C++. The one result is shared by the four calls,
    // so the last check covers them together.
    EXPECT_EQ(mGrid->QueryBox(VisVector_cl(nan, 1000, 0), 100.0f, result, 128), 0);
    EXPECT_EQ(mGrid->QueryBox(VisVector_cl(1000, inf, 0), 100.0f, result, 128), 0);
    EXPECT_EQ(mGrid->QueryBox(VisVector_cl(1000, 1000, 0), nan, result, 128), 0);
    EXPECT_EQ(mGrid->QueryCircle(VisVector_cl(1000, 1000, 0), inf, 0.0f, result, 128), 0);
    EXPECT_EQ(result.mCount, 0);
}

TEST_F(GridQueryFixture, ResultsAppendAndStopAtTheMaximumOrAFullSet)
{
    std::vector<std::unique_ptr<cMember>> members;
    for (int i = 0; i < 200; ++i)
    {
        members.push_back(std::make_unique<cMember>());
        // Twenty columns by ten rows, one unit apart: x runs from 1000 to 1019 and y from 1000 to
        // 1009, so all 200 lie within the 50 units searched.
        members.back()->Place(*mGrid, 1000.0f + float(i % 20), 1000.0f + float(i / 20));
    }
    cSpatialGrid::cQueryResult result;
    EXPECT_EQ(mGrid->QueryBox(VisVector_cl(1000, 1000, 0), 50.0f, result, 30), 30);
    // The return value counts what this call added, not the total: 30 handles are already held and
    // the set takes 128, so 98 fit even though 500 were allowed. Handles from the first call are
    // not filtered out.
    EXPECT_EQ(mGrid->QueryBox(VisVector_cl(1000, 1000, 0), 50.0f, result, 500), 98);
    EXPECT_EQ(result.mCount, cSpatialGrid::cQueryResult::CAPACITY);
    EXPECT_EQ(mGrid->QueryBox(VisVector_cl(1000, 1000, 0), 50.0f, result, 500), 0);
}

TEST_F(GridQueryFixture, ACircleKeepsWhatItsRadiusReachesAndCompactsTheRest)
{
    cMember inRange, corner, beyond;
    // Distances from the centre are 90 for this one, about 127 for the corner and 101 for the
    // last, so only the first is within the radius of 100.
    inRange.Place(*mGrid, 1090, 1000);
    corner.Place(*mGrid, 1090, 1090);   // inside the search box, outside the circle
    beyond.Place(*mGrid, 1000, 1101);
    cSpatialGrid::cQueryResult result;
    cMember earlier;
    earlier.Place(*mGrid, 3000, 3000);
    // Stands for the result of an earlier search, far outside this circle. The distance filter may
    // only touch handles added by its own call; run over the whole set, it would drop this one.
    result.mHandles[result.mCount++] = earlier.entity.GetHandle();
    EXPECT_EQ(mGrid->QueryCircle(VisVector_cl(1000, 1000, 0), 100.0f, 150.0f, result, 128), 1);
    // One handle held before plus one kept: the rejected ones are closed up, leaving no gaps
    // within mCount.
    EXPECT_EQ(result.mCount, 2);
    EXPECT_EQ(result.mHandles[0], earlier.entity.GetHandle()) << "what the set held stays";
    EXPECT_TRUE(Found(result, inRange));
}
}
