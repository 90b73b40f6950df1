#include "ai/cAutoAreaChange.h"

#include "ai/cAiArea.h"

template class tComponentManager2<cAutoAreaChange>;

void cAutoAreaChange::OnCreate()
{
    mArea.Clear();
    mBehaviour = 0;
    mSubscription = nullptr;
}

cAiArea* cAutoAreaChange::GetArea() const { return dynamic_cast<cAiArea*>(mArea.Get()); }

void cAutoAreaChange::SetArea(const cAiArea* area) { mArea.Set(area); }

bool cAutoAreaChange::HoldsArea(const cAiArea* area) const
{
    // A name that found no area gives null on both sides, as the mission passes it.
    return GetArea() == area;
}
