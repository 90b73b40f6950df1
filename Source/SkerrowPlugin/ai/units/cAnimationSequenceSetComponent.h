#pragma once
#include "entities/tComponentManager2.h"
#include "entities/tComponentRecord2.h"

#include <cstdint>

class cMachineGunAI;

// A soldier's scripted animation list: the script appends entries, then the list plays them
// in order, each for its time (or until the animation has played out) at its own speed.
struct cAnimationSequenceSetComponent : tComponentRecord2<cMachineGunAI>
{
    static constexpr int MAX_ENTRIES = 32;
    // A duration meaning "until the animation has played out".
    static constexpr float UNTIL_DONE = -999.0f;

    struct cEntry
    {
        int32_t mAnimState = 0;
        float mDuration = UNTIL_DONE;
        float mSpeed = 1.0f;
    };

    cEntry mEntries[MAX_ENTRIES];
    int32_t mCount = 0;
    bool mPlaying = false;
    bool mLoop = false;
    bool mEntryLooping = false;   // the entry's animation repeats rather than playing once
    int32_t mCurrent = 0;
    float mTimeLeft = 0.0f;

    void OnCreate();
    void Update(float dtSeconds);
    // A duration of 0 is stored as UNTIL_DONE. False (nothing added) when the list is full or
    // a value is not a number.
    [[nodiscard]] bool Add(int32_t animState, float duration, float speed);
    // From the first entry; nothing plays for an empty list.
    void Start(bool loop);

private:
    void Begin(int32_t entry);
};

extern template class tComponentManager2<cAnimationSequenceSetComponent>;
