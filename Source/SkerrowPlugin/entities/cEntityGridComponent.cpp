/*
 * Keeps an entity filed in the shared spatial grid's cell for its position, moving it on update
 * and taking it out on clear.
 */
#include "entities/cEntityGridComponent.h"

#include "ai/units/cUnitRegistry.h"
#include "entities/cBaseEntity.h"
#include "entities/cSpatialGrid.h"

void cEntityGridComponent::OnCreate() { mGrid = EntityGrid_Get(); }

void cEntityGridComponent::OnClear()
{
    // The registry goes before the managers at shutdown: then there is no cell to leave.
    mGrid = EntityGrid_Get();
    if (mGrid && mOwner)
        mGrid->LeaveCell(mOwner, mOwner->GetGridCell());
}

void cEntityGridComponent::Update(float)
{
    // The stored grid and the current one are both passed, as the registry's grid may have changed
    // since the last step.
    if (mOwner)
        cSpatialGrid::StepMember(mGrid, EntityGrid_Get(), mOwner, mOwner->GetPosition(), mOwner->GetGridCell());
}

cEntityGridComponentManager& cEntityGridComponentManager::Instance()
{
    static cEntityGridComponentManager manager;
    return manager;
}

cComponentManagerBase* EntityGrid_GetManager() { return &cEntityGridComponentManager::Instance(); }

cSpatialGrid* EntityGrid_Get()
{
    // Looked up afresh on each call; null when there is no registry.
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    return registry ? registry->GetEntityGrid() : nullptr;
}
