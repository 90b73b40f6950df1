/*
 * Checks the shared table of cover rows and the fixed-size record that each row is. The fixture
 * fills the table before each of its tests and empties it afterwards, and a row number in a test
 * is simply a position in the filled table. Two tests read those rows, by position and by text
 * key, and compare sizes, nodes and edges with written-out values. The last test runs without the
 * fixture: it builds records by hand to find their limits, then fills and clears the same table
 * itself.
 */
#include "ai/nav/cCoverData.h"
#include "ai/nav/cCoverDataTable.h"
#include "core/cStringKey64.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class CoverTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both fillers have to run: the 165 rows the tests count on are there after the two calls
        // together.
        InitCoverData();
        InitCoverDataUnits();
    }
    // The table outlives the fixture, so its rows are removed here and the next test starts from
    // an empty one.
    void TearDown() override { CoverData_GetTable().Clear(); }

    static const cCoverData& Row(int index) { return CoverData_GetTable().GetRow(index); }
};

// One expected node in its stored form. The coordinates are tenths of the unit AddNode takes, so
// an x of 78 stands for 7.8.
struct cNodeCase
{
    int32_t flags;
    int16_t x, y, z;
    bool facing;
};
// One expected edge. The two ends are zero-based node indexes within the same row.
struct cEdgeCase
{
    int32_t kind, from, to;
};
}

TEST_F(CoverTable, HoldsEveryRowKeyedByItsTextAndTheFirstMatchWins)
{
    const cCoverDataTable& table = CoverData_GetTable();
    // Fatal on purpose, since the checks below index rows as high as 164.
    ASSERT_EQ(table.GetCount(), 165);
    EXPECT_EQ(Row(0).GetCustomTypeKey(), cStringKey64("Soldier Static Cover"));
    EXPECT_EQ(Row(0).GetFileNameKey(), cStringKey64(""));
    EXPECT_EQ(Row(1).GetCustomTypeKey(), cStringKey64("Civil+Soldier Static Cover"));
    EXPECT_STREQ(Row(1).GetHelperModel(), "data\\helper\\cover_arrow.Model");
    EXPECT_EQ(Row(6).GetFileNameKey(), cStringKey64("data\\level\\asset\\buildings\\base_warehouse.Model"));
    EXPECT_EQ(Row(35).GetFileNameKey(), cStringKey64("data\\level\\asset\\objects\\sandbag.Model"));

    struct cLookup
    {
        const char* path;
        // The whole text has to match, case and separators included: stadium_locker is found with
        // the ending .model and not with .Model, and forward slashes or a leading backslash find
        // nothing.
        int row;   // -1: none
    } lookups[] = {
        {"data\\level\\asset\\buildings\\base_warehouse.Model", 6},
        {"data\\level\\asset\\objects\\sandbag.Model", 35},
        {"data\\level\\asset\\buildings\\stadium_locker.model", 61},
        {"data\\level\\asset\\buildings\\stone_wall2.Model", 164},
        {"data/level/asset/objects/sandbag.Model", -1},
        {"data\\level\\asset\\objects\\Sandbag.model", -1},
        {"\\data\\level\\asset\\objects\\sandbag.Model", -1},
        {"data\\level\\asset\\buildings\\stadium_locker.Model", -1},
    };
    for (const cLookup& l : lookups)
    {
        const cCoverData* found = table.FindByFileName(l.path);
        // Compares addresses, so a copy, or a later row with the same path, fails even when its
        // contents are equal.
        EXPECT_EQ(found, l.row < 0 ? nullptr : &Row(l.row)) << l.path;
    }
    EXPECT_EQ(table.FindByCustomType("Civil+Soldier Static Cover"), &Row(1));
    EXPECT_EQ(table.FindByCustomType("soldier static cover"), nullptr);

    // Row sizes, and the rows closed to civilians.
    const int sizes[][3] = {{3, 2, 1}, {8, 5, 4}, {59, 12, 18}, {75, 14, 19}, {88, 4, 4}, {161, 4, 6}, {164, 6, 6}};
    // An entry is row, node count, edge count: {59, 12, 18} wants 12 nodes and 18 edges in row 59.
    // Row 75, with 14 and 19, fills its record to the limits checked in the last test.
    for (const auto& s : sizes)
    {
        EXPECT_EQ(Row(s[0]).GetNodeCount(), s[1]) << s[0];
        EXPECT_EQ(Row(s[0]).GetEdgeCount(), s[2]) << s[0];
    }
    int closed = 0;
    // Starts at 2, so row 0, which is closed to civilians as well, is not part of the 10.
    for (int i = 2; i < 165; ++i)
        closed += Row(i).mAllowCivilians ? 0 : 1;
    EXPECT_EQ(closed, 10);
    // Every edge of every row joins two of its nodes.
    for (int i = 0; i < 165; ++i)
        for (int e = 0; e < Row(i).GetEdgeCount(); ++e)
        {
            EXPECT_LT(Row(i).GetEdge(e).mFrom, Row(i).GetNodeCount()) << i;
            EXPECT_LT(Row(i).GetEdge(e).mTo, Row(i).GetNodeCount()) << i;
        }
}

