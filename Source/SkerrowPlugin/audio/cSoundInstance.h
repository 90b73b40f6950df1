#pragma once
#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

// One playing slot of a sound event: a cue plays into its instance, and the instance
// tells whether its sound still runs.
class cSoundInstance
{
public:
    void Start(const char* eventName);
    void Stop()
    {
        mStarted = false;
        mPaused = false;
    }
    // A held event keeps its place while paused.
    void Pause() { mPaused = mStarted; }
    void Resume() { mPaused = false; }
    bool IsPaused() const { return mPaused; }
    bool IsStarted() const { return mStarted; }
    // Once a step. With no sound device an event has no length: it is over at the step
    // after it started.
    void Update()
    {
        if (!mPaused)
            mStarted = false;
    }
    const char* GetEventName() const { return mEventName.AsChar(); }
    int GetStartCount() const { return mStartCount; }
    // Where a 3D sound plays from; a position that is not finite is ignored.
    void SetPosition(const VisVector_cl& position);
    const VisVector_cl& GetPosition() const { return mPosition; }

private:
    VString mEventName;
    bool mStarted = false;
    bool mPaused = false;
    int mStartCount = 0;
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f};
};

// Plays the event the settings name under `key` of `group` into the instance; nothing plays
// for a key that is absent or empty. True when it started.
bool PlaySettingsSound(const char* group, const char* key, cSoundInstance& instance);
