/*
 * Drives the object grid culler end to end: statics are filed into cells by a build, then updates
 * compare each looked-at cell with the camera position and take small entities out of their
 * visibility zone or put them back. The fixture supplies the mission, one shared zone and helpers
 * that read the result from an entity's node count and a cell's handle list. Entities, and any
 * attachments between them, must exist before the build, because it decides then what to file. The
 * grid hangs off a global culler instance, so it is dropped before and after each test.
 */
#include "render/cObjectGridCuller.h"

#include "ai/units/cUnitRegistry.h"
#include "entities/StaticEntityTestSupport.h"
#include "entities/cBaseEntity.h"
#include "entities/cEntityAttachment.h"
#include "entities/cIndestructibleStatic.h"
#include "entities/cSpatialGrid.h"
#include "entities/cStaticBaseEntity.h"
#include "mission/cMission.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisVisibilityZone_cl.h"

#include <algorithm>

namespace
{
class ObjectGridFixture : public StaticEntityFixture
{
protected:
    ObjectGridFixture() : StaticEntityFixture("") {}

    void SetUp() override
    {
        StaticEntityFixture::SetUp();
        cIndestructibleStatic::ResetTable();
        ObjectGrid_Destroy();
        // The far clip distance set below lives on the mission and decides when a cell counts as
        // far, so no test can go on without one.
        ASSERT_NE(Mission(), nullptr);
        Mission()->mFarClipDistance = 1000.0f;
        Vision::SetMainCameraPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
    }

    void TearDown() override
    {
        // The grid goes first, while the entities whose handles it holds are still there; the base
        // teardown follows.
        ObjectGrid_Destroy();
        Vision::SetMainCameraPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
        StaticEntityFixture::TearDown();
    }

    static cMission* Mission() { return MyGameManager::GlobalManager().GetMission(); }
    static cObjectGrid* Grid() { return cObjectGridCuller::Instance().GetGrid(); }

    // A static entity in one visibility zone, with a model of the given size value (none for 0).
    template <class tEntity = cStaticBaseEntity>
    tEntity* MakeStatic(float x, float y, float modelSize, const char* className = "cStaticBaseEntity", float z = 0.0f)
    {
        // The entity is placed at its final position here, since the build files it by position.
        tEntity* entity = Create<tEntity>(className, VisVector_cl(x, y, z));
        if (!entity)
            return nullptr;
        // With size 0 no mesh is set at all, which gives the build test an entity without a model.
        if (modelSize > 0.0f)
        {
            VModelInfo model;
            model.mSizeValue = modelSize;
            entity->SetMesh(new VDynamicMesh("data\\props\\prop.model", model));
        }
        VisVisibilityZone_cl* zone = mZone.GetPtr();
        // Registers the entity in exactly one zone. InZone relies on that count: 1 means still in
        // the zone, anything else means it was taken out.
        entity->GetVisData()->UpdateNodeList(1, &zone);
        return entity;
    }

    static bool InZone(const cRefTargetEntity& entity) { return entity.GetVisData()->GetNumNodes() == 1; }

    // True only if the handle is in the cell exactly once, so a duplicate fails too. A missing
    // grid or a position outside it also gives false, so a negative check means something only
    // after the grid is known to exist.
    static bool CellHolds(float x, float y, const cRefTargetEntity& entity)
    {
        const cObjectGridCell* cell = Grid() ? Grid()->CellAt(x, y) : nullptr;
        return cell && std::count(cell->mEntities.begin(), cell->mEntities.end(), entity.GetHandle()) == 1;
    }

    static void Camera(float x, float y) { Vision::SetMainCameraPosition(VisVector_cl(x, y, 0.0f)); }

    // The smart pointer keeps the zone alive for the whole test, as the fixture's members are
    // destroyed only after TearDown has run.
    VSmartPtr<VisVisibilityZone_cl> mZone = new VisVisibilityZone_cl();
};
}  // namespace

