/*
 * Runs the background music as a small state machine: a requested track, a current track and one
 * fade timer, which Update advances by a fixed step. A request only records the wanted track and
 * restarts the timer; Update fades the current track down, swaps at zero, then uses the same timer
 * to fade the new one in. Event names sit in one template per track and come from the "Sound"
 * settings or from defaults. Init has to run first, since it loads the timings and clears the
 * templates.
 */
#include "audio/cMusicManager.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "audio/cSoundManager.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "mission/cLevelInfo.h"
#include "mission/cMission.h"
#include "ui/cMenuSystem.h"

#include <cstdio>

V_IMPLEMENT_DYNCREATE(cMusicManager, VisTypedEngineObject_cl, &gSkerrowModule)

namespace
{
// Gives an empty string when there is no settings database or the key is null, so callers can pass
// the result straight on as an event name.
const char* SoundSetting(const char* key)
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    return settings && key ? settings->GetGroup("Sound").GetString(key) : "";
}

// Without a settings database the value stays untouched, which is why Init assigns each default
// before calling this.
void ReadSoundFloat(const char* key, float& value)
{
    if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
        settings->GetGroup("Sound").GetFloat(key, &value);
}

// Indexed by track number, so the order must follow eTrack.
const char* const TRACK_NAMES[cMusicManager::TRACK_COUNT] = {"none", "menu", "credits", "ambient", "action", "user"};
} // namespace

void cMusicManager::Init()
{
    mInitialised = true;
    mVolume = 1.0f;
    mFadeTimerDefault = 2.0f;
    ReadSoundFloat("mFadeTimerDefault", mFadeTimerDefault);
    mFadeTimer = mFadeTimerDefault;
    mActionMusicCoolDownTimerDefault = 5.0f;
    ReadSoundFloat("mActionMusicCoolDownTimerDefault", mActionMusicCoolDownTimerDefault);
    mActionMusicCoolDownTimer = mActionMusicCoolDownTimerDefault;
    for (int i = 0; i < TRACK_COUNT - 1; ++i)
    {
        StopTrack(i);
        mTrackTemplates[i] = cSoundTemplate();
    }
    mTrackTemplates[TRACK_MENU - 1].SetEventName(SoundSetting("MenuMusic"));
    mTrackTemplates[TRACK_CREDITS - 1].SetEventName(SoundSetting("CreditsMusic"));
    mRequestedState = TRACK_NONE;
    mCurrentState = TRACK_NONE;
    mForcePlayActionMusic = false;
}

// Takes a slot index, not a track number: TRACK_NONE has no slot, so track n lives in slot n - 1.
void cMusicManager::StopTrack(int index)
{
    GetSoundManager()->StopInstance(&mTracks[index]);
    mTracks[index].Stop();
}

void cMusicManager::StopAll()
{
    mRequestedState = TRACK_NONE;
    mCurrentState = TRACK_NONE;
    for (int i = 0; i < TRACK_COUNT - 1; ++i)
        StopTrack(i);
    mFadeTimer = mFadeTimerDefault;
}

// From silence with a 2 s fade, a request takes 40 steps to run the timer out, step 41 swaps the
// tracks, step 42 starts the new one at 0.025 of mVolume and step 81 reaches full volume.
void cMusicManager::Update()
{
    if (mFadeTimer > 0.0f)
    {
        // 0.05 is not exact in a float: forty steps of it must end a 2 s fade.
        mFadeTimer -= STEP_SECONDS;
        if (mFadeTimer <= 1e-4f)
            mFadeTimer = 0.0f;
        const float f = mFadeTimerDefault > 0.0f ? mFadeTimer / mFadeTimerDefault : 0.0f;
        // Equal states mean the current track is fading in, different ones that it is fading out.
        // With 0.5 s left of 2 s, f is 0.25: volume is 0.75 of mVolume going in, 0.25 going out.
        const float volume = mCurrentState == mRequestedState ? (1.0f - f) * mVolume : f * mVolume;
        if (mCurrentState >= TRACK_MENU && mCurrentState < TRACK_COUNT)
        {
            cSoundInstance& track = mTracks[mCurrentState - 1];
            // Tracks are started nowhere but in this fade branch; a Play that returns false is
            // tried again on the next fade step.
            if (!track.IsStarted() && mTrackTemplates[mCurrentState - 1].Play(track))
            {
                // The trace names the track that starts and its event.
                char line[96];
                std::snprintf(line, sizeof(line), "%s %s", TRACK_NAMES[mCurrentState],
                              mTrackTemplates[mCurrentState - 1].GetEventName());
                GetSoundManager()->TraceMusic(line);
            }
            track.SetVolume(volume);
        }
        return;
    }
    if (mCurrentState != mRequestedState)
    {
        mCurrentState = mRequestedState;
        mFadeTimer = mFadeTimerDefault;
    }
    // Reached only with the timer at zero or just restarted by the swap, so the old track is
    // stopped after its fade-out and not cut short.
    for (int track = TRACK_MENU; track < TRACK_COUNT; ++track)
        if (track != mCurrentState)
            StopTrack(track - 1);
    if (mCurrentState == TRACK_ACTION && !mForcePlayActionMusic && mActionMusicCoolDownTimer > 0.0f)
    {
        mActionMusicCoolDownTimer -= STEP_SECONDS;
        if (mActionMusicCoolDownTimer < 0.0f)
            Request(TRACK_AMBIENT);
    }
}

