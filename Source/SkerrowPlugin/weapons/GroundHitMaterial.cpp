/*
 * Holds one process-wide material number for ground impacts; the setter refuses values outside
 * em_Ignore up to, but not including, em_Last.
 */
#include "weapons/GroundHitMaterial.h"

#include "physics/EffectEnums.h"

namespace
{
int gGroundHitMaterial = em_Ground;
}

int GetGroundHitMaterial() { return gGroundHitMaterial; }

bool SetGroundHitMaterial(int material)
{
    // The effect tables are indexed by it.
    if (material < em_Ignore || material >= em_Last)
        return false;
    gGroundHitMaterial = material;
    return true;
}

void ResetGroundHitMaterial() { gGroundHitMaterial = em_Ground; }
