#pragma once
#include "Vision/VString.h"
#include "Vision/VisTypedEngineObject_cl.h"
#include "audio/cSoundInstance.h"
#include "audio/cSoundTemplate.h"

// The game's one music manager: five tracks, one at a time, the old one fading out and the new
// one fading in whenever another is asked for. Made on first use through the mission, given its
// defaults after the first scene load, stepped by the mission in play and by the menus, deleted
// when the application quits. Scripts reach it, never owning it, through the mission's
// GetMusicManager and cMusicManager_Cast.
class cMusicManager : public VisTypedEngineObject_cl
{
    V_DECLARE_DYNCREATE(cMusicManager)

public:
    enum eTrack
    {
        TRACK_NONE = 0,
        TRACK_MENU = 1,
        TRACK_CREDITS = 2,
        TRACK_AMBIENT = 3,
        TRACK_ACTION = 4,
        TRACK_USER_DEFINED = 5,
        TRACK_COUNT = 6,
    };
    static constexpr const char* DEFAULT_AMBIENT_EVENT = "TEST/MUSIC_AFG1_A";
    static constexpr const char* DEFAULT_ACTION_EVENT = "TEST/MUSIC_AFG1_C";
    static constexpr float STEP_SECONDS = 0.05f;

    void Init();
    // Silence: nothing asked for, every track stopped.
    void StopAll();
    bool IsInitialised() const { return mInitialised; }
    // One fixed step of the fades and the action cool-down.
    void Update();
    // A menu asks for menu music (credits stay), a level for its ambient track and its names.
    void LoadLevelMusic();

    // The engine object as the music manager, or null (null for null).
    static cMusicManager* Cast(VTypedObject* object);

    void PlayMenuMusic();
    void PlayCreditsMusic();
    // The script's controls. A key names a value of the settings group "Sound"; a key that is
    // missing there gives an empty event name (that track stays silent).
    void Play();
    void Stop();
    void SetAmbient(const char* key);
    void SetAction(const char* key);
    void SetUserDefined(const char* key);
    void SetForcePlayActionMusic(bool force);

    int GetRequestedTrack() const { return mRequestedState; }
    int GetCurrentTrack() const { return mCurrentState; }
    float GetFadeTimer() const { return mFadeTimer; }
    const char* GetAmbientKey() const { return mAmbientKey.AsChar(); }
    const char* GetActionKey() const { return mActionKey.AsChar(); }
    bool IsActionMusicForced() const { return mForcePlayActionMusic; }
    // How often a request restarted the fade between tracks.
    int GetFadeRestarts() const { return mFadeRestarts; }

    // Deletes the manager made through the mission, when the application quits.
    static void Destroy();
    // The one manager, or null before the mission first made it.
    static cMusicManager* FindInstance();

private:
    void Request(int track);
    void SetTrackFromKey(int track, const char* key, const char* defaultEvent);
    void StopTrack(int index);

    bool mInitialised = false;
    float mVolume = 1.0f;
    float mFadeTimer = 2.0f;
    float mFadeTimerDefault = 2.0f;
    float mActionMusicCoolDownTimer = 5.0f;
    float mActionMusicCoolDownTimerDefault = 5.0f;
    cSoundInstance mTracks[TRACK_COUNT - 1];
    cSoundTemplate mTrackTemplates[TRACK_COUNT - 1];
    int mRequestedState = TRACK_NONE;
    int mCurrentState = TRACK_NONE;
    bool mForcePlayActionMusic = false;
    int mFadeRestarts = 0;
    VString mAmbientKey;
    VString mActionKey;
};
