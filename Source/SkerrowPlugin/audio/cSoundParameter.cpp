/*
 * Passes values and key-offs on to the sound manager by instance and name.
 */
#include "audio/cSoundParameter.h"

#include "audio/cSoundInstance.h"
#include "audio/cSoundManager.h"

#include "Vision/VisError_cl.h"

#include <cmath>
#include <cstring>

cSoundParameter::cSoundParameter(const char* name, cSoundInstance* instance) : mInstance(instance)
{
    if (name && std::strlen(name) > size_t(MAX_NAME_CHARS))
    {
        VisError_cl::Get().Warning("cSoundParameter: a parameter name of %zu characters is refused (at most %d)",
                                   std::strlen(name), MAX_NAME_CHARS);
        // mName stays empty here, which later keeps SetValue and KeyOff from calling the manager.
        return;
    }
    mName = name ? name : "";
}

void cSoundParameter::SetValue(float value)
{
    if (!std::isfinite(value))
        return;
    // Stored before the send, so GetValue returns the value as asked, not as clamped.
    mValue = value;
    if (mInstance && !mName.IsEmpty())
        GetSoundManager()->SetInstanceParameter(mInstance, mName.AsChar(), value);
}

void cSoundParameter::KeyOff(bool stopInstance)
{
    mKeyedOff = true;
    if (mInstance && !mName.IsEmpty())
        GetSoundManager()->KeyOffInstanceParameter(mInstance, mName.AsChar());
    // Needs no name, so even a refused parameter can stop its instance.
    if (stopInstance && mInstance)
        mInstance->Stop(false);
}
