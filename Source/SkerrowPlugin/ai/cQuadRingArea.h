#pragma once
#include "ai/cAiArea.h"

// The band between two rectangles around the area's position; the inner one is the outer
// one shrunk by the ring width.
class cQuadRingArea : public cAiArea
{
    V_DECLARE_DYNCREATE(cQuadRingArea)
    V_DECLARE_VARTABLE(cQuadRingArea)

public:
    cQuadRingArea() = default;

    // The area's record, then the sizes as floats in table order.
    void Serialize(VArchive& archive) override;

    // Zero until the editor's defaults or a level give the sizes.
    float mRingWidth = 0.0f;
    float mLength = 0.0f;
    float mWidth = 0.0f;
};
