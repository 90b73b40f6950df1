#pragma once
#include "ai/cAiArea.h"

// The band between two circles around the area's position.
class cCircleRingArea : public cAiArea
{
    V_DECLARE_DYNCREATE(cCircleRingArea)
    V_DECLARE_VARTABLE(cCircleRingArea)

public:
    cCircleRingArea() = default;

    // The area's record, then the sizes as floats in table order.
    void Serialize(VArchive& archive) override;

    float mRadiusOuter = 2.0f;
    float mRadiusInner = 1.0f;
};
