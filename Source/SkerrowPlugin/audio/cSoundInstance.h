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
    // free again. The only way back to not started: an event that ends by itself leaves it started.
    void Stop(bool immediate = false);
    // A held event keeps its place while paused.
    void Pause();
    void Resume();
    bool IsPaused() const { return mPaused; }
    bool IsStarted() const { return mStarted; }
    void SetStarted(bool started) { mStarted = started; }
    // The event still sounds (false without an event or a sound system).
    bool IsPlaying() const;
    const char* GetEventName() const { return mEventName.AsChar(); }
    int GetStartCount() const { return mStartCount; }
    // Where a 3D sound plays from, sent with the instance's velocity and orientation; a position
    // that is not finite is ignored.
    void SetPosition(const VisVector_cl& position);
    const VisVector_cl& GetPosition() const { return mPosition; }
    const VisVector_cl& GetVelocity() const { return mVelocity; }
    const VisVector_cl& GetOrientation() const { return mOrientation; }
    // Kept even without an event; a value that is no number is ignored.
    void SetVolume(float volume);
    float GetVolume() const { return mVolume; }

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
    friend class cSoundTemplate;   // a template plays into the instance and hands it its place
    VString mEventName;
    bool mStarted = false;
    bool mPaused = false;
    int mStartCount = 0;
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f};
    VisVector_cl mVelocity{0.0f, 0.0f, 0.0f};
    VisVector_cl mOrientation{0.0f, 0.0f, 0.0f};
    float mVolume = 1.0f;
};

// Event names longer than this are refused (warned): the sound data keeps names this short.
constexpr int SOUND_EVENT_NAME_MAX = 63;
// True for a name that fits; a longer one is warned about, naming `what`.
bool SoundEventName_Fits(const char* name, const char* what);

// Plays the event the settings name under `key` of `group` into the instance (or as a one-shot
// for null); nothing plays for a key that is absent or empty. True when it started.
bool PlaySettingsSound(const char* group, const char* key, cSoundInstance* instance);
inline bool PlaySettingsSound(const char* group, const char* key, cSoundInstance& instance)
{
    return PlaySettingsSound(group, key, &instance);
}
// Plays the named event into the instance, with the voice-line callback when asked.
bool PlayEventSound(const char* eventName, cSoundInstance* instance, bool withCallback);
