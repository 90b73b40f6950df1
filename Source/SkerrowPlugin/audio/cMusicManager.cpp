#include "audio/cMusicManager.h"

#include "MyGameManager.h"
#include "cGameState.h"
#include "mission/cLevelInfo.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

namespace
{
const char* SoundSetting(const char* key)
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    return settings && key ? settings->GetGroup("Sound").GetString(key) : "";
}
}

void cMusicManager::Init()
{
    mInitialised = true;
    mTrackEvents[TRACK_AMBIENT] = DEFAULT_AMBIENT_EVENT;
    mTrackEvents[TRACK_ACTION] = DEFAULT_ACTION_EVENT;
}

void cMusicManager::StopAll()
{
    mRequestedTrack = TRACK_NONE;
    mForceAction = false;
}

cMusicManager* cMusicManager::Cast(VTypedObject* object) { return dynamic_cast<cMusicManager*>(object); }

void cMusicManager::Play() { RequestTrack(TRACK_USER_DEFINED); }

void cMusicManager::Stop() { RequestTrack(TRACK_AMBIENT); }

void cMusicManager::SetAmbient(const char* key) { SetTrackFromKey(TRACK_AMBIENT, key, DEFAULT_AMBIENT_EVENT, &mAmbientKey); }

void cMusicManager::SetAction(const char* key) { SetTrackFromKey(TRACK_ACTION, key, DEFAULT_ACTION_EVENT, &mActionKey); }

// The user-defined track has no default: an empty key leaves it silent.
void cMusicManager::SetUserDefined(const char* key) { mTrackEvents[TRACK_USER_DEFINED] = SoundSetting(key); }

void cMusicManager::SetForcePlayActionMusic(bool force)
{
    mForceAction = force;
    if (force && mRequestedTrack == TRACK_AMBIENT)
        RequestTrack(TRACK_ACTION);
    else if (!force && mRequestedTrack == TRACK_ACTION)
        RequestTrack(TRACK_AMBIENT);
}

const char* cMusicManager::GetTrackEvent(int track) const
{
    return track >= 0 && track < TRACK_COUNT ? mTrackEvents[track].AsChar() : "";
}

void cMusicManager::RequestTrack(int track)
{
    mRequestedTrack = track;
    ++mFadeRestarts;
}

void cMusicManager::SetTrackFromKey(int track, const char* key, const char* defaultEvent, VString* rememberedKey)
{
    if (!key || key[0] == '\0')
    {
        mTrackEvents[track] = defaultEvent;
        rememberedKey->Reset();
        return;
    }
    mTrackEvents[track] = SoundSetting(key);
    *rememberedKey = key;
}

void cMusicManager::LoadLevelMusic()
{
    ++mLevelMusicLoads;
    const cLevelInfo* level = cGameState::GetCurrentLevel();
    if (!level)
        return;
    // A level without its own keys keeps the tracks it had.
    VString key;
    key.Format("%s_MusicAmbient", level->mName);
    if (SoundSetting(key.AsChar())[0] != '\0')
        SetAmbient(key.AsChar());
    key.Format("%s_MusicAction", level->mName);
    if (SoundSetting(key.AsChar())[0] != '\0')
        SetAction(key.AsChar());
    key.Format("%s_MusicUserDefined", level->mName);
    if (SoundSetting(key.AsChar())[0] != '\0')
        SetUserDefined(key.AsChar());
}