TEST_F(ObjectGridFixture, BuildPlacesUnattachedStaticsWithAModelUpToTheLevelsUpperEdges)
{
    cStaticBaseEntity* corner = MakeStatic(5000.0f, 4096.0f, 100.0f);
    auto* rock = MakeStatic<cIndestructibleStatic>(100.0f, 100.0f, 100.0f, "cIndestructibleStatic");
    cStaticBaseEntity* bare = MakeStatic(200.0f, 200.0f, 0.0f);
    auto* dynamic = MakeStatic<cBaseEntity>(300.0f, 300.0f, 100.0f, "cBaseEntity");
    cStaticBaseEntity* carrier = MakeStatic(400.0f, 400.0f, 100.0f);
    // Lies in the same cell as its carrier, so only the attachment can keep it out.
    cStaticBaseEntity* rider = MakeStatic(410.0f, 400.0f, 100.0f);
    cStaticBaseEntity* outside = MakeStatic(-10.0f, 400.0f, 100.0f);
    for (cRefTargetEntity* entity : std::initializer_list<cRefTargetEntity*>{corner, rock, bare, dynamic, carrier, rider,
                                                                              outside})
        ASSERT_NE(entity, nullptr);
    ASSERT_TRUE(EntityAttachments_SetParent(EntityAttachments_Get(), *rider, carrier));

    // With cells of 2048, x 5000 falls in column 2 and y 4096, exactly two cells, in row 2. Both
    // axes therefore need three cells for the corner entity to be filed.
    ObjectGrid_Build(VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(5000.0f, 4096.0f, 0.0f));
    ASSERT_NE(Grid(), nullptr);
    EXPECT_EQ(Grid()->GetLayout().GetCellSize(), 2048);
    EXPECT_EQ(Grid()->GetLayout().GetWidth(), 3u);    // the partial strips count
    EXPECT_EQ(Grid()->GetLayout().GetHeight(), 3u);

    EXPECT_TRUE(CellHolds(5000.0f, 4096.0f, *corner));
    EXPECT_TRUE(CellHolds(100.0f, 100.0f, *rock));
    EXPECT_TRUE(CellHolds(400.0f, 400.0f, *carrier));
    EXPECT_FALSE(CellHolds(200.0f, 200.0f, *bare));
    EXPECT_FALSE(CellHolds(300.0f, 300.0f, *dynamic));
    EXPECT_FALSE(CellHolds(410.0f, 400.0f, *rider));
    EXPECT_EQ(Grid()->CellAt(-10.0f, 400.0f), nullptr);
    const cObjectGridCell* first = Grid()->CellAt(0.0f, 0.0f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mEntities.size(), 2u);   // the rock and the carrier
    // A cell starts out near, before any update has looked at the camera.
    EXPECT_TRUE(first->mNear);
    ASSERT_TRUE(EntityAttachments_SetParent(EntityAttachments_Get(), *rider, nullptr));
}

// Each axis is taken on its own, so the low corner (100, 500, -20) is the position of neither
// entity. The heights come from the entities, as the build is given 0 for both z limits.
TEST_F(ObjectGridFixture, ACellsBoxSpansThePositionsOfItsEntities)
{
    ASSERT_NE(MakeStatic(100.0f, 900.0f, 100.0f, "cStaticBaseEntity", 50.0f), nullptr);
    ASSERT_NE(MakeStatic(300.0f, 500.0f, 100.0f, "cStaticBaseEntity", -20.0f), nullptr);
    ObjectGrid_Build(VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(4000.0f, 4000.0f, 0.0f));
    const cObjectGridCell* cell = Grid()->CellAt(0.0f, 0.0f);
    ASSERT_NE(cell, nullptr);
    EXPECT_FLOAT_EQ(cell->mBoxMin.x, 100.0f);
    EXPECT_FLOAT_EQ(cell->mBoxMin.y, 500.0f);
    EXPECT_FLOAT_EQ(cell->mBoxMin.z, -20.0f);
    EXPECT_FLOAT_EQ(cell->mBoxMax.x, 300.0f);
    EXPECT_FLOAT_EQ(cell->mBoxMax.y, 900.0f);
    EXPECT_FLOAT_EQ(cell->mBoxMax.z, 50.0f);
}

