#pragma once
#include "Vision/VString.h"
#include "Vision/VisTypedEngineObject_cl.h"

// The game's one music manager: which of its tracks is asked for, the sound event each
// track plays and the fade between them. Made on first use through the mission, given its
// defaults after the first scene load, deleted when the application quits. Scripts reach
// it, never owning it, through the mission's GetMusicManager and cMusicManager_Cast.
class cMusicManager : public VisTypedEngineObject_cl
{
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

    void Init();
    // Nothing is asked for any more; the next request fades in afresh.
    void StopAll();
    bool IsInitialised() const { return mInitialised; }

    // The engine object as the music manager, or null (null for null).
    static cMusicManager* Cast(VTypedObject* object);

    // The script's controls. A key names a value of the settings group "Sound"; a key that is
    // missing there gives an empty event name (that track stays silent).
    void Play();
    void Stop();
    void SetAmbient(const char* key);
    void SetAction(const char* key);
    void SetUserDefined(const char* key);
    void SetForcePlayActionMusic(bool force);

    int GetRequestedTrack() const { return mRequestedTrack; }
    const char* GetTrackEvent(int track) const;
    const char* GetAmbientKey() const { return mAmbientKey.AsChar(); }
    const char* GetActionKey() const { return mActionKey.AsChar(); }
    bool IsActionMusicForced() const { return mForceAction; }
    // How often a track change restarted the fade between tracks.
    int GetFadeRestarts() const { return mFadeRestarts; }

    // The menus' requests: a track with a new fade, the level's (outside a level the menu's)
    // track set, and the per-frame fade between tracks.
    void RequestMenuTrack(int track) { RequestTrack(track); }
    void LoadLevelMusic();
    void Update() { ++mUpdates; }
    int GetLevelMusicLoads() const { return mLevelMusicLoads; }
    int GetUpdateCount() const { return mUpdates; }

    // Deletes the manager made through the mission, when the application quits.
    static void Destroy();
    // The one manager, or null before the mission first made it.
    static cMusicManager* FindInstance();

private:
    void RequestTrack(int track);
    void SetTrackFromKey(int track, const char* key, const char* defaultEvent, VString* rememberedKey);

    bool mInitialised = false;
    int mRequestedTrack = TRACK_NONE;
    bool mForceAction = false;
    int mFadeRestarts = 0;
    int mLevelMusicLoads = 0;
    int mUpdates = 0;
    VString mTrackEvents[TRACK_COUNT];
    VString mAmbientKey;
    VString mActionKey;
};
