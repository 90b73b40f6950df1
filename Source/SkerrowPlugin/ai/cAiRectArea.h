#pragma once
#include "ai/cAiArea.h"

// A rectangle around the area's position, turned with the entity.
class cAiRectArea : public cAiArea
{
    V_DECLARE_DYNCREATE(cAiRectArea)
    V_DECLARE_VARTABLE(cAiRectArea)

public:
    cAiRectArea() = default;

    // The area's record, then the sizes as floats in table order.
    void Serialize(VArchive& archive) override;

    float mLength = 1.0f;
    float mWidth = 1.0f;
};
