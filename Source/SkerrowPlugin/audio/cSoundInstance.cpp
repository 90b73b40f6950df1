#include "audio/cSoundInstance.h"

#include "MyGameManager.h"
#include "audio/cSoundManager.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

#include "Vision/VRecorder.h"
#include "Vision/VisError_cl.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Keys already reported missing this run: a cue that recurs is told about once, not every
// time it would sound. Past the last slot nothing more is reported.
constexpr int MAX_REPORTED_SOUND_KEYS = 128;
constexpr int REPORTED_KEY_CHARS = 96;
char sReportedKeys[MAX_REPORTED_SOUND_KEYS][REPORTED_KEY_CHARS];
int sReportedKeyCount = 0;

void ReportMissingSoundKey(const char* group, const char* key)
{
    char name[REPORTED_KEY_CHARS];
    std::snprintf(name, sizeof(name), "%s.%s", group, key);
    for (int i = 0; i < sReportedKeyCount; ++i)
        if (std::strcmp(sReportedKeys[i], name) == 0)
            return;
    if (sReportedKeyCount == MAX_REPORTED_SOUND_KEYS)
        return;
    std::memcpy(sReportedKeys[sReportedKeyCount++], name, sizeof(name));
    VisError_cl::Get().Warning("Sound: the settings name no event for %s; it stays silent", name);
}

// The event the settings name under the key; "" (reported once a run for each key) when the key
// is absent or empty, or before the settings are loaded.
const char* SettingsSoundEvent(const char* group, const char* key)
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings || !group || !key)
        return "";
    const char* eventName = settings->GetGroup(group).GetString(key);
    if (eventName[0] == '\0')
        ReportMissingSoundKey(group, key);
    return eventName;
}
}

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
    GetSoundManager()->MoveInstance(this, &mPosition.x);
}

bool PlaySettingsSound(const char* group, const char* key, cSoundInstance& instance)
{
    const char* eventName = SettingsSoundEvent(group, key);
    if (eventName[0] == '\0' || !SoundEventName_Fits(eventName, key))
        return false;
    instance.Start(eventName);
    return instance.IsStarted();
}
