#pragma once
#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

// One playing slot of a sound event: a cue plays into its instance, and the instance
// tells whether its sound still runs.
class cSoundInstance
{
public:
    cSoundInstance() = default;
    cSoundInstance(const cSoundInstance&) = default;
    cSoundInstance& operator=(const cSoundInstance&) = default;
    // The manager forgets it: a sound that followed an owner stops following it, and one it
    // played plays on by itself.
    ~cSoundInstance();

    // Not started (free to play into) when the event would not start; an event the sound data
    // lacks plays silently and counts as started.
    void Start(const char* eventName);
    // Ends the event (letting it fade out as it defines unless `immediate`); the instance is
    // free again.
    void Stop(bool immediate = false);
    // A held event keeps its place while paused.
    void Pause();
    void Resume();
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

    // Kept by the sound manager while it holds the instance (an event it plays, an owner it
    // follows); never copied: a copy is another instance.
    struct cManagerMark
    {
        cManagerMark() = default;
        cManagerMark(const cManagerMark&) {}
        cManagerMark& operator=(const cManagerMark&) { return *this; }
        bool mOn = false;
    };
    mutable cManagerMark mAttached;
    mutable cManagerMark mLive;

private:
    VString mEventName;
    bool mStarted = false;
    bool mPaused = false;
    int mStartCount = 0;
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f};
};

// Event names longer than this are refused (warned): the sound data keeps names this short.
constexpr int SOUND_EVENT_NAME_MAX = 63;
// True for a name that fits; a longer one is warned about, naming `what`.
bool SoundEventName_Fits(const char* name, const char* what);

// Plays the event the settings name under `key` of `group` into the instance; nothing plays
// for a key that is absent or empty. True when it started.
bool PlaySettingsSound(const char* group, const char* key, cSoundInstance& instance);
