#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

class cBaseEntity;

// Kills its entity once a delay has run out (a chain explosion reaching it). The kill goes
// out as the usual zero-HP message; an invulnerable entity survives it. The component
// removes itself after the kill, or once its entity is gone.
class cDelayKillComponent : public tComponentRecord2<cBaseEntity>
{
public:
    // Takes the delay when none is set or it is sooner than the current one, then counts
    // down once with no time passed (a zero delay kills at once). Ignored after the kill.
    void SetDelay(float delaySeconds);
    void OnCreate();
    void Update(float dtSeconds);

    float GetDelaySeconds() const { return mDelaySeconds; }
    bool HasKilled() const { return mKillSent; }

private:
    // The entity's own handle: a record outliving its entity must not reach through mOwner.
    cEntityHandle mOwnerHandle;
    void CountDown(float dtSeconds);

    float mDelaySeconds = -1.0f;   // negative: none yet
    bool mKillSent = false;
};

extern template class tComponentManager2<cDelayKillComponent>;