void cMusicManager::LoadLevelMusic()
{
    const cMenuSystem* menus = cMenuSystem::MainMenu();
    if (menus && menus->IsMenuActive())
    {
        if (mRequestedState != TRACK_CREDITS)
            mRequestedState = TRACK_MENU;
        for (int track : {TRACK_AMBIENT, TRACK_ACTION, TRACK_USER_DEFINED})
            mTrackTemplates[track - 1].SetEventName("");
        return;
    }
    // Set directly, not through Request, so the fade timer is not restarted: if it is already at
    // zero, the next Update swaps at once without a fade-out.
    mRequestedState = TRACK_AMBIENT;
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    const cLevelInfo* started = mission ? mission->GetStartedLevel() : nullptr;
    const char* level = started ? started->mName : "";
    const char* const suffixes[3] = {"_MusicAmbient", "_MusicAction", "_MusicUserDefined"};
    for (int i = 0; i < 3; ++i)
    {
        char key[96];
        std::snprintf(key, sizeof(key), "%s%s", level, suffixes[i]);
        // The three suffixes fill tracks 3 to 5 in enum order. A level named "Dam" reads
        // "Dam_MusicAmbient" for the first; with no level name the lookup is skipped, as the key
        // would be a bare suffix.
        mTrackTemplates[TRACK_AMBIENT - 1 + i].SetEventName(level[0] ? SoundSetting(key) : "");
    }
}

cMusicManager* cMusicManager::Cast(VTypedObject* object)
{
    return object && object->IsOfType(V_RUNTIME_CLASS(cMusicManager)) ? static_cast<cMusicManager*>(object) : nullptr;
}

void cMusicManager::PlayMenuMusic() { Request(TRACK_MENU); }

void cMusicManager::PlayCreditsMusic() { Request(TRACK_CREDITS); }

void cMusicManager::Play() { Request(TRACK_USER_DEFINED); }

void cMusicManager::Stop() { Request(TRACK_AMBIENT); }

// Changes the template only: the requested track and the fade stay as they are, and a track
// already started is not started again here.
void cMusicManager::SetAmbient(const char* key)
{
    SetTrackFromKey(TRACK_AMBIENT, key, DEFAULT_AMBIENT_EVENT);
    mAmbientKey = key ? key : "";
}

void cMusicManager::SetAction(const char* key)
{
    SetTrackFromKey(TRACK_ACTION, key, DEFAULT_ACTION_EVENT);
    mActionKey = key ? key : "";
}

// The user-defined track has no default: an empty key leaves it silent.
void cMusicManager::SetUserDefined(const char* key)
{
    mTrackTemplates[TRACK_USER_DEFINED - 1].SetEventName(key && key[0] ? SoundSetting(key) : "");
}

// Switches between ambient and action only, judged by the requested track, so menu, credits and
// user-defined music keep playing. The flag is stored in every case and holds off the cool-down in
// Update.
void cMusicManager::SetForcePlayActionMusic(bool force)
{
    mForcePlayActionMusic = force;
    if (force && mRequestedState == TRACK_AMBIENT)
        Request(TRACK_ACTION);
    else if (!force && mRequestedState == TRACK_ACTION)
        Request(TRACK_AMBIENT);
}

// Asking for the track that is already current restarts the timer too, so that track fades in
// again from near silence.
void cMusicManager::Request(int track)
{
    mRequestedState = track;
    mFadeTimer = mFadeTimerDefault;
    ++mFadeRestarts;
}

void cMusicManager::SetTrackFromKey(int track, const char* key, const char* defaultEvent)
{
    mTrackTemplates[track - 1].SetEventName(key && key[0] ? SoundSetting(key) : defaultEvent);
}
