#pragma once
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include <cstdint>

class cAiUnit;

// A unit that arrives along its birth path (its "mBirthPathKey"). The walk along the path is
// not run yet: the record holds the path's key and the script's force flag, which makes the
// birth start at once.
struct cBirthPathComponent : tComponentRecord2<cAiUnit>
{
    uint8_t mForce = 0;

    void OnCreate() { mForce = 0; }
    void Force() { mForce = 1; }
    bool IsForced() const { return mForce != 0; }
};

extern template class tComponentManager2<cBirthPathComponent>;