TEST_F(CoverTable, TheAuthoredRowsStandAsBuilt)
{
    struct cRowCase
    {
        int row;
        bool civilians, noPhysics, ignoreFacing, shootOver;
        std::vector<cNodeCase> nodes;
        std::vector<cEdgeCase> edges;
        // One value for the whole row: each of the three nodes of row 69 must carry 500.
        float armor;
    };
    // Edges are written as kind, from, to. In row 51, {3, 1, 2} is an edge of kind 3 from node 1
    // to node 2, which rises from z 0 to 1717, that is by 171.7 before encoding.
    const cRowCase rows[] = {
        {0, false, true, true, false, {{5, 0, 0, 0, true}}, {}, 0.0f},
        {1, true, true, true, false, {{7, 0, 0, 0, true}}, {}, 0.0f},
        {2, true, false, false, false, {{4, -449, -780, 0, false}, {2, -449, -601, 0, false}, {2, -71, 87, 0, false}},
         {{0, 0, 1}, {0, 1, 2}}, 0.0f},
        {35, true, false, false, true,
         {{4, 78, 350, 0, false}, {3, 120, 151, 0, true}, {3, 120, -150, 0, true}, {4, 78, -349, 0, false},
          {4, -77, -349, 0, false}, {3, -119, -150, 0, true}, {3, -119, 151, 0, true}, {4, -77, 350, 0, false},
          {4, 320, 151, 0, false}, {4, 320, -150, 0, false}, {4, -319, 151, 0, false}, {4, -319, -150, 0, false}},
         {{0, 0, 1}, {0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 6}, {0, 6, 7}, {0, 7, 0}, {0, 8, 1}, {0, 9, 2},
          {0, 10, 6}, {0, 11, 5}, {0, 8, 0}, {0, 9, 3}, {0, 10, 7}, {0, 11, 4}},
         0.0f},
        {51, true, false, false, false,
         {{4, -338, -55, 0, true}, {0, -238, -55, 0, true}, {0, -164, -55, 1717, true}, {1, 0, 0, 1717, false}},
         {{0, 0, 1}, {3, 1, 2}, {2, 2, 3}}, 0.0f},
        {53, true, false, false, false,
         {{4, -338, -55, 0, false}, {0, -238, -55, 0, false}, {0, -164, -55, 1457, false},
          {0, -164, -55, 1717, false}, {1, 0, 0, 1717, false}},
         {{0, 0, 1}, {3, 1, 2}, {18, 2, 3}, {2, 3, 4}}, 0.0f},
        {69, false, false, false, false,
         {{7, -1063, -1011, 49, false}, {3, 1204, 994, 49, false}, {1, 1204, -1118, 49, false}},
         {{0, 0, 1}, {0, 0, 2}}, 500.0f},
        {88, true, false, false, false,
         {{4, -508, -68, 0, false}, {1, 163, 207, 0, false}, {1, -122, -205, 0, false}, {1, 1, 11, 0, false}},
         {{0, 0, 1}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}}, 0.0f},
    };
    for (const cRowCase& c : rows)
    {
        const cCoverData& row = Row(c.row);
        EXPECT_EQ(row.mAllowCivilians, c.civilians) << c.row;
        EXPECT_EQ(row.mNoPhysics, c.noPhysics) << c.row;
        EXPECT_EQ(row.mIgnoreFacing, c.ignoreFacing) << c.row;
        EXPECT_EQ(row.mShootOver, c.shootOver) << c.row;
        // The counts are asserted before the loop, which would otherwise ask the row for nodes it
        // does not hold.
        ASSERT_EQ(row.GetNodeCount(), static_cast<int32_t>(c.nodes.size())) << c.row;
        for (size_t i = 0; i < c.nodes.size(); ++i)
        {
            const cCoverNode& node = row.GetNode(static_cast<int32_t>(i));
            EXPECT_EQ(node.mFlags, c.nodes[i].flags) << c.row << " node " << i;
            EXPECT_EQ(node.mPos[0], c.nodes[i].x) << c.row << " node " << i;
            EXPECT_EQ(node.mPos[1], c.nodes[i].y) << c.row << " node " << i;
            EXPECT_EQ(node.mPos[2], c.nodes[i].z) << c.row << " node " << i;
            EXPECT_EQ(node.mHasFacing != 0, c.nodes[i].facing) << c.row << " node " << i;
            EXPECT_EQ(node.mArmor, c.armor) << c.row << " node " << i;
            // A newly built row must not hold a reservation on any node.
            EXPECT_TRUE(node.mReservedBy.IsEmpty());
        }
        ASSERT_EQ(row.GetEdgeCount(), static_cast<int32_t>(c.edges.size())) << c.row;
        for (size_t i = 0; i < c.edges.size(); ++i)
        {
            const cCoverEdge& edge = row.GetEdge(static_cast<int32_t>(i));
            EXPECT_EQ(edge.mKind, c.edges[i].kind) << c.row << " edge " << i;
            EXPECT_EQ(edge.mFrom, c.edges[i].from) << c.row << " edge " << i;
            EXPECT_EQ(edge.mTo, c.edges[i].to) << c.row << " edge " << i;
        }
    }
}

