/*
 * Checks that entities are filed in the right cell of the level's spatial grids and leave no
 * handle behind. A grid component record makes its manager refile a moving entity on Update;
 * loading or activation files an entity directly. The grids, one for entities and one for units,
 * come from cUnitRegistry, and the record managers are global, so the fixture resets the managers
 * around each test and frees the lookup tables after it. A cell index is the position divided by
 * 1024, rounded down, or -1 for an entity in no cell.
 */
#include "entities/cEntityGridComponent.h"

#include "entities/StaticEntityTestSupport.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitGridComponent.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cBaseEntity.h"
#include "entities/cComponentManagerBase.h"
#include "entities/cEntityAttachment.h"
#include "entities/cSpatialGrid.h"
#include "entities/cStaticBaseEntity.h"
#include "entities/tComponentManagerTable.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class EntityGridFixture : public StaticEntityFixture
{
protected:
    EntityGridFixture() : StaticEntityFixture("") {}

    void SetUp() override
    {
        StaticEntityFixture::SetUp();
        ASSERT_NE(Registry(), nullptr);
        ComponentManagers_ResetAll();
    }

    void TearDown() override
    {
        // Comes before the tables are freed, because the reset takes filed entities out of their
        // cells and so works on the grids.
        ComponentManagers_ResetAll();
        if (Registry())
            Registry()->FreeLookupTables();
        StaticEntityFixture::TearDown();
    }

    static cUnitRegistry* Registry() { return cUnitRegistry::Instance(); }

    // 0 .. 3000 in x and y: three cells of 1024 each way, the last ones partial.
    static void BuildGrids()
    {
        ASSERT_TRUE(Registry()->CreateLookupTables(VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(3000.0f, 3000.0f, 0.0f),
                                                   cUnitRegistry::GRID_CELL_SIZE));
    }

    // Asks for exactly one entry, so an entity filed twice in the cell fails as well. A missing
    // grid or cell counts as not held.
    static bool CellHolds(const cSpatialGrid* grid, int32_t cx, int32_t cy, const cRefTargetEntity& entity)
    {
        const cSpatialGrid::cCellList* cell = grid ? grid->GetCell(cx, cy) : nullptr;
        return cell && std::count(cell->begin(), cell->end(), entity.GetHandle()) == 1;
    }

    // Entries of the entity anywhere in the grid.
    static int Entries(const cSpatialGrid* grid, const cRefTargetEntity& entity)
    {
        // Adding up over the grid shows stale entries too: 1 means filed once, 2 could mean the
        // old cell was not cleared. The grid must not be null here, unlike in CellHolds.
        int found = 0;
        const cGridLayout& layout = grid->GetLayout();
        for (uint32_t cy = 0; cy < layout.GetHeight(); ++cy)
            for (uint32_t cx = 0; cx < layout.GetWidth(); ++cx)
                if (const cSpatialGrid::cCellList* cell = grid->GetCell(cx, cy))
                    found += static_cast<int>(std::count(cell->begin(), cell->end(), entity.GetHandle()));
        return found;
    }

    static void Step() { cEntityGridComponentManager::Instance().Update(0.05f); }

    cBaseEntity* MakeEntity(float x, float y)
    {
        return Create<cStaticBaseEntity>("cStaticBaseEntity", VisVector_cl(x, y, 0.0f));
    }
};
}  // namespace

TEST_F(EntityGridFixture, BothGridManagersAreListedForEveryStepUnderTheirCatalogueNames)
{
    const cComponentFrameList& frame = ComponentManagers_GetFrameList();
    std::vector<std::string> names;
    for (int i = 0; i < frame.GetCount(); ++i)
        names.emplace_back(frame.Get(i).GetName());
    ASSERT_FALSE(names.empty());
    // This manager must come first in the step; the unit manager may stand anywhere after it.
    EXPECT_EQ(names.front(), "cEntityGridComponent");
    EXPECT_NE(std::find(names.begin(), names.end(), "cUnitGridComponent"), names.end());
    EXPECT_EQ(cEntityGridComponentManager::Instance().GetCapacity(), 1024u);
    EXPECT_EQ(cUnitGridComponentManager::Instance().GetCapacity(), 1024u);
}

