#pragma once
#include "ai/cAiArea.h"

// A round area: every point within the radius of its centre.
class cAiCircleArea : public cAiArea
{
    V_DECLARE_DYNCREATE(cAiCircleArea)
    V_DECLARE_VARTABLE(cAiCircleArea)

public:
    cAiCircleArea() = default;

    // The area's record, then the sizes as floats in table order.
    void Serialize(VArchive& archive) override;

    float mRadius = 1.0f;
};
