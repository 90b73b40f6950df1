#pragma once
#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

class cSoundInstance;

// A one-shot sound event played at a place in the world.
class cSoundTemplate
{
public:
    // A name over 63 characters is refused (warned): the template keeps the name it had.
    void SetEventName(const char* name);
    void SetPosition(const VisVector_cl& position) { mPosition = position; }
    // Nothing plays without an event name.
    void Play();
    // A lasting sound: the event plays into the instance, which keeps it until stopped.
    // False, playing nothing, without an event name.
    bool Play(cSoundInstance& instance) const;

    const char* GetEventName() const { return mEventName.AsChar(); }

private:
    VString mEventName;
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f};
};
