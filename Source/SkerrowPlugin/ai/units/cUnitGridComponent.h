#pragma once
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

class cAiUnit;
class cSpatialGrid;

// Keeps an active, living unit in its cell of the unit registry's unit grid, step by step,
// so the unit searches find it.
struct cUnitGridComponent : tComponentRecord<cAiUnit>
{
    cSpatialGrid* mGrid = nullptr;   // the grid the owner is filed in; null until known

    void OnCreate();
    void OnClear();
    void Update(float dtSeconds);
};

class cUnitGridComponentManager final : public tComponentManager<cUnitGridComponent, cAiUnit, 1024>
{
public:
    cUnitGridComponentManager() : tComponentManager("cUnitGridComponent") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }

    static cUnitGridComponentManager& Instance();
};

// The catalogue's getter for the manager.
cComponentManagerBase* UnitGrid_GetManager();
// The registry's unit grid; null without registry or grid.
cSpatialGrid* UnitGrid_Get();