TEST_F(ObjectGridFixture, FarCellsHideTheirSmallEntitiesAndNearOnesPutThemBack)
{
    // One cell with a box from x 4200 to 4300: centre (4250, 4000, 0), extent 100. With a far
    // clip of 1000 the cell is far once the camera is 1250 + 50 from that centre.
    cStaticBaseEntity* small = MakeStatic(4200.0f, 4000.0f, 399.0f);
    // Sizes 399 and 400 sit on either side of the limit for hiding at this distance.
    cStaticBaseEntity* large = MakeStatic(4300.0f, 4000.0f, 400.0f);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    ObjectGrid_Build(VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(8000.0f, 8000.0f, 0.0f));
    const cObjectGridCell* cell = Grid()->CellAt(4200.0f, 4000.0f);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->mEntities.size(), 2u);

    Camera(4250.0f, 4000.0f - 1299.0f);
    // Passing true looks at every cell at once, so the result doesn't depend on where the slices
    // have got to.
    ObjectGrid_Update(true);
    EXPECT_TRUE(cell->mNear);
    EXPECT_TRUE(InZone(*small));

    // At exactly 1300 the cell already counts as far; one unit closer it stayed near.
    Camera(4250.0f, 4000.0f - 1300.0f);
    ObjectGrid_Update(true);
    EXPECT_FALSE(cell->mNear);
    EXPECT_FALSE(InZone(*small));
    EXPECT_TRUE(small->IsHiddenFromVisibilityZones());
    EXPECT_TRUE(InZone(*large));

    Camera(4250.0f, 4000.0f - 1000.0f);
    ObjectGrid_Update(true);
    EXPECT_TRUE(cell->mNear);
    EXPECT_TRUE(InZone(*small));
    EXPECT_TRUE(InZone(*large));
}

// The prop is alone in its cell, so the box has no extent and only its distance to the camera
// counts. Its index comes from column 40000 / 2048 = 19 and row 20000 / 2048 = 9, giving 9 * 20 +
// 19 = 199. A slice covers 192 cells, so an unforced pass over 200 cells takes two updates.
TEST_F(ObjectGridFixture, UpdatesWalkTheGridInSlicesAndACameraJumpLooksAtEveryCell)
{
    // 20 x 10 cells; the entity sits in the last one (index 199).
    Mission()->mFarClipDistance = 100.0f;   // far beyond 125
    cStaticBaseEntity* prop = MakeStatic(40000.0f, 20000.0f, 100.0f);
    ASSERT_NE(prop, nullptr);
    ObjectGrid_Build(VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(40959.0f, 20479.0f, 0.0f));
    ASSERT_EQ(Grid()->GetCellCount(), 200u);

    Camera(40000.0f, 20050.0f);
    ObjectGrid_Update(true);
    EXPECT_EQ(cObjectGridCuller::Instance().GetNextCell(), 200u);
    EXPECT_TRUE(InZone(*prop));

    Camera(40000.0f, 20250.0f);   // 200 units: far now, but only a slice is looked at
    ObjectGrid_Update(false);
    EXPECT_EQ(cObjectGridCuller::Instance().GetNextCell(), 192u);
    EXPECT_TRUE(InZone(*prop));
    ObjectGrid_Update(false);     // cells 192 .. 199, cut at the last
    EXPECT_EQ(cObjectGridCuller::Instance().GetNextCell(), 200u);
    EXPECT_FALSE(InZone(*prop));

    // A move of 250 units still goes slice by slice, so the prop stays hidden until the second
    // update reaches its cell.
    Camera(40000.0f, 20000.0f);
    ObjectGrid_Update(false);     // starts over at cell 0
    EXPECT_EQ(cObjectGridCuller::Instance().GetNextCell(), 192u);
    EXPECT_FALSE(InZone(*prop));
    ObjectGrid_Update(false);
    EXPECT_TRUE(InZone(*prop));

    Camera(40000.0f, 20400.0f);   // 400 units at once: every cell in this update
    ObjectGrid_Update(false);
    EXPECT_FALSE(InZone(*prop));
    EXPECT_EQ(cObjectGridCuller::Instance().GetNextCell(), 200u);
}

