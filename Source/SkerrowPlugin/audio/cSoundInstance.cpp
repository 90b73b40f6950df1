#include "audio/cSoundInstance.h"

#include "audio/cSoundManager.h"
#include "audio/cSoundTemplate.h"

#include "Vision/VRecorder.h"
#include "Vision/VisError_cl.h"

#include <cmath>
#include <cstring>

cSoundInstance::~cSoundInstance()
{
    if (mAttached.mOn || mLive.mOn)
        cSoundManager::ForgetInstance(this);
}

bool SoundEventName_Fits(const char* name, const char* what)
{
    if (!name || std::strlen(name) <= size_t(SOUND_EVENT_NAME_MAX))
        return true;
    VisError_cl::Get().Warning("%s: a sound name of %zu characters is refused (at most %d)", what ? what : "Sound",
                               std::strlen(name), SOUND_EVENT_NAME_MAX);
    return false;
}

void cSoundInstance::Start(const char* eventName)
{
    if (!SoundEventName_Fits(eventName, "cSoundInstance::Start"))
        return;
    mEventName = eventName ? eventName : "";
    mPaused = false;
    ++mStartCount;
    VRecorder::Record("Sound %s", mEventName.AsChar());
    // An event the sound data lacks (or no sound at all) plays silently: the owner still
    // counts it as playing. Only an event that would not start leaves the instance free.
    bool startFailed = false;
    (void)GetSoundManager()->PlayInstance(this, mEventName.AsChar(), &mPosition.x, &startFailed);
    mStarted = !startFailed;
}

void cSoundInstance::Stop(bool immediate)
{
    GetSoundManager()->StopInstance(this, immediate);
    mStarted = false;
    mPaused = false;
}

void cSoundInstance::Pause()
{
    mPaused = mStarted;
    if (mPaused)
        GetSoundManager()->PauseInstance(this, true);
}

void cSoundInstance::Resume()
{
    if (mPaused)
        GetSoundManager()->PauseInstance(this, false);
    mPaused = false;
}

void cSoundInstance::SetPosition(const VisVector_cl& position)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    mPosition = position;
    GetSoundManager()->MoveInstance(this, &mPosition.x, &mVelocity.x, &mOrientation.x);
}

void cSoundInstance::SetVolume(float volume)
{
    if (!std::isfinite(volume))
        return;
    mVolume = volume;
    GetSoundManager()->SetInstanceVolume(this, volume);
}

bool cSoundInstance::IsPlaying() const { return GetSoundManager()->IsInstancePlaying(this); }

bool PlaySettingsSound(const char* group, const char* key, cSoundInstance* instance)
{
    cSoundTemplate sound;
    sound.SetFromSettings(group, key);
    return sound.Play(instance);
}

bool PlayEventSound(const char* eventName, cSoundInstance* instance, bool withCallback)
{
    cSoundTemplate sound;
    sound.SetEventName(eventName);
    if (withCallback)
        sound.EnableCallback();
    return sound.Play(instance);
}
