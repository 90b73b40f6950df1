#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentRecord2.h"

#include <cstdint>

class cAiArea;
class cAiUnit;

// Waits for its unit to walk into the watched area, then gives the unit that area and the
// behaviour kept with it, and removes itself. A unit that dies or an area that goes ends
// the wait.
struct cAutoAreaChange : tComponentRecord2<cAiUnit>
{
    cEntityHandle mArea;
    int32_t mBehaviour = 0;
    int32_t mSubscription = -1;    // the unit's event subscription that set the record up

    void OnCreate();
    void Update(float dtSeconds);
    void Set(const cAiArea* area, int behaviour);
    cAiArea* GetArea() const;
};
