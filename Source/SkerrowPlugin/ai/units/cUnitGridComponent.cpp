/*
 * Files a unit in the registry's unit grid. The grid is looked up afresh on create, on each step
 * and on clear, since the registry may replace or free it in between.
 */
#include "ai/units/cUnitGridComponent.h"

#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cSpatialGrid.h"

void cUnitGridComponent::OnCreate() { mGrid = UnitGrid_Get(); }

void cUnitGridComponent::OnClear()
{
    // The registry goes before the managers at shutdown: then there is no cell to leave.
    mGrid = UnitGrid_Get();
    if (mGrid && mOwner)
        mGrid->LeaveCell(mOwner, mOwner->GetUnitGridCell());
}

void cUnitGridComponent::Update(float)
{
    // The remembered grid goes in beside the current one, since CreateLookupTables may have
    // replaced it since the last step.
    if (mOwner)
        cSpatialGrid::StepMember(mGrid, UnitGrid_Get(), mOwner, mOwner->GetPosition(), mOwner->GetUnitGridCell());
}

cUnitGridComponentManager& cUnitGridComponentManager::Instance()
{
    static cUnitGridComponentManager manager;
    return manager;
}

cComponentManagerBase* UnitGrid_GetManager() { return &cUnitGridComponentManager::Instance(); }

cSpatialGrid* UnitGrid_Get()
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    return registry ? registry->GetUnitGrid() : nullptr;
}
