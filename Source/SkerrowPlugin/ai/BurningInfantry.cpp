#include "ai/BurningInfantry.h"

#include "ai/cAiArea.h"
#include "core/DebugLog.h"

namespace
{
int gIgniteCount = 0;
}

void BurningInfantry_Ignite(const VisVector_cl& position, cAiArea& area)
{
    ++gIgniteCount;
    DebugLog("Area %s: burning infantry asked for at (%g, %g, %g)", area.GetObjectKey(), position.x, position.y,
             position.z);
}

int BurningInfantry_GetIgniteCount() { return gIgniteCount; }