TEST_F(EntityGridFixture, AMovingEntityFollowsItsPositionFromCellToCell)
{
    BuildGrids();
    cSpatialGrid* grid = Registry()->GetEntityGrid();
    cBaseEntity* entity = MakeEntity(100.0f, 100.0f);
    ASSERT_NE(entity, nullptr);
    entity->AddEntityGridComponent();
    ASSERT_TRUE(entity->HasEntityGridComponent());

    Step();
    EXPECT_EQ(entity->GetGridCellX(), 0);
    EXPECT_TRUE(CellHolds(grid, 0, 0, *entity));

    // Into the partial strip at the upper x edge.
    entity->SetPosition(VisVector_cl(2990.0f, 100.0f, 0.0f));
    // 2990 / 1024 = 2.9 gives cell 2. The entity must also leave cell (0, 0), or a search there
    // would still find it.
    Step();
    EXPECT_EQ(entity->GetGridCellX(), 2);
    EXPECT_EQ(entity->GetGridCellY(), 0);
    EXPECT_TRUE(CellHolds(grid, 2, 0, *entity));
    EXPECT_FALSE(CellHolds(grid, 0, 0, *entity));

    // Out of the level and back.
    entity->SetPosition(VisVector_cl(5000.0f, 100.0f, 0.0f));
    // 5000 lies past the upper bound of 3000, so the cell becomes -1. The bound itself still
    // counts as inside: (3000, 3000) below lands in cell (2, 2).
    Step();
    EXPECT_EQ(entity->GetGridCellX(), -1);
    EXPECT_EQ(Entries(grid, *entity), 0);
    entity->SetPosition(VisVector_cl(3000.0f, 3000.0f, 0.0f));
    Step();
    EXPECT_TRUE(CellHolds(grid, 2, 2, *entity));
    EXPECT_EQ(Entries(grid, *entity), 1);
}

TEST_F(EntityGridFixture, ARecordMadeBeforeTheGridsWaitsAStepForThem)
{
    cBaseEntity* entity = MakeEntity(1500.0f, 1500.0f);
    ASSERT_NE(entity, nullptr);
    entity->AddEntityGridComponent();
    Step();   // no grid yet
    BuildGrids();
    Step();   // picks the grid up
    // The step above just took up the grid; filing happens on the next one, where 1500 / 1024 =
    // 1.46 gives cell 1 on both axes.
    EXPECT_EQ(entity->GetGridCellX(), -1);
    Step();
    EXPECT_EQ(entity->GetGridCellX(), 1);
    EXPECT_TRUE(CellHolds(Registry()->GetEntityGrid(), 1, 1, *entity));
}

TEST_F(EntityGridFixture, GridsRebuiltUnderALiveRecordFileTheEntityAfresh)
{
    BuildGrids();
    cBaseEntity* entity = MakeEntity(1500.0f, 1500.0f);
    ASSERT_NE(entity, nullptr);
    entity->AddEntityGridComponent();
    Step();
    ASSERT_EQ(entity->GetGridCellX(), 1);

    BuildGrids();   // the old grid is gone: the record must not reach into it
    // Two steps, as for a record made before the grids: one to take up the new grid, the next to
    // file the entity in it.
    Step();
    Step();
    EXPECT_TRUE(CellHolds(Registry()->GetEntityGrid(), 1, 1, *entity));
    EXPECT_EQ(Entries(Registry()->GetEntityGrid(), *entity), 1);
}

TEST_F(EntityGridFixture, ManagerResetTakesEveryMemberOutOfItsCell)
{
    BuildGrids();
    cSpatialGrid* grid = Registry()->GetEntityGrid();
    std::vector<cBaseEntity*> entities;
    // Three cells of the top row: x gives 0, 1 and 2, while 2999 / 1024 gives row 2 throughout.
    for (float x : {10.0f, 1100.0f, 2500.0f})
    {
        entities.push_back(MakeEntity(x, 2999.0f));
        ASSERT_NE(entities.back(), nullptr);
        entities.back()->AddEntityGridComponent();
    }
    Step();
    for (cBaseEntity* entity : entities)
        ASSERT_EQ(Entries(grid, *entity), 1);

    // The reset has to undo the filing as well as drop the records, or the grid would keep handles
    // that nothing updates.
    ComponentManagers_ResetAll();
    for (cBaseEntity* entity : entities)
    {
        EXPECT_EQ(entity->GetGridCellX(), -1);
        EXPECT_EQ(entity->GetGridCellY(), -1);
        EXPECT_EQ(Entries(grid, *entity), 0);
        EXPECT_FALSE(entity->HasEntityGridComponent());
    }
}

