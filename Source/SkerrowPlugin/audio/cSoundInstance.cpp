#include "audio/cSoundInstance.h"

#include "MyGameManager.h"
#include "audio/cSoundManager.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

#include "Vision/VRecorder.h"

#include <cmath>

void cSoundInstance::Start(const char* eventName)
{
    mEventName = eventName ? eventName : "";
    mStarted = true;
    mPaused = false;
    ++mStartCount;
    VRecorder::Record("Sound %s", mEventName.AsChar());
    (void)GetSoundManager()->PlayInstance(this, mEventName.AsChar(), &mPosition.x);
}

void cSoundInstance::SetPosition(const VisVector_cl& position)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    mPosition = position;
    GetSoundManager()->MoveInstance(this, &mPosition.x);
}

bool PlaySettingsSound(const char* group, const char* key, cSoundInstance& instance)
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings || !group || !key)
        return false;
    const char* eventName = settings->GetGroup(group).GetString(key);
    if (eventName[0] == '\0')
        return false;
    instance.Start(eventName);
    return true;
}
