#include "ai/nav/cAutoAreaChange.h"

#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"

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

void cAutoAreaChange::Update(float)
{
    cAiArea* area = GetArea();
    if (!mOwner || !area || !mOwner->IsAlive())
    {
        // The walk sweeps the slot afterwards.
        tComponentManager2<cAutoAreaChange>::Instance().Remove(mIndex, mSerial, true);
        return;
    }
    if (!mOwner->IsActive() || !area->IsInside(mOwner->GetPosition()))
        return;
    mOwner->SetArea(area, false);
    (void)mOwner->ChangeStateMachine(mBehaviour, false);
    tComponentManager2<cAutoAreaChange>::Instance().Remove(mIndex, mSerial, true);
}
