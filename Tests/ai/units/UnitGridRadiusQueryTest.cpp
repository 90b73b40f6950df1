// Radius searches of a unit grid: one ring walk of at most 256 cells, nearest ring first,
// appending to a caller's list of 64 and dropping only what the same search appended.
#include "entities/cRefTargetEntity.h"
#include "entities/cSpatialGrid.h"

#include "Vision/VisVector_cl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Equals the cell size the grid is created with below; the ring counts and cell positions in these
// tests hold only while the two agree.
constexpr float CELL = 256.0f;

struct cMember
{
    cRefTargetEntity entity;
    // The grid's indices start at 0, so -1/-1 marks a member that is in no cell yet. UpdateCell is
    // handed this pair along with the position.
    int32_t cell[2] = {-1, -1};
};

// A 32 x 32 grid of 256-unit cells over (0, 0) - (8192, 8192).
class UnitGridRadiusQuery : public testing::Test
{
protected:
    // 8192 / 256 gives 32 cells a side, with indices 0 to 31.
    UnitGridRadiusQuery() : mGrid(cSpatialGrid::Create(VisVector_cl(0, 0, 0), VisVector_cl(8192, 8192, 0), 256)) {}

    // Each member has its own allocation, so the reference returned stays valid when later calls
    // make the vector grow.
    cMember& Place(float x, float y, float z = 0.0f)
    {
        mMembers.push_back(std::make_unique<cMember>());
        cMember& member = *mMembers.back();
        member.entity.SetPosition(VisVector_cl(x, y, z));
        mGrid->UpdateCell(&member.entity, member.entity.GetPosition(), member.cell);
        return member;
    }

    // Looks only at the first mCount slots; a handle left in a later slot does not count as found.
    static bool Holds(const cSpatialGrid::cUnitQueryResult& result, const cMember& member)
    {
        return std::find(result.mHandles, result.mHandles + result.mCount, member.entity.GetHandle()) !=
               result.mHandles + result.mCount;
    }

    // Declared before the members, so it is destroyed after them.
    std::unique_ptr<cSpatialGrid> mGrid;
    std::vector<std::unique_ptr<cMember>> mMembers;
};

TEST_F(UnitGridRadiusQuery, RadiusZeroSearchesTheCentreCellForUnitsExactlyAtThePoint)
{
    const cMember& exact = Place(4100, 4100);
    const cMember& above = Place(4100, 4100, 500.0f);   // height does not count
    const cMember& beside = Place(4101, 4100);          // same cell, one unit away
    cSpatialGrid::cUnitQueryResult result;
    EXPECT_EQ(mGrid->QueryCircle(VisVector_cl(4100, 4100, 0), 0.0f, result, 64), 2);
    // The count belongs to the last query made on any grid, so it has to be read before the next
    // search.
    EXPECT_EQ(cSpatialGrid::GetLastQueryCellCount(), 1);
    EXPECT_EQ(result.mCount, 2);
    EXPECT_TRUE(Holds(result, exact));
    EXPECT_TRUE(Holds(result, above));
    EXPECT_FALSE(Holds(result, beside));
}

TEST_F(UnitGridRadiusQuery, RingsListNearestFirstAndStopAtTheCellLimit)
{
    struct cCase
    {
        const char* name;
        VisVector_cl point;
        float radius;
        int cells;
    };
    // With r rings the walk covers (2r + 1) squared cells, r being the radius over 256 rounded up:
    // 1000 gives 4 rings and 81 cells. Eight rings would be 17 x 17 = 289, cut to 256. From the
    // corner cell (0, 0) four rings keep 5 x 5 cells. The point at x = -300 lies in column -2, so
    // its rings reach columns 0 to 2 over 9 rows, 27 cells; x = -3000 is column -12, whose rings
    // end at -8.
    const cCase cases[] = {
        {"one ring", VisVector_cl(4100, 4100, 0), CELL, 9},
        {"a radius just past a ring takes the next", VisVector_cl(4100, 4100, 0), CELL + 1.0f, 25},
        {"seven rings", VisVector_cl(4100, 4100, 0), 7 * CELL, 225},
        {"the eighth ring is cut short", VisVector_cl(4100, 4100, 0), 8 * CELL, 256},
        {"four rings of a 1000 reach", VisVector_cl(4100, 4100, 0), 1000.0f, 81},
        {"a corner keeps the cells inside", VisVector_cl(10, 10, 0), 1000.0f, 25},
        {"a point outside lists the rings reaching in", VisVector_cl(-300, 4100, 0), 1000.0f, 27},
        {"a point too far outside lists nothing", VisVector_cl(-3000, 4100, 0), 1000.0f, 0},
    };
    for (const cCase& c : cases)
    {
        cSpatialGrid::cUnitQueryResult result;
        (void)mGrid->QueryCircle(c.point, c.radius, result, 64);
        EXPECT_EQ(cSpatialGrid::GetLastQueryCellCount(), c.cells) << c.name;
    }
}