TEST_F(ObjectGridFixture, DestroyedStaticsLeaveTheirCellAndStaleHandlesAreSkipped)
{
    cStaticBaseEntity* house = MakeStatic(100.0f, 100.0f, 100.0f);
    auto* rock = MakeStatic<cIndestructibleStatic>(150.0f, 100.0f, 100.0f, "cIndestructibleStatic");
    cStaticBaseEntity* shed = MakeStatic(200.0f, 100.0f, 100.0f);
    ASSERT_NE(house, nullptr);
    ASSERT_NE(rock, nullptr);
    ASSERT_NE(shed, nullptr);
    ObjectGrid_Build(VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(4000.0f, 4000.0f, 0.0f));
    const cObjectGridCell* cell = Grid()->CellAt(0.0f, 0.0f);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->mEntities.size(), 3u);

    // Copied before the destruction, since the entity pointer can't be used afterwards while the
    // handle can still be asked and then gives null.
    const cEntityHandle houseHandle = house->GetHandle();
    Destroy(house);
    Destroy(rock);
    // Comparing the whole list shows that both kinds of static were removed and that the shed was
    // left in place.
    EXPECT_EQ(cell->mEntities, std::vector<cEntityHandle>{shed->GetHandle()});

    // Removal without a grid is harmless; so is an update over the remaining entity.
    Camera(30000.0f, 30000.0f);
    ObjectGrid_Update(true);
    EXPECT_FALSE(InZone(*shed));
    EXPECT_EQ(houseHandle.Get(), nullptr);
    ObjectGrid_Destroy();
    EXPECT_EQ(Grid(), nullptr);
    // With the grid gone, the update has no cells to walk and the shed has no cell to leave.
    ObjectGrid_Update(true);
    Destroy(shed);
}

TEST_F(ObjectGridFixture, TheMissionBuildsEveryLevelGridAndItsResetFreesThem)
{
    cStaticBaseEntity* house = MakeStatic(2999.0f, 2999.0f, 100.0f);
    ASSERT_NE(house, nullptr);
    Mission()->BuildLevelGrids(VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(3000.0f, 3000.0f, 0.0f));
    cUnitRegistry* registry = cUnitRegistry::Instance();
    ASSERT_NE(registry, nullptr);
    ASSERT_NE(registry->GetEntityGrid(), nullptr);
    EXPECT_NE(registry->GetUnitGrid(), nullptr);
    EXPECT_NE(registry->GetTreeGrid(), nullptr);
    const cSpatialGrid::cCellList* filed = registry->GetEntityGrid()->GetCellAt(2999.0f, 2999.0f);
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(*filed, std::vector<cEntityHandle>{house->GetHandle()});
    EXPECT_TRUE(CellHolds(2999.0f, 2999.0f, *house));

    // Reset frees the object grid and the three registry grids but leaves the registry and the
    // house alive, so both can be used again below.
    Mission()->Reset();
    EXPECT_EQ(Grid(), nullptr);
    EXPECT_EQ(registry->GetEntityGrid(), nullptr);
    EXPECT_EQ(registry->GetUnitGrid(), nullptr);
    EXPECT_EQ(registry->GetTreeGrid(), nullptr);
    // Its cell pair went with the grid: a new grid files it afresh.
    EXPECT_EQ(house->GetGridCellX(), -1);
    Mission()->BuildLevelGrids(VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(3000.0f, 3000.0f, 0.0f));
    ASSERT_NE(registry->GetEntityGrid(), nullptr);
    filed = registry->GetEntityGrid()->GetCellAt(2999.0f, 2999.0f);
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(*filed, std::vector<cEntityHandle>{house->GetHandle()});
    // Frees the second set of grids as well; the fixture's own teardown names only the object
    // grid.
    Mission()->Reset();
}