TEST_F(EntityGridFixture, LoadFilesTheEntityAndDeactivationDeathAndDestructionTakeItOut)
{
    BuildGrids();
    cSpatialGrid* grid = Registry()->GetEntityGrid();
    cBaseEntity* loaded = MakeEntity(2100.0f, 50.0f);
    ASSERT_NE(loaded, nullptr);
    // Loading files the entity at once, with no record and no Step; 2100 / 1024 gives 2 and 50 /
    // 1024 gives 0.
    loaded->OnDeserializationCallback();
    EXPECT_TRUE(CellHolds(grid, 2, 0, *loaded));

    loaded->SetActive(false);
    EXPECT_EQ(loaded->GetGridCellX(), -1);
    EXPECT_EQ(Entries(grid, *loaded), 0);
    loaded->SetActive(true);
    EXPECT_TRUE(CellHolds(grid, 2, 0, *loaded));
    EXPECT_FALSE(loaded->HasEntityGridComponent());   // it rides on nothing: it does not move

    // Destroyed while filed: no cell keeps its handle.
    const cEntityHandle handle = loaded->GetHandle();
    Destroy(loaded);
    const cSpatialGrid::cCellList* cell = grid->GetCell(2, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(std::count(cell->begin(), cell->end(), handle), 0);
}

TEST_F(EntityGridFixture, UnitsAreKeptInTheUnitGridWithTheirOwnCell)
{
    BuildGrids();
    auto* unit = Create<cAiUnit>("cAiUnit", VisVector_cl(2500.0f, 2500.0f, 0.0f));
    auto* other = Create<cAiUnit>("cAiUnit", VisVector_cl(2600.0f, 2600.0f, 0.0f));
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(other, nullptr);
    unit->AddUnitGridComponent();
    other->AddUnitGridComponent();
    ASSERT_TRUE(unit->HasUnitGridComponent());
    cUnitGridComponentManager::Instance().Update(0.05f);
    EXPECT_EQ(unit->GetUnitGridCell()[0], 2);
    EXPECT_EQ(unit->GetUnitGridCell()[1], 2);
    EXPECT_TRUE(CellHolds(Registry()->GetUnitGrid(), 2, 2, *unit));
    // The two grids are separate: a unit's record leaves the entity grid, and the cell indexes
    // that go with it, untouched.
    EXPECT_EQ(Entries(Registry()->GetEntityGrid(), *unit), 0);
    EXPECT_EQ(unit->GetGridCellX(), -1);

    unit->RemoveUnitGridComponent();
    EXPECT_FALSE(unit->HasUnitGridComponent());
    EXPECT_EQ(unit->GetUnitGridCell()[0], -1);
    EXPECT_EQ(Entries(Registry()->GetUnitGrid(), *unit), 0);

    // A unit destroyed with its record leaves no record and no entry behind.
    const cEntityHandle otherHandle = other->GetHandle();
    Destroy(other);
    EXPECT_EQ(cUnitGridComponentManager::Instance().GetCount(), 0u);
    const cSpatialGrid::cCellList* cell = Registry()->GetUnitGrid()->GetCell(2, 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(std::count(cell->begin(), cell->end(), otherHandle), 0);
    // An update after the destruction must find no record that still refers to the unit.
    cUnitGridComponentManager::Instance().Update(0.05f);
}

TEST_F(EntityGridFixture, ARiderGetsAGridComponentWhenItIsActivated)
{
    BuildGrids();
    cBaseEntity* carrier = MakeEntity(100.0f, 100.0f);
    cBaseEntity* rider = MakeEntity(120.0f, 100.0f);
    ASSERT_NE(carrier, nullptr);
    ASSERT_NE(rider, nullptr);
    ASSERT_TRUE(EntityAttachments_SetParent(EntityAttachments_Get(), *rider, carrier));
    // The component is handed out on activation, so the link to the carrier has to be made before
    // this switch off and on. No Step is needed for the first filing.
    rider->SetActive(false);
    rider->SetActive(true);
    EXPECT_TRUE(rider->HasEntityGridComponent());
    EXPECT_TRUE(CellHolds(Registry()->GetEntityGrid(), 0, 0, *rider));
    // Detached again so that teardown starts without a link between the two entities.
    ASSERT_TRUE(EntityAttachments_SetParent(EntityAttachments_Get(), *rider, nullptr));
}
