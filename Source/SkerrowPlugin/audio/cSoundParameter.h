#pragma once
#include "Vision/VString.h"

class cSoundInstance;

// One live parameter of a playing sound ("rpm", "load" ...), bound to its instance once.
// Every set looks the parameter up again in the instance's current event, so it follows the
// instance across restarts and does nothing while the instance has no event.
class cSoundParameter
{
public:
    static constexpr int MAX_NAME_CHARS = 31;

    cSoundParameter() = default;
    // A name over 31 characters is refused (warned): the parameter stays inert.
    cSoundParameter(const char* name, cSoundInstance* instance);

    // Values that are not finite are refused: the sound keeps the last good one. The event
    // gets the value held to the parameter's range.
    void SetValue(float value);
    float GetValue() const { return mValue; }
    // Releases the parameter: a looping event plays its tail and ends by itself. With
    // `stopInstance` the instance is then stopped (letting the event fade out).
    void KeyOff(bool stopInstance = false);
    bool IsKeyedOff() const { return mKeyedOff; }
    const char* GetName() const { return mName.AsChar(); }
    const cSoundInstance* GetInstance() const { return mInstance; }

private:
    VString mName;
    cSoundInstance* mInstance = nullptr;
    float mValue = 0.0f;
    bool mKeyedOff = false;
};
