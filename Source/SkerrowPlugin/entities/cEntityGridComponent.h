#pragma once
#include "entities/tComponentManager.h"
#include "entities/tComponentRecord.h"

class cBaseEntity;
class cSpatialGrid;

// Keeps a moving base entity in its cell of the unit registry's entity grid, step by step.
struct cEntityGridComponent : tComponentRecord<cBaseEntity>
{
    cSpatialGrid* mGrid = nullptr;   // the grid the owner is filed in; null until known

    void OnCreate();
    void OnClear();
    void Update(float dtSeconds);
};

class cEntityGridComponentManager final : public tComponentManager<cEntityGridComponent, cBaseEntity, 1024>
{
public:
    cEntityGridComponentManager() : tComponentManager("cEntityGridComponent") {}
    void Update(float dtSeconds) override { UpdateAll(dtSeconds); }

    static cEntityGridComponentManager& Instance();
};

// The catalogue's getter for the manager.
cComponentManagerBase* EntityGrid_GetManager();
// The registry's entity grid; null without registry or grid.
cSpatialGrid* EntityGrid_Get();
