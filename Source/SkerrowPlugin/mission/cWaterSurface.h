#pragma once
#include "entities/cRefTargetEntity.h"

// A level's water surface (editor shape Water_Surface): its height is the level's water height.
// The mission takes the one named by SetWaterName, else the scene's first. The scene owns it.
class cWaterSurface : public cRefTargetEntity
{
    V_DECLARE_DYNCREATE(cWaterSurface)
    V_DECLARE_VARTABLE(cWaterSurface)

public:
    cWaterSurface() = default;
};
