#include "audio/cSoundTemplate.h"

#include "audio/cSoundInstance.h"
#include "audio/cSoundManager.h"

#include "Vision/VRecorder.h"

void cSoundTemplate::SetEventName(const char* name)
{
    if (SoundEventName_Fits(name, "cSoundTemplate::SetEventName"))
        mEventName = name;
}

void cSoundTemplate::Play()
{
    if (mEventName.IsEmpty())
        return;
    VRecorder::Record("Sound %s at (%.2f %.2f %.2f)", mEventName.AsChar(), mPosition.x, mPosition.y, mPosition.z);
    GetSoundManager()->PlayOneShot(mEventName.AsChar(), &mPosition.x);
}

bool cSoundTemplate::Play(cSoundInstance& instance) const
{
    if (mEventName.IsEmpty())
        return false;
    // Placed before the start too, so the event starts where it belongs.
    instance.SetPosition(mPosition);
    instance.Start(mEventName.AsChar());
    instance.SetPosition(mPosition);
    return instance.IsStarted();
}
