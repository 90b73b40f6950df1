#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

class cBaseEntity;

// Kills its entity once a delay has run out (a chain explosion reaching it). The zero-HP
// message goes out half a second ahead with the time left as its network delay, so every
// peer applies it when the delay runs out. The component removes itself then, or once its
// entity is gone.
class cDelayKillComponent : public tComponentRecord2<cBaseEntity>
{
public:
    static constexpr float SEND_AHEAD_SECONDS = 0.5f;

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
