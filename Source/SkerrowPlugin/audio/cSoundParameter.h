#pragma once
#include "Vision/VString.h"

class cSoundInstance;

// One live parameter of a playing sound ("rpm", "load" ...), bound to its instance once;
// the sound reads the latest value each frame.
class cSoundParameter
{
public:
    cSoundParameter() = default;
    cSoundParameter(const char* name, const cSoundInstance* instance) : mName(name ? name : ""), mInstance(instance) {}

    // Values that are not finite are refused: the sound keeps the last good one.
    void SetValue(float value);
    float GetValue() const { return mValue; }
    // Releases the parameter: a looping event plays its tail and ends by itself.
    void KeyOff() { mKeyedOff = true; }
    bool IsKeyedOff() const { return mKeyedOff; }
    const char* GetName() const { return mName.AsChar(); }
    const cSoundInstance* GetInstance() const { return mInstance; }

private:
    VString mName;
    const cSoundInstance* mInstance = nullptr;
    float mValue = 0.0f;
    bool mKeyedOff = false;
};
