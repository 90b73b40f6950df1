#include "entities/cSpatialGrid.h"

#include "entities/cRefTargetEntity.h"

#include "Vision/VisVector_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
std::unique_ptr<cSpatialGrid> MakeGrid(float minX, float minY, float maxX, float maxY, int32_t cellSize = 1024)
{
    return cSpatialGrid::Create(VisVector_cl(minX, minY, 0.0f), VisVector_cl(maxX, maxY, 0.0f), cellSize);
}

std::vector<cEntityHandle> CellAt(const cSpatialGrid& grid, int32_t cx, int32_t cy)
{
    const cSpatialGrid::cCellList* cell = grid.GetCell(cx, cy);
    return cell ? *cell : std::vector<cEntityHandle>();
}

// A member of a grid: an entity with a handle and the cell pair it keeps.
struct cMember
{
    cRefTargetEntity entity;
    int32_t cell[2] = {-1, -1};

    void MoveTo(cSpatialGrid& grid, float x, float y) { grid.UpdateCell(&entity, VisVector_cl(x, y, 0.0f), cell); }
    cEntityHandle Handle() const { return entity.GetHandle(); }
};
}  // namespace

TEST(cSpatialGrid, CellSizeIsThePowerOfTwoAtOrAboveTheRequestAndCountsCoverTheMaximumCorner)
{
    struct Case
    {
        float minX, minY, maxX, maxY;
        int32_t request;
        int32_t originX, originY, cellSize, shift;
        uint32_t width, height;
    };
    const Case cases[] = {
        // A level of 3000 units needs three cells of 1024: the last one is partly outside.
        {0, 0, 3000, 3000, 1024, 0, 0, 1024, 10, 3, 3},
        // A maximum corner on a cell border still gets the cell it starts.
        {0, 0, 2048, 1024, 1024, 0, 0, 1024, 10, 3, 2},
        {0, 0, 2047.9f, 1023, 1024, 0, 0, 1024, 10, 2, 1},
        // Corners are cut toward zero.
        {-500.7f, 100.2f, 1500.9f, 100.2f, 1000, -500, 100, 1024, 10, 2, 1},
        {0, 0, 5000, 100, 2048, 0, 0, 2048, 11, 3, 1},
        {0, 0, 10, 10, 1, 0, 0, 1, 0, 11, 11},
        {0, 0, 10, 10, 0, 0, 0, 1, 0, 11, 11},
        {0, 0, 10, 10, 3, 0, 0, 4, 2, 3, 3},
        // An upside-down box covers nothing.
        {100, 100, 0, 0, 1024, 100, 100, 1024, 10, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.minX << "," << c.minY << " - " << c.maxX << "," << c.maxY << " / "
                                        << c.request);
        const auto grid = MakeGrid(c.minX, c.minY, c.maxX, c.maxY, c.request);
        ASSERT_NE(grid, nullptr);
        const cGridLayout& layout = grid->GetLayout();
        EXPECT_EQ(layout.GetOriginX(), c.originX);
        EXPECT_EQ(layout.GetOriginY(), c.originY);
        EXPECT_EQ(layout.GetCellSize(), c.cellSize);
        EXPECT_EQ(layout.GetShift(), c.shift);
        EXPECT_EQ(layout.GetWidth(), c.width);
        EXPECT_EQ(layout.GetHeight(), c.height);
        // Every position inside the box, the maximum corner included, has a cell.
        if (c.width > 0)
        {
            int32_t cx = -1, cy = -1;
            EXPECT_TRUE(layout.CellOf(c.maxX, c.maxY, cx, cy));
            EXPECT_TRUE(layout.CellOf(c.minX, c.minY, cx, cy));
        }
    }
}

TEST(cSpatialGrid, UnusableCornersGiveNoGrid)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(MakeGrid(nan, 0, 100, 100), nullptr);
    EXPECT_EQ(MakeGrid(0, 0, inf, 100), nullptr);
    EXPECT_EQ(MakeGrid(-1.0e12f, 0, 100, 100), nullptr);
    // Four billion cells of one unit are refused rather than allocated.
    EXPECT_EQ(MakeGrid(0, 0, 65535, 65535, 1), nullptr);
    EXPECT_NE(MakeGrid(0, 0, 65535, 65535, 1024), nullptr);
}

