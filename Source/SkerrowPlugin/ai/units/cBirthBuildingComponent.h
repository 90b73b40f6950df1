#pragma once
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include <cstdint>

class cAiUnit;
class cStaticBaseEntity;

// A unit born from a building: it waits inside until it has a target, then walks out.
struct cBirthBuildingComponent : tComponentRecord2<cAiUnit>
{
    uint8_t mBuildingToResolve = 1;
    uint8_t mLeaving = 0;       // the way out has been planned

    void OnCreate()
    {
        mBuildingToResolve = 1;
        mLeaving = 0;
    }
    void Update(float dtSeconds);
};

extern template class tComponentManager2<cBirthBuildingComponent>;

tComponentManager2<cBirthBuildingComponent>& BirthBuilding_GetManager();

// A destroyed birth building: units still inside die with it, born ones never come back.
void BirthBuildings_OnBuildingDestroyed(const cStaticBaseEntity& building);
