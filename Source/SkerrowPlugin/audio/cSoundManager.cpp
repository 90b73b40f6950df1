#include "audio/cSoundManager.h"

#include <cstdio>

cSoundManager* GetSoundManager()
{
    static cSoundManager manager;
    return &manager;
}

void cSoundManager::SetReverb(const char* presetName)
{
    // A longer name names no preset the project could hold; it is kept cut, never overrun.
    std::snprintf(mReverbName, sizeof(mReverbName), "%s", presetName ? presetName : "");
}
