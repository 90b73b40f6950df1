#include "render/TreeWave.h"

#include <cmath>

namespace
{
float gTreeWaveRadius = TREE_WAVE_DEFAULT_RADIUS;
}

float TreeWave_GetRadius() { return gTreeWaveRadius; }

bool TreeWave_SetRadius(float radius)
{
    if (!std::isfinite(radius))
        return false;
    gTreeWaveRadius = radius < 0.0f ? 0.0f : radius;
    return true;
}
