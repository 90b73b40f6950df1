#pragma once
#include "ai/cAiArea.h"

// An area with no sizes of its own, created by class name where a unit stands; it has no
// editor shape.
class cStandingArea : public cAiArea
{
    V_DECLARE_DYNCREATE(cStandingArea)
    V_DECLARE_VARTABLE(cStandingArea)

public:
    cStandingArea() = default;

    // The area's record only.
    void Serialize(VArchive& archive) override;
};
