#pragma once
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

class cAiUnit;

// Once a rendered frame (update group B): the unit's weapon searchlights follow their weapons.
struct cReflectorComponent : tComponentRecord2<cAiUnit>
{
    static constexpr eComponentGroup UPDATE_GROUP = eComponentGroup::B;
    void Update(float dtSeconds);
};

extern template class tComponentManager2<cReflectorComponent>;
