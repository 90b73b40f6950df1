#pragma once
#include "entities/cRefTargetEntity.h"

// A level's water surface (editor shape Water_Surface): its height is the level's water height.
// The mission takes the one named by SetWaterName, else the scene's first. The scene owns it.
class cWaterSurface : public cRefTargetEntity
{
    V_DECLARE_DYNCREATE(cWaterSurface)
    V_DECLARE_VARTABLE(cWaterSurface)

public:
    cWaterSurface();
    ~cWaterSurface() override;

    // Surfaces made and not yet destroyed. With none, no walk of the entity list can find
    // one: bullets, drivers and buoyancy ask for the water every step in a level without it.
    static int GetExistingCount() { return sExistingCount; }

private:
    static inline int sExistingCount = 0;
};
