/*
 * Tests a unit against a watched area at each update and, once it is inside, hands over area and
 * behaviour and drops the record. OnCreate leaves the area empty, so Set must come before the
 * first update, or that update removes the record.
 */
#include "ai/cAutoAreaChange.h"

#include "ai/cAiArea.h"
#include "ai/cAiUnit.h"
#include "entities/tComponentManager2.h"

void cAutoAreaChange::OnCreate()
{
    mArea.Clear();
    mBehaviour = 0;
    mSubscription = -1;
}

void cAutoAreaChange::Set(const cAiArea* area, int behaviour)
{
    mArea.Set(area);
    mBehaviour = behaviour;
}

cAiArea* cAutoAreaChange::GetArea() const { return dynamic_cast<cAiArea*>(mArea.Get()); }

void cAutoAreaChange::Update(float)
{
    cAiArea* area = GetArea();
    if (!mOwner || !area || !mOwner->IsAlive())
    {
        // The walk sweeps the slot afterwards.
        tComponentManager2<cAutoAreaChange>::Instance().Remove(mIndex, mSerial, true);
        return;
    }
    // An inactive unit does not end the wait: the record stays and tests again at the next update.
    if (!mOwner->IsActive() || !area->IsInside(mOwner->GetPosition()))
        return;
    mOwner->SetArea(area, false);
    mOwner->SetStateMachine(mBehaviour);
    tComponentManager2<cAutoAreaChange>::Instance().Remove(mIndex, mSerial, true);
}
