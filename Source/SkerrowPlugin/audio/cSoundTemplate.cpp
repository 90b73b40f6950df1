#include "audio/cSoundTemplate.h"

#include "MyGameManager.h"
#include "audio/cSoundInstance.h"
#include "audio/cSoundManager.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

#include "Vision/VRecorder.h"
#include "Vision/VisError_cl.h"
#include "Vision/VPrintableText.h"

#include <cstdio>
#include <cstring>

namespace
{
// A bounded copy: a text that does not fit is refused and the field keeps what it held.
bool CopyText(char (&field)[cSoundTemplate::TEXT_CHARS], const char* text)
{
    const char* from = text ? text : "";
    if (std::strlen(from) >= sizeof(field))
        return false;
    std::strcpy(field, from);
    return true;
}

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
    VisError_cl::Get().Warning("Sound: the settings name no event for %s; it stays silent",
                               VPrintableText(name).c_str());
}
}

cSoundTemplate::cSoundTemplate(const char* eventName) { SetEventName(eventName); }

void cSoundTemplate::SetEventName(const char* name)
{
    const char* next = name ? name : "";
    if (std::strcmp(next, mEventName.AsChar()) == 0 || !SoundEventName_Fits(next, "cSoundTemplate::SetEventName"))
        return;
    mEventName = next;
    mVolume = -1.0f;
    mPositioned = false;
}

void cSoundTemplate::SetFromSettings(const char* section, const char* key)
{
    const char* group = section ? section : "";
    const char* name = key ? key : "";
    if (std::strcmp(group, mSection) == 0 && std::strcmp(name, mKey) == 0)
        return;
    if (std::strlen(group) >= sizeof(mSection) || std::strlen(name) >= sizeof(mKey))
    {
        (void)SoundEventName_Fits(std::strlen(group) >= sizeof(mSection) ? group : name, "cSoundTemplate::SetFromSettings");
        return;
    }
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    const char* eventName = settings ? settings->GetGroup(group).GetString(name) : "";
    // Before the settings load nothing is missing yet.
    if (settings && eventName[0] == '\0')
        ReportMissingSoundKey(group, name);
    // Settings name the event as they stand; the volume and the place are the owner's.
    if (SoundEventName_Fits(eventName, name))
        mEventName = eventName;
    (void)CopyText(mSection, group);
    (void)CopyText(mKey, name);
}

void cSoundTemplate::SetPosition(const VisVector_cl& position)
{
    mPosition = position;
    mPositioned = true;
}

void cSoundTemplate::Play() const { (void)Play(nullptr); }

bool cSoundTemplate::Play(cSoundInstance& instance) const { return Play(&instance); }

bool cSoundTemplate::Play(cSoundInstance* out) const
{
    if (mEventName.IsEmpty())
        return false;
    if (out)
    {
        out->Stop(false);
        // The instance remembers what it was asked to play, whether or not it sounds.
        out->mEventName = mEventName;
        ++out->mStartCount;
    }
    else
        VRecorder::Record("Sound %s at (%.2f %.2f %.2f)", mEventName.AsChar(), mPosition.x, mPosition.y, mPosition.z);
    cSoundManager::cPlacement placement;
    placement.mPosition = &mPosition.x;
    placement.mVelocity = &mVelocity.x;
    placement.mOrientation = &mOrientation.x;
    placement.mVolume = mVolume;
    bool startFailed = false;
    const bool started = GetSoundManager()->PlayPlaced(out, mEventName.AsChar(), mPositioned ? &placement : nullptr,
                                                       mCallback, &startFailed);
    if (!out)
        return started;
    // An event the project lacks leaves the instance stopped and free; one that would not start
    // too. Without any sound system (a headless tool) the owner still keeps track of what would play.
    const bool silent = !started && !startFailed && !GetSoundManager()->GetEventSystem();
    if (!started && !silent)
        return false;
    out->mPaused = false;
    out->mPosition = mPosition;
    out->mVelocity = mVelocity;
    out->mOrientation = mOrientation;
    out->mVolume = 1.0f;
    out->mStarted = true;
    VRecorder::Record("Sound %s", mEventName.AsChar());
    return true;
}
