#pragma once
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisVector_cl.h"

// A named point from which waves and supply drops pick where things appear. Abstract:
// the level places its concrete kinds (Random_Point); the scene owns them.
class cRandomPosition : public VisBaseEntity_cl
{
    V_DECLARE_DYNCREATE(cRandomPosition)
    V_DECLARE_VARTABLE(cRandomPosition)

public:
    cRandomPosition() = default;

    // Where the thing picked at this point appears.
    virtual VisVector_cl GetRandomPosition() const = 0;
};
