#pragma once
#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

class cSoundInstance;

// What to play: an event (named, or taken from a settings key), where, how loud and whether
// voice lines are fed into it. Owners keep one by value and play it as a one-shot or into an
// instance of their own.
class cSoundTemplate
{
public:
    static constexpr int TEXT_CHARS = 64;   // event name, settings section and key, with the zero

    cSoundTemplate() = default;
    explicit cSoundTemplate(const char* eventName);

    // A new name clears the volume and the position; the same name changes nothing. A name over
    // 63 characters is refused (warned): the template keeps the name it had.
    void SetEventName(const char* name);
    // The event named by `key` of `section` in the settings (empty for a missing key); asked
    // again with the same section and key, the settings are not read again.
    void SetFromSettings(const char* section, const char* key);
    // Placed templates send their position, velocity and orientation when they start.
    void SetPosition(const VisVector_cl& position);
    // Applied at play to a placed template; below 0 the event keeps its own volume.
    void SetVolume(float volume) { mVolume = volume; }
    // The event gets the voice-line callback when it starts.
    void EnableCallback() { mCallback = true; }
    // A one-shot: plays and is forgotten. Nothing plays without an event name.
    void Play() const;
    // Into the instance, which is stopped first (left untouched without an event name). False
    // when nothing started.
    bool Play(cSoundInstance& instance) const;
    // Into the instance, or as a one-shot for null; true when the event started.
    bool Play(cSoundInstance* out) const;

    const char* GetEventName() const { return mEventName.AsChar(); }
    const char* GetSection() const { return mSection; }
    const char* GetKey() const { return mKey; }
    bool IsPositioned() const { return mPositioned; }
    bool HasCallback() const { return mCallback; }
    float GetVolume() const { return mVolume; }

private:
    VString mEventName;
    char mSection[TEXT_CHARS] = {};
    char mKey[TEXT_CHARS] = {};
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f};
    VisVector_cl mVelocity{0.0f, 0.0f, 0.0f};
    VisVector_cl mOrientation{0.0f, 0.0f, 0.0f};
    float mVolume = -1.0f;
    bool mCallback = false;
    bool mPositioned = false;
};