TEST(CoverRecord, EncodesTenthsTowardZeroAndRefusesWhatItCannotHold)
{
    // The stored values agree with value * 10 + 0.5 cut toward zero: 12.0 gives 120.5 and so 120,
    // -12.0 gives -119.5 and so -119, -45.049 gives -449.99 and so -449. Negative whole numbers
    // therefore end one tenth nearer to zero.
    const struct
    {
        float value;
        int16_t stored;
    } encodings[] = {{-12.0f, -119}, {12.0f, 120}, {7.8f, 78}, {-45.049f, -449}, {0.0f, 0}};
    for (const auto& e : encodings)
    {
        cCoverData data;
        data.AddNode(0, e.value, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(data.GetNode(0).mPos[0], e.stored) << e.value;
    }

    cCoverData full;
    for (int i = 0; i < 14; ++i)
        full.AddNode(cnf_Entry, static_cast<float>(i), 0.0f, 0.0f, 0.0f);
    // The first 14 edges close a ring, with 13 joined back to 0. The last five repeat the edges
    // 0-1 to 4-5, so a duplicate edge is accepted and uses up a place.
    for (int i = 0; i < 19; ++i)
        ASSERT_NE(full.AddEdge(0, i % 14, (i + 1) % 14), nullptr);
    // Kept to compare the whole record byte by byte, which would also show a write past the node
    // or edge array that leaves both counts alone.
    const cCoverData before = full;
    full.AddNode(cnf_Flee, 99.0f, 0.0f, 0.0f, 0.0f);
    full.AddFacingNode(cnf_Flee, 99.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(full.AddEdge(2, 0, 1), nullptr);
    EXPECT_EQ(full.GetNodeCount(), 14);
    EXPECT_EQ(full.GetEdgeCount(), 19);
    EXPECT_EQ(std::memcmp(&full, &before, sizeof(full)), 0) << "the 15th node and 20th edge change nothing";

    cCoverData small;
    small.AddNode(0, 0.0f, 0.0f, 0.0f, 0.0f);
    small.AddNode(0, 1.0f, 0.0f, 0.0f, 0.0f);
    // Two nodes make 0 and 1 the valid ends, so 2 is the first index outside.
    EXPECT_EQ(small.AddEdge(0, 0, 2), nullptr) << "an end outside the nodes";
    EXPECT_EQ(small.AddEdge(0, -1, 0), nullptr);
    EXPECT_NE(small.AddEdge(0, 1, 1), nullptr) << "a node joined to itself is harmless";

    cCoverDataTable& table = CoverData_GetTable();
    // There is no fixture here, so the test fills the table itself.
    InitCoverData();
    InitCoverDataUnits();
    // The fillers use up the capacity exactly: after 165 rows there is no place for another, and
    // the count must not move.
    EXPECT_FALSE(table.PushBack(cCoverData())) << "a full table refuses";
    EXPECT_EQ(table.GetCount(), 165);
    const cCoverData copy = table.GetRow(35);
    EXPECT_EQ(std::memcmp(&copy, &table.GetRow(35), sizeof(copy)), 0);
    // Leaves the shared table empty for whichever test runs next.
    table.Clear();
}
