#pragma once
#include "entities/cImpulseComponent.h"

// The pushes a unit takes (blasts against a helicopter): impulse components in a manager of
// their own, beside the general one, made on a unit's first push.
class cUnitImpulseComponent final : public cImpulseComponent
{
public:
    void Update(float dtSeconds);
};

extern template class tComponentManager2<cUnitImpulseComponent>;

// The unit managers' storage: the first use makes and registers it.
tComponentManager2<cUnitImpulseComponent>& UnitImpulse_GetManager();
