/*
 * Fills the shared cover table in two passes that must run in order: InitCoverData clears it and
 * adds ROWS, then InitCoverDataUnits continues with UNIT_ROWS. Both hand their entries to AddRow,
 * which appends an empty row and fills it in place. A row's number is its position across the two
 * lists, and that number, not the name, picks the hand-written layouts and the rows closed to
 * civilians. The other model rows get a ring computed from their node and edge counts.
 */
#include "ai/nav/cCoverDataTable.h"

#include <cmath>
#include <cstring>

// The cover rows of the known buildings, objects and vehicles. Rows whose graphs were not
// authored node by node get the standard layout around the model: entry points and
// shielding points taking turns on a ring, each shielding point facing the model, joined
// into a loop with cross links.
namespace
{
struct cRowSize
{
    // A model path, except in rows 0 and 1, where it is a custom cover type and AddSoldierCover
    // sets the text itself.
    const char* mName;
    int mNodes;
    // With three nodes or more, one edge less than the nodes leaves an open chain, an equal number
    // closes the loop, and more adds cross links. Hand-written layouts do not read the counts.
    int mEdges;
};

// The order matters: these entries become rows 0 to 85, and CLOSED_ROWS and the switches in AddRow
// refer to the numbers. An entry put in or taken out shifts those after it, so sandbag.Model would
// no longer be 35, and even one added at the end moves the rows of UNIT_ROWS. Row 7 repeats the
// path of row 6, and a lookup by path stops at row 6.
const cRowSize ROWS[] = {
    {"Soldier Static Cover", 1, 0},
    {"Civil+Soldier Static Cover", 1, 0},
    {"data\\level\\asset\\buildings\\airport_terminal.Model", 3, 2},
    {"data\\level\\asset\\buildings\\afghan_cottage1.Model", 2, 1},
    {"data\\level\\asset\\buildings\\afghan_cottage2.Model", 2, 1},
    {"data\\level\\asset\\buildings\\afghan_cottage3.Model", 3, 2},
    {"data\\level\\asset\\buildings\\base_warehouse.Model", 3, 2},
    {"data\\level\\asset\\buildings\\base_warehouse.Model", 3, 2},
    {"data\\level\\asset\\objects\\sandbag_bunker1.Model", 5, 4},
    {"data\\level\\asset\\objects\\comp_sandsack1.Model", 6, 7},
    {"data\\level\\asset\\objects\\comp_sandsack2.Model", 6, 7},
    {"data\\level\\asset\\buildings\\camouflage_net1.Model", 4, 3},
    {"data\\level\\asset\\buildings\\camouflage_net1_desert.Model", 4, 3},
    {"data\\level\\asset\\objects\\checkpoint.Model", 3, 2},
    {"data\\level\\asset\\buildings\\columbian_cottage1_1.Model", 3, 2},
    {"data\\level\\asset\\buildings\\columbian_cottage1_2.Model", 3, 2},
    {"data\\level\\asset\\buildings\\columbian_cottage2_1.Model", 3, 2},
    {"data\\level\\asset\\buildings\\columbian_cottage2_2.Model", 3, 2},
    {"data\\level\\asset\\buildings\\columbian_cottage3.Model", 3, 2},
    {"data\\level\\asset\\buildings\\columbian_cottage4.Model", 3, 2},
    {"data\\level\\asset\\buildings\\comp_blockade1.Model", 3, 2},
    {"data\\level\\asset\\buildings\\comp_blockade3.Model", 3, 2},
    {"data\\level\\asset\\buildings\\comp_blockade7.Model", 3, 2},
    {"data\\level\\asset\\buildings\\comp_blockade8.Model", 3, 2},
    {"data\\level\\asset\\buildings\\concrete_bunker_2.Model", 3, 2},
    {"data\\level\\asset\\buildings\\factory_complex4.Model", 3, 2},
    {"data\\level\\asset\\buildings\\fortress_tower2.Model", 3, 2},
    {"data\\level\\asset\\buildings\\fortress_wall3.Model", 5, 4},
    {"data\\level\\asset\\buildings\\market1.Model", 3, 2},
    {"data\\level\\asset\\buildings\\market2.Model", 3, 2},
    {"data\\level\\asset\\buildings\\market3.Model", 3, 2},
    {"data\\level\\asset\\objects\\metal_barrel_group4.Model", 2, 1},
    {"data\\level\\asset\\buildings\\oilrig_2_cover.Model", 3, 2},
    {"data\\level\\asset\\buildings\\oilrig_3_cover.Model", 3, 2},
    {"data\\level\\asset\\buildings\\radarstation2.Model", 5, 4},
    {"data\\level\\asset\\objects\\sandbag.Model", 12, 16},
    {"data\\level\\asset\\buildings\\slum_house1.Model", 3, 2},
    {"data\\level\\asset\\buildings\\slum_house2.Model", 3, 2},
    {"data\\level\\asset\\buildings\\slum_house3.Model", 3, 2},
    {"data\\level\\asset\\buildings\\slum_house4.Model", 3, 2},
    {"data\\level\\asset\\buildings\\slum_house5.Model", 3, 2},
    {"data\\level\\asset\\buildings\\slum_house6.Model", 3, 2},
    {"data\\level\\asset\\buildings\\slum_house7.Model", 3, 2},
    {"data\\level\\asset\\buildings\\slum_house8.Model", 3, 2},
    {"data\\level\\asset\\buildings\\slum_house9.Model", 3, 2},
    {"data\\level\\asset\\buildings\\slum_house10.Model", 3, 2},
    {"data\\level\\asset\\buildings\\somali_house_1.Model", 5, 5},
    {"data\\level\\asset\\buildings\\somali_cornerhouse_1.Model", 6, 8},
    {"data\\level\\asset\\buildings\\somali_cornerhouse_2.Model", 7, 8},
    {"data\\level\\asset\\buildings\\somali_cornerhouse_3.Model", 7, 8},
    {"data\\level\\asset\\buildings\\somali_cornerhouse_4.Model", 7, 8},
    {"data\\level\\asset\\buildings\\tower2_1.Model", 4, 3},
    {"data\\level\\asset\\buildings\\tower2_2.Model", 4, 3},
    {"data\\level\\asset\\buildings\\tower2_3.Model", 5, 4},
    {"data\\level\\asset\\buildings\\tower.Model", 5, 4},
    {"data\\level\\asset\\buildings\\comp_blockade4.Model", 6, 5},
    {"data\\level\\asset\\objects\\comp_sandsack4.Model", 14, 12},
    {"data\\level\\asset\\buildings\\iraq_house1v2.Model", 8, 9},
    {"data\\level\\asset\\buildings\\iraq_one_storied1.Model", 7, 8},
    {"data\\level\\asset\\buildings\\iraq_house1v1.Model", 12, 18},
    {"data\\level\\asset\\buildings\\iraq_house3.Model", 11, 13},
    {"data\\level\\asset\\buildings\\stadium_locker.model", 13, 14},
    {"data\\level\\asset\\buildings\\composition_cave_1.Model", 13, 11},
    {"data\\level\\asset\\buildings\\oilstorage.Model", 9, 10},
    {"data\\level\\asset\\buildings\\somali_house_4.Model", 7, 6},
    {"data\\level\\asset\\buildings\\somali_house_3.Model", 7, 6},
    {"data\\level\\asset\\buildings\\iraq_cornerhouse.Model", 9, 8},
    {"data\\level\\asset\\buildings\\iraq_house2.Model", 14, 18},
    {"data\\level\\asset\\buildings\\somali_minaret.Model", 4, 3},
    {"data\\level\\asset\\buildings\\slum_houses1.Model", 3, 2},
    {"data\\level\\asset\\objects\\comp_dumpster1.Model", 4, 4},
    {"data\\level\\asset\\objects\\comp_dumpster2.Model", 4, 4},
    {"data\\level\\asset\\objects\\comp_dumpster3.Model", 4, 4},
    {"data\\level\\asset\\objects\\comp_dumpster4.Model", 4, 4},
    {"data\\level\\asset\\objects\\comp_dumpster5.Model", 4, 4},
    {"data\\level\\asset\\buildings\\iraq_cornerhouse4.Model", 14, 19},
    {"data\\level\\asset\\objects\\transformator.Model", 6, 6},
    {"data\\level\\asset\\objects\\concrete_bars1.Model", 6, 6},
    {"data\\level\\asset\\objects\\concrete_bars2.Model", 6, 6},
    {"data\\level\\asset\\objects\\concrete_bars3.Model", 6, 6},
    {"data\\level\\asset\\objects\\wood_stock1.Model", 5, 6},
    {"data\\level\\asset\\objects\\wood_stock2.Model", 5, 6},
    {"data\\level\\asset\\objects\\crate_group1.Model", 5, 6},
    {"data\\level\\asset\\objects\\crate_group2.Model", 5, 6},
    {"data\\level\\asset\\objects\\crate_group3.Model", 6, 6},
    {"data\\level\\asset\\objects\\crate_group4.Model", 6, 6},
};

// Continues the numbering at 86, so t55_desert_fix.Model is row 88, which has its own layout in
// AddRow. These 79 entries and the 86 before them come to 165, exactly the table's CAPACITY; one
// more in either list needs a larger capacity, or the last row is dropped without a message.
const cRowSize UNIT_ROWS[] = {
    {"data\\level\\asset\\objects\\tires.Model", 3, 3},
    {"data\\level\\asset\\objects\\wiretrap.Model", 3, 3},
    {"data\\level\\asset\\units\\t55_desert_fix.Model", 4, 4},
    {"data\\level\\asset\\units\\t55_jungle_fix.Model", 4, 4},
    {"data\\level\\asset\\units\\t72_desert_fix.Model", 4, 4},
    {"data\\level\\asset\\units\\t72_jungle_fix.Model", 4, 4},
    {"data\\level\\asset\\units\\bmp3_desert_fix.Model", 4, 4},
    {"data\\level\\asset\\units\\bmp3_jungle_fix.Model", 4, 4},
    {"data\\level\\asset\\units\\brdm2_desert_fix.Model", 4, 4},
    {"data\\level\\asset\\units\\brdm2_jungle_fix.Model", 4, 4},
    {"data\\level\\asset\\units\\brdm2_rocket_desert_fix.Model", 4, 4},
    {"data\\level\\asset\\units\\brdm2_rocket_jungle_fix.Model", 4, 4},
    {"data\\level\\asset\\units\\bradley_fix.Model", 4, 4},
    {"data\\level\\asset\\units\\abrams_fix.Model", 4, 4},
    {"data\\level\\asset\\units\\hummer_desert_fix.Model", 4, 4},
    {"data\\level\\asset\\units\\hummer_jungle_fix.Model", 4, 4},
    {"data\\level\\asset\\units\\zsu57_fix.Model", 4, 4},
    {"data\\level\\asset\\units\\kamaz1_cam.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz1_cam_fix.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz1_gry.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz1_gry_fix.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz1_red.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz1_red_fix.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz2_cam.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz2_cam_fix.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz2_gry.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz2_gry_fix.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz2_red.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz2_red_fix.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz2_red_unload.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz2_red_unload_fix.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz3_cam.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz3_cam_fix.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz3_gry.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz3_gry_fix.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz3_red.Model", 6, 6},
    {"data\\level\\asset\\units\\kamaz3_red_fix.Model", 6, 6},
    {"data\\level\\asset\\units\\truck1.Model", 6, 6},
    {"data\\level\\asset\\units\\truck1_fix.Model", 6, 6},
    {"data\\level\\asset\\units\\truck2_green.Model", 6, 6},
    {"data\\level\\asset\\units\\truck2_green_fix.Model", 6, 6},
    {"data\\level\\asset\\units\\ural_truck.Model", 6, 6},
    {"data\\level\\asset\\units\\ural_truck_fix.Model", 6, 6},
    {"data\\level\\asset\\units\\ural_gas_support.Model", 6, 6},
    {"data\\level\\asset\\units\\ural_gas_support_fix.Model", 6, 6},
    {"data\\level\\asset\\units\\van_wv_green_civ.Model", 4, 4},
    {"data\\level\\asset\\units\\van_wv_green_civ_fix.Model", 4, 4},
    {"data\\level\\asset\\units\\van_wv_blue_civ.Model", 4, 4},
    {"data\\level\\asset\\units\\van_wv_blue_civ_fix.Model", 4, 4},
    {"data\\level\\asset\\units\\van_wv_orange_civ.Model", 4, 4},
    {"data\\level\\asset\\units\\van_wv_orange_civ_fix.Model", 4, 4},
    {"data\\level\\asset\\units\\lada_blue.Model", 3, 3},
    {"data\\level\\asset\\units\\lada_blue_fix.Model", 3, 3},
    {"data\\level\\asset\\units\\lada_red.Model", 3, 3},
    {"data\\level\\asset\\units\\lada_red_fix.Model", 3, 3},
    {"data\\level\\asset\\units\\lada_green.Model", 3, 3},
    {"data\\level\\asset\\units\\lada_green_fix.Model", 3, 3},
    {"data\\level\\asset\\units\\lada_yellow.Model", 3, 3},
    {"data\\level\\asset\\units\\lada_yellow_fix.Model", 3, 3},
    {"data\\level\\asset\\units\\yugo_blue.Model", 3, 3},
    {"data\\level\\asset\\units\\yugo_blue_fix.Model", 3, 3},
    {"data\\level\\asset\\units\\yugo_red.Model", 3, 3},
    {"data\\level\\asset\\units\\yugo_red_fix.Model", 3, 3},
    {"data\\level\\asset\\units\\yugo_white.Model", 3, 3},
    {"data\\level\\asset\\units\\yugo_white_fix.Model", 3, 3},
    {"data\\level\\asset\\units\\pickup1_fix.Model", 3, 3},
    {"data\\level\\asset\\units\\pickup2_fix.Model", 3, 3},
    {"data\\level\\asset\\units\\pickup3_fix.Model", 3, 3},
    {"data\\level\\asset\\units\\uaz_desert_fix.Model", 3, 3},
    {"data\\level\\asset\\units\\uaz_jungle_fix.Model", 3, 3},
    {"data\\level\\asset\\units\\buggy_fix.Model", 3, 3},
    {"data\\level\\asset\\units\\un4x4_fix.Model", 3, 3},
    {"data\\level\\asset\\units\\type59_fix.Model", 3, 3},
    {"data\\level\\asset\\objects\\trashcontainer1.Model", 3, 3},
    {"data\\level\\asset\\objects\\trashcontainer2.Model", 3, 3},
    {"data\\level\\asset\\units\\warship_wire.Model", 4, 6},
    {"data\\level\\asset\\units\\warship_chaff.Model", 4, 6},
    {"data\\level\\asset\\units\\warship_crane.Model", 4, 6},
    {"data\\level\\asset\\buildings\\stone_wall2.Model", 6, 6},
};

constexpr const char* HELPER_MODEL = "data\\helper\\cover_arrow.Model";
// Row numbers over both lists together: 31 is metal_barrel_group4.Model, 54 tower.Model, 69
// slum_houses1.Model. Rows 0 and 1 are not checked against this, as AddSoldierCover sets their
// flag.
constexpr int CLOSED_ROWS[] = {31, 54, 55, 56, 61, 62, 63, 68, 69, 75};

// The folder in the path decides, not the list the entry stands in: stone_wall2.Model is in
// UNIT_ROWS but lies under buildings, so it gets 60. The backslashes make sure that a whole folder
// name matches.
float RingRadius(const char* path)
{
    if (std::strstr(path, "\\buildings\\"))
        return 60.0f;
    if (std::strstr(path, "\\units\\"))
        return 35.0f;
    return 25.0f;
}

// Places the nodes at equal angles starting on the local x axis. Four nodes with radius 35 give
// entries at (35, 0) and (-35, 0) and shielding points at (0, 35) and (0, -35).
void AddStandardLayout(cCoverData& row, int nodes, int edges, float radius)
{
    constexpr float TWO_PI = 6.28318531f;
    for (int i = 0; i < nodes; ++i)
    {
        const float angle = TWO_PI * static_cast<float>(i) / static_cast<float>(nodes);
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        // With an odd node count the last and the first node are both entries and stand side by
        // side. The facing (-c, -s) is the unit vector from the node to the model's origin, so
        // ShieldsFrom accepts threats on the far side of the model.
        if (i % 2 == 0)
            row.AddNode(cnf_Entry, radius * c, radius * s, 0.0f, 0.0f);
        else
            row.AddFacingNode(cnf_Shoot | cnf_Flee, radius * c, radius * s, 0.0f, -c, -s, 0.0f, 0.0f);
    }
    // The count in added carries on through the chain, the closing edge and the cross links, so
    // together they stay within edges. The chain comes first: with edges equal to nodes - 1 it
    // uses up the count and still connects every node.
    int added = 0;
    for (int i = 0; i + 1 < nodes && added < edges; ++i, ++added)
        (void)row.AddEdge(0, i, i + 1);
    // With two nodes the closing edge would only repeat 0-1.
    if (nodes > 2 && added < edges)
    {
        (void)row.AddEdge(0, nodes - 1, 0);
        ++added;
    }
    // Links nodes two apart, then three apart, until the count is used up. For 14 nodes and 19
    // edges the chain takes 13 and the closing edge 1, which leaves 0-2, 1-3, 2-4, 3-5 and 4-6.
    for (int step = 2; step < nodes && added < edges; ++step)
        for (int i = 0; i + step < nodes && added < edges; ++i, ++added)
            (void)row.AddEdge(0, i, i + step);
}

// One node at the origin is entry and cover at once, so no edge is needed: FindPath with the same
// start and goal gives a route of one point. Only the civilian form has cnf_Shoot, so a search
// with mNeedShoot passes over the other.
void AddSoldierCover(cCoverData& row, bool civilians)
{
    row.SetCustomType(civilians ? "Civil+Soldier Static Cover" : "Soldier Static Cover", HELPER_MODEL);
    row.mAllowCivilians = civilians;
    row.mNoPhysics = true;
    // Makes FindCoverNode skip its facing test, so the side the threat is on does not matter here.
    row.mIgnoreFacing = true;
    row.AddFacingNode(civilians ? (cnf_Entry | cnf_Shoot | cnf_Flee) : (cnf_Entry | cnf_Flee), 0.0f, 0.0f, 0.0f,
                      1.0f, 0.0f, 0.0f, 0.0f);
}

// A chain from the entry past one shooting point to the next. No node has cnf_Flee, so a search
// with mNeedFlee finds nothing in this row.
void AddAirportTerminal(cCoverData& row)
{
    row.AddNode(cnf_Entry, -45.049f, -78.113f, 0.0f, 0.0f);
    row.AddNode(cnf_Shoot, -45.049f, -60.166f, 0.0f, 0.0f);
    row.AddNode(cnf_Shoot, -7.207f, 8.709f, 0.0f, 0.0f);
    (void)row.AddEdge(0, 0, 1);
    (void)row.AddEdge(0, 1, 2);
}

// Cover points stand in pairs at x = 12 and x = -12 and face across the model, so each pair
// shields from threats on the other side. The order of the nodes fixes the indices used in the
// edge list.
void AddSandbag(cCoverData& row)
{
    row.mShootOver = true;
    row.AddNode(cnf_Entry, 7.8f, 35.0f, 0.0f, 0.0f);
    row.AddFacingNode(cnf_Shoot | cnf_Flee, 12.0f, 15.05f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f);
    row.AddFacingNode(cnf_Shoot | cnf_Flee, 12.0f, -15.05f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f);
    row.AddNode(cnf_Entry, 7.8f, -35.0f, 0.0f, 0.0f);
    row.AddNode(cnf_Entry, -7.8f, -35.0f, 0.0f, 0.0f);
    row.AddFacingNode(cnf_Shoot | cnf_Flee, -12.0f, -15.05f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    row.AddFacingNode(cnf_Shoot | cnf_Flee, -12.0f, 15.05f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    row.AddNode(cnf_Entry, -7.8f, 35.0f, 0.0f, 0.0f);
    row.AddNode(cnf_Entry, 32.0f, 15.05f, 0.0f, 0.0f);
    row.AddNode(cnf_Entry, 32.0f, -15.05f, 0.0f, 0.0f);
    row.AddNode(cnf_Entry, -32.0f, 15.05f, 0.0f, 0.0f);
    row.AddNode(cnf_Entry, -32.0f, -15.05f, 0.0f, 0.0f);
    // The first eight pairs close the ring 0 to 7. The others join each outer entry, 8 to 11, to
    // the cover point level with it and to the corner entry on the same side, as 8 to 1 and 0.
    const int edges[16][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7},  {7, 0},
                              {8, 1}, {9, 2}, {10, 6}, {11, 5}, {8, 0}, {9, 3}, {10, 7}, {11, 4}};
    for (const auto& edge : edges)
        (void)row.AddEdge(0, edge[0], edge[1]);
}

// Both forms lead from an entry to a foot point 10 units further in, up to a height of 171.71 and
// on to a cnf_Flee node over the model's origin. The tall form has one more stop at 145.71, hence
// five nodes instead of four.
void AddTower(cCoverData& row, bool tall)
{
    const bool facing = !tall;
    auto add = [&row, facing](int flags, float x, float y, float z)
    {
        if (facing)
            row.AddFacingNode(flags, x, y, z, 1.0f, 0.0f, 0.0f, 0.0f);
        else
            row.AddNode(flags, x, y, z, 0.0f);
    };
    add(cnf_Entry, -33.893f, -5.584f, 0.0f);
    // Flags of 0 make a node to pass through: FindEntryNode refuses it, and so does FindCoverNode
    // when shooting or fleeing is asked for.
    add(0, -23.893f, -5.584f, 0.0f);
    if (tall)
    {
        // The edges below have different kinds, which FindPath copies into the route points, so
        // each kind must stay with its own pair of nodes.
        add(0, -16.489f, -5.584f, 145.71f);
        add(0, -16.489f, -5.584f, 171.71f);
        add(cnf_Flee, 0.0f, 0.0f, 171.71f);
        (void)row.AddEdge(0, 0, 1);
        (void)row.AddEdge(3, 1, 2);
        (void)row.AddEdge(18, 2, 3);
        (void)row.AddEdge(2, 3, 4);
        return;
    }
    add(0, -16.489f, -5.584f, 171.71f);
    // Added without the lambda, so the top node has no facing in this form either and shields from
    // every side.
    row.AddNode(cnf_Flee, 0.0f, 0.0f, 171.71f, 0.0f);
    (void)row.AddEdge(0, 0, 1);
    (void)row.AddEdge(3, 1, 2);
    (void)row.AddEdge(2, 2, 3);
}

// A star around node 0, which is entry, shooting and fleeing point in one; a route between nodes 1
// and 2 has to pass through it.
void AddSlumHouses(cCoverData& row)
{
    row.AddNode(cnf_Entry | cnf_Shoot | cnf_Flee, -106.41f, -101.199f, 4.87713f, 500.0f);
    row.AddNode(cnf_Shoot | cnf_Flee, 120.36f, 99.3972f, 4.87713f, 500.0f);
    row.AddNode(cnf_Flee, 120.36f, -111.913f, 4.87713f, 500.0f);
    (void)row.AddEdge(0, 0, 1);
    (void)row.AddEdge(0, 0, 2);
}

// Each cnf_Flee node joins the entry directly, so a way in has two points. A search that needs
// cnf_Shoot finds nothing here.
void AddTankWreck(cCoverData& row)
{
    row.AddNode(cnf_Entry, -50.9395f, -6.88257f, 0.0f, 0.0f);
    row.AddNode(cnf_Flee, 16.3076f, 20.6899f, 0.0f, 0.0f);
    row.AddNode(cnf_Flee, -12.26f, -20.572f, 0.0f, 0.0f);
    row.AddNode(cnf_Flee, 0.126953f, 1.05615f, 0.0f, 0.0f);
    (void)row.AddEdge(0, 0, 1);
    (void)row.AddEdge(0, 1, 0);
    (void)row.AddEdge(0, 2, 0);
    (void)row.AddEdge(0, 3, 0);
}

bool IsClosedToCivilians(int rowNumber)
{
    for (int closed : CLOSED_ROWS)
        if (closed == rowNumber)
            return true;
    return false;
}

void AddRow(cCoverDataTable& table, int rowNumber, const cRowSize& size)
{
    // Going on with a full table would make GetLastRow hand out the previous entry's row and add a
    // second graph to it.
    if (!table.PushBack(cCoverData()))
        return;
    cCoverData& row = table.GetLastRow();
    // These two rows return before a file name is set, so they are looked up by custom type.
    switch (rowNumber)
    {
        case 0: AddSoldierCover(row, false); return;
        case 1: AddSoldierCover(row, true); return;
        default: break;
    }
    row.SetFileName(size.mName);
    row.mAllowCivilians = !IsClosedToCivilians(rowNumber);
    // The numbers stand for airport_terminal.Model (2), sandbag.Model (35), tower2_1.Model (51),
    // tower2_3.Model (53), slum_houses1.Model (69) and t55_desert_fix.Model (88). The towers in
    // rows 52 and 54 get the standard ring.
    switch (rowNumber)
    {
        case 2: AddAirportTerminal(row); break;
        case 35: AddSandbag(row); break;
        case 51: AddTower(row, false); break;
        case 53: AddTower(row, true); break;
        case 69: AddSlumHouses(row); break;
        case 88: AddTankWreck(row); break;
        default: AddStandardLayout(row, size.mNodes, size.mEdges, RingRadius(size.mName)); break;
    }
}
}

void InitCoverData()
{
    cCoverDataTable& table = CoverData_GetTable();
    // Removes the vehicle rows as well, so InitCoverDataUnits has to run again after this.
    table.Clear();
    int rowNumber = 0;
    for (const cRowSize& size : ROWS)
        AddRow(table, rowNumber++, size);
}

void InitCoverDataUnits()
{
    cCoverDataTable& table = CoverData_GetTable();
    // Starts at 86, the length of ROWS, so that the numbers in AddRow hold. A Clear here would
    // remove the rows that InitCoverData added.
    int rowNumber = static_cast<int>(sizeof(ROWS) / sizeof(ROWS[0]));
    for (const cRowSize& size : UNIT_ROWS)
        AddRow(table, rowNumber++, size);
    // Keys are set with the texts; a row's text never changes after it was added.
}
