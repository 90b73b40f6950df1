#include "audio/cSoundManager.h"

#include "Vision/VRecorder.h"

#include <cmath>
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

void cSoundManager::FadeGameVolume(float target, float seconds)
{
    if (!std::isfinite(target))
        return;
    mGameVolumeTarget = target < 0.0f ? 0.0f : target;
    mGameVolumeFadeSeconds = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    ++mGameVolumeFadeCount;
    VRecorder::Record("GameVolume %.2f over %.2f s", mGameVolumeTarget, mGameVolumeFadeSeconds);
}

void cSoundManager::SetLowPassCutoff(float hertz)
{
    if (!std::isfinite(hertz))
        return;
    const float cutoff = hertz < 10.0f ? 10.0f : hertz > OPEN_CUTOFF ? OPEN_CUTOFF : hertz;
    // Set every step: only a change is worth a line.
    if (cutoff == mLowPassCutoff)
        return;
    mLowPassCutoff = cutoff;
    VRecorder::Record("GameLowPass %.0f Hz", cutoff);
}
