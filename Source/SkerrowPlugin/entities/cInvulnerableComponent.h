#pragma once
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

class cBaseEntity;

// A time during which its entity takes no damage: the entity is invulnerable from the
// record's creation until the time has run out or the record is removed.
struct cInvulnerableComponent : tComponentRecord2<cBaseEntity>
{
    float mTimeLeft = 0.0f;

    void OnCreate();
    void OnClear();
    void Update(float dtSeconds);
    // A negative or broken time counts as none: the record goes at its next step.
    void SetTime(float seconds);
};

extern template class tComponentManager2<cInvulnerableComponent>;