TEST(cSpatialGrid, MemberChangesCellOnlyWhenItCrossesABorder)
{
    const auto grid = MakeGrid(0, 0, 4000, 1000);   // origin (0, 0), shift 10, 4 x 1 cells
    ASSERT_NE(grid, nullptr);
    cMember member;
    cMember neighbour;
    neighbour.MoveTo(*grid, 1500.0f, 10.0f);

    member.MoveTo(*grid, 2047.9f, 0.0f);
    EXPECT_EQ(member.cell[0], 1);
    EXPECT_EQ(member.cell[1], 0);
    EXPECT_EQ(CellAt(*grid, 1, 0), (std::vector<cEntityHandle>{neighbour.Handle(), member.Handle()}));

    member.MoveTo(*grid, 1100.0f, 900.0f);   // same cell: the list keeps its order
    EXPECT_EQ(CellAt(*grid, 1, 0), (std::vector<cEntityHandle>{neighbour.Handle(), member.Handle()}));

    member.MoveTo(*grid, 2048.0f, 0.0f);
    EXPECT_EQ(member.cell[0], 2);
    EXPECT_EQ(CellAt(*grid, 1, 0), std::vector<cEntityHandle>{neighbour.Handle()});
    EXPECT_EQ(CellAt(*grid, 2, 0), std::vector<cEntityHandle>{member.Handle()});

    // -0.5 is cut to 0 and lies in the first cell; -1 lies left of the grid.
    member.MoveTo(*grid, -0.5f, 0.0f);
    EXPECT_EQ(member.cell[0], 0);
    EXPECT_EQ(CellAt(*grid, 0, 0), std::vector<cEntityHandle>{member.Handle()});
    EXPECT_TRUE(CellAt(*grid, 2, 0).empty());
    member.MoveTo(*grid, -1.0f, 0.0f);
    EXPECT_EQ(member.cell[0], -1);
    EXPECT_EQ(member.cell[1], -1);
    EXPECT_TRUE(CellAt(*grid, 0, 0).empty());

    // Back in, then past origin + width x cell size.
    member.MoveTo(*grid, 10.0f, 10.0f);
    EXPECT_EQ(member.cell[0], 0);
    member.MoveTo(*grid, 4096.0f, 10.0f);
    EXPECT_EQ(member.cell[0], -1);
    EXPECT_TRUE(CellAt(*grid, 0, 0).empty());
    member.MoveTo(*grid, std::numeric_limits<float>::quiet_NaN(), 10.0f);
    EXPECT_EQ(member.cell[0], -1);
}

TEST(cSpatialGrid, MembersAtTheLevelsUpperEdgesAreFiledAndFound)
{
    // 3000 x 2500: the last column and row are partial strips.
    const auto grid = MakeGrid(0, 0, 3000, 2500);
    ASSERT_NE(grid, nullptr);
    struct Case
    {
        float x, y;
        int32_t cx, cy;
    };
    const Case cases[] = {{3000.0f, 2500.0f, 2, 2}, {2999.5f, 10.0f, 2, 0}, {10.0f, 2500.0f, 0, 2},
                          {2100.0f, 2100.0f, 2, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        cMember member;
        member.MoveTo(*grid, c.x, c.y);
        EXPECT_EQ(member.cell[0], c.cx);
        EXPECT_EQ(member.cell[1], c.cy);
        const cSpatialGrid::cCellList* found = grid->GetCellAt(c.x, c.y);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->back(), member.Handle());
        member.MoveTo(*grid, -5.0f, -5.0f);
    }
}

TEST(cSpatialGrid, LeavingTakesOnlyTheMembersOwnEntryAndAMemberNotListedChangesNothing)
{
    const auto grid = MakeGrid(0, 0, 2000, 2000);
    ASSERT_NE(grid, nullptr);
    cMember first, second, third;
    for (cMember* member : {&first, &second, &third})
        member->MoveTo(*grid, 5.0f, 5.0f);

    // A stored cell that does not list the member: its list stays as it is.
    cMember stranger;
    stranger.cell[0] = 0;
    stranger.cell[1] = 0;
    grid->LeaveCell(&stranger.entity, stranger.cell);
    EXPECT_EQ(stranger.cell[0], -1);
    EXPECT_EQ(CellAt(*grid, 0, 0),
              (std::vector<cEntityHandle>{first.Handle(), second.Handle(), third.Handle()}));

    grid->LeaveCell(&second.entity, second.cell);
    EXPECT_EQ(CellAt(*grid, 0, 0), (std::vector<cEntityHandle>{first.Handle(), third.Handle()}));
    EXPECT_EQ(second.cell[0], -1);

    // A stored cell outside the grid is left alone.
    int32_t outside[2] = {7, 0};
    grid->LeaveCell(&first.entity, outside);
    EXPECT_EQ(outside[0], 7);
    EXPECT_EQ(CellAt(*grid, 0, 0), (std::vector<cEntityHandle>{first.Handle(), third.Handle()}));
}

TEST(cSpatialGrid, CellsAreMadeOnFirstUseAndANullMemberIsFiledAsTheEmptyHandle)
{
    const auto grid = MakeGrid(0, 0, 2000, 2000);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCell(1, 1), nullptr);
    EXPECT_EQ(grid->GetOrCreateCell(2, 0), nullptr);
    EXPECT_EQ(grid->GetOrCreateCell(-1, 0), nullptr);
    ASSERT_NE(grid->GetOrCreateCell(1, 1), nullptr);
    EXPECT_TRUE(grid->GetCell(1, 1)->empty());

    int32_t cell[2] = {-1, -1};
    grid->UpdateCell(nullptr, VisVector_cl(1500.0f, 1500.0f, 0.0f), cell);
    EXPECT_EQ(CellAt(*grid, 1, 1), std::vector<cEntityHandle>{cEntityHandle(-1, -1)});
}
