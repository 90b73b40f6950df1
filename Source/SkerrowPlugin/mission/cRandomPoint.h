#pragma once
#include "mission/cRandomPosition.h"

// A random position that is exactly where it was placed. Created only as the level
// shape Random_Point; the scene owns it.
class cRandomPoint : public cRandomPosition
{
    V_DECLARE_DYNCREATE(cRandomPoint)
    V_DECLARE_VARTABLE(cRandomPoint)

public:
    cRandomPoint() = default;

    VisVector_cl GetRandomPosition() const override { return GetPosition(); }
};
