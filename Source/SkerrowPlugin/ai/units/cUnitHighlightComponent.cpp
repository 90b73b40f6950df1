#include "ai/units/cUnitHighlightComponent.h"

#include "ai/units/cAiUnit.h"
#include "entities/tComponentManagerTable.h"

#include <cmath>

template class tComponentManager2<cUnitHighlightComponent>;

void cUnitHighlightComponent::Update(float)
{
    if (!mOwner)
        return;
    mPosition = mOwner->GetPosition();
    mPosition.z += mHeight;
    mPhase += COMPONENT_STEP_SECONDS * PULSE_SPEED;
    // The phase stays small so the pulse keeps its precision over a long level.
    constexpr float TWO_PI = 6.28318531f;
    if (mPhase > TWO_PI)
        mPhase -= TWO_PI;
    mSize = mBaseSize * (1.0f + 0.2f * (std::sin(mPhase) + 1.0f));
}
