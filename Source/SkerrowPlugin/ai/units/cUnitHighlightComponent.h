#pragma once
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include "Vision/VisVector_cl.h"

class cAiUnit;

// The pulsing highlight that marks a unit for the local player: it follows the unit at its
// highlight height and breathes between its base size and 1.4 times that.
struct cUnitHighlightComponent : tComponentRecord2<cAiUnit>
{
    static constexpr float PULSE_SPEED = 4.5f;

    float mHeight = 0.0f;        // above the unit's position
    float mBaseSize = 1.0f;
    float mPhase = 0.0f;
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f};
    float mSize = 1.0f;

    void Update(float dtSeconds);
};

extern template class tComponentManager2<cUnitHighlightComponent>;
