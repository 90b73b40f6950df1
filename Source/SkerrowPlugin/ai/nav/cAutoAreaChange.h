#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include <cstdint>

class cAiArea;
class cAiUnit;
class cEventSubscribe;

// The area a unit is to take, with a behaviour, once it stands inside it; set by the
// mission's change-area-on-enter command and restored after each respawn. The unit holds
// the record; the subscription it keeps lives in the unit's respawn subscriptions. A unit
// that is not alive or an area that goes ends the wait.
class cAutoAreaChange : public tComponentRecord2<cAiUnit>
{
public:
    void OnCreate();
    void Update(float dtSeconds);

    cAiArea* GetArea() const;
    void SetArea(const cAiArea* area);
    bool HoldsArea(const cAiArea* area) const;

    cEntityHandle mArea;                         // areas can go away: resolved at every use
    int32_t mBehaviour = 0;
    cEventSubscribe* mSubscription = nullptr;    // owned by the respawn subscriptions
};

extern template class tComponentManager2<cAutoAreaChange>;
