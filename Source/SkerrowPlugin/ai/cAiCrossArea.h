#pragma once
#include "ai/cAiArea.h"

// Two crossing bars around the area's position, turned with the entity.
class cAiCrossArea : public cAiArea
{
    V_DECLARE_DYNCREATE(cAiCrossArea)
    V_DECLARE_VARTABLE(cAiCrossArea)

public:
    cAiCrossArea() = default;

    // The area's record, then the sizes as floats in table order.
    void Serialize(VArchive& archive) override;

    float mLength = 1.0f;
    float mWidth = 1.0f;
    float mLength2 = 1.0f;
    float mWidth2 = 1.0f;
};