TEST_F(UnitGridRadiusQuery, CellsPastTheLimitAreNotSearched)
{
    // Centre cell (16, 16). Ring 8 starts with its top row (y = 8), then its right column
    // (x = 24): the 31 cells left after 225 hold the top row and most of that column.
    const cMember& topRow = Place(16 * CELL + 10, 8 * CELL + 10);
    // Exactly as far from the centre as topRow, 2048 units, so the distance cannot be what leaves
    // it out.
    const cMember& bottomRow = Place(16 * CELL + 10, 24 * CELL + 10);
    // Cell (16, 23) is in ring 7, within the first 225 cells, and so it is reached although it
    // lies on the same side as bottomRow.
    const cMember& seventh = Place(16 * CELL + 10, 23 * CELL + 10);
    cSpatialGrid::cUnitQueryResult result;
    (void)mGrid->QuerySquare(VisVector_cl(16 * CELL + 10, 16 * CELL + 10, 0), 8 * CELL, result, 64);
    EXPECT_TRUE(Holds(result, topRow));
    EXPECT_TRUE(Holds(result, seventh));
    EXPECT_FALSE(Holds(result, bottomRow)) << "its cell comes after the 256th";
}

TEST_F(UnitGridRadiusQuery, TheCircleDropsSquareCornersAndKeepsEarlierResults)
{
    // 90 units from the point and in the same cell as the corner unit, so the distance test alone
    // tells the two apart.
    const cMember& inside = Place(4190, 4100);
    const cMember& corner = Place(4190, 4190);   // in the square, 127 from the point
    cSpatialGrid::cUnitQueryResult square;
    EXPECT_EQ(mGrid->QuerySquare(VisVector_cl(4100, 4100, 0), 100.0f, square, 64), 2);
    EXPECT_TRUE(Holds(square, corner));

    // An earlier search's entries stay, even where the new circle does not reach them.
    const cMember& far = Place(100, 100);
    cSpatialGrid::cUnitQueryResult result;
    result.mHandles[result.mCount++] = far.entity.GetHandle();
    // The corner unit is put in by hand and is met again by the search below; only the entry the
    // search itself adds may be dropped.
    result.mHandles[result.mCount++] = corner.entity.GetHandle();
    // The return value counts what this call added, while mCount covers the whole list.
    EXPECT_EQ(mGrid->QueryCircle(VisVector_cl(4100, 4100, 0), 100.0f, result, 64), 1);
    ASSERT_EQ(result.mCount, 3) << "two kept from before, one found";
    EXPECT_EQ(result.mHandles[0], far.entity.GetHandle());
    EXPECT_EQ(result.mHandles[1], corner.entity.GetHandle());
    EXPECT_EQ(result.mHandles[2], inside.entity.GetHandle());
    EXPECT_TRUE(result.mHandles[3].IsEmpty()) << "the dropped corner's slot refers to nothing";
}

TEST_F(UnitGridRadiusQuery, SearchesStopAtTheMaximumOrAFullList)
{
    // Ten columns by eight rows, one unit apart. The farthest is about 7 units from (4005, 4005),
    // so all 80 are inside the radius of 50 and only the limits can stop a search.
    for (int i = 0; i < 80; ++i)
        Place(4000.0f + float(i % 10), 4000.0f + float(i / 10));
    cSpatialGrid::cUnitQueryResult result;
    // The maximum bounds what one call adds, not the length of the list. The second call may add
    // 1000 but finds 64 - 10 = 54 slots free.
    EXPECT_EQ(mGrid->QueryCircle(VisVector_cl(4005, 4005, 0), 50.0f, result, 10), 10);
    EXPECT_EQ(mGrid->QueryCircle(VisVector_cl(4005, 4005, 0), 50.0f, result, 1000), 54);
    EXPECT_EQ(result.mCount, cSpatialGrid::cUnitQueryResult::CAPACITY);
    EXPECT_EQ(mGrid->QueryCircle(VisVector_cl(4005, 4005, 0), 50.0f, result, 1000), 0) << "a full list takes none";
}
}
