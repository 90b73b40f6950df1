#pragma once
#include "entities/cEntityHandle.h"
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include <cstdint>

class cAiArea;
class cAiUnit;

// A unit that arrives along its birth path (its "mBirthPathKey", a spline path or a chain of
// path nodes): it waits where it was placed until it sees its first enemy, or the mission
// forces the birth, then its driver walks it to the path's end; after that the unit thinks
// and behaves as any other and the record goes. Paused while the unit is inactive.
struct cBirthPathComponent : tComponentRecord2<cAiUnit>
{
    static constexpr int32_t STATE_WAITING = 0;
    static constexpr int32_t STATE_WALKING = 1;
    static constexpr int32_t STATE_DONE = 2;

    cEntityHandle mPath;          // areas can go away: resolved at every use
    int32_t mState = STATE_WAITING;
    uint8_t mForce = 0;

    // Looks the path up; a unit without a path name is born at once.
    void OnCreate();
    void Update(float dtSeconds);

    void Force() { mForce = 1; }
    bool IsForced() const { return mForce != 0; }
    bool IsDone() const { return mState == STATE_DONE; }
    // The spline path of the unit's path name, else its path-node chain; null while none is found.
    cAiArea* GetPath() const;
    // The lookup again: the path may be read after the unit, or placed later.
    bool ResolvePath();
};

extern template class tComponentManager2<cBirthPathComponent>;
