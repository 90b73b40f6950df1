#pragma once
#include "entities/cEntityHandle.h"

#include <cstdint>

class cGameCamera;
class cRefTargetEntity;
class cSoundInstance;
class cSoundSystem;
class VisParticleEffect_cl;

// Owns the sound event system: the one event project, the categories whose volumes the game
// drives, the low-pass filters hung on categories, the timed fade of the game sound, the 3D
// listener and the reverb preset. One static instance (GetSoundManager); set up once before the
// first scene loads, updated once a frame, shut down by the program at exit.
class cSoundManager
{
public:
    static constexpr float OPEN_CUTOFF = 22000.0f;
    static constexpr int LIVE_INSTANCE_CAPACITY = 1024;
    static constexpr int VOICE_CAPACITY = 64;
    static constexpr int ATTACHED_CAPACITY = 1024;
    static constexpr const char* MEDIA_PATH = "data\\sound\\pc\\";
    static constexpr const char* PROJECT_FILE = "skerrow_soundbank.fev";

    // The program's choice, before Init: 0 recording (headless), 1 loopback (the mix goes to
    // `captureFile` when one is named), 2 the device (recording, with one warning, when it will
    // not open). `traceFile` gets a line for each change of music, play, stop, volume, low-pass
    // and reverb. Empty names write nothing.
    static void SetOutput(int backend, const char* captureFile, const char* traceFile);

    cSoundManager() = default;
    cSoundManager(const cSoundManager&) = delete;
    cSoundManager& operator=(const cSoundManager&) = delete;
    ~cSoundManager();

    void Init();
    void Shutdown();
    void Update();
    bool IsInitialized() const { return mInitialized; }
    void ReloadEventProject();
    void LoadEventGroups();
    // 0 when there is no project or no such event; only an unsupported format is reported
    // unless `reportAll`.
    uint32_t GetEvent(const char* name, bool reportAll);
    void AddCategoryDSP(const char* category, uint32_t dsp);

    // Null or empty switches reverb off.
    void SetReverb(const char* presetName);
    const char* GetReverbName() const { return mReverbName; }

    void SetMusicVolume(float volume);
    void SetSoundVolume(float volume);
    void SetMusicFade(float fade);
    void SetSoundFade(float fade);
    void SetGameCategoryVolume(float volume);
    void SetMasterVolume(float volume);
    float GetMusicFade() const { return mMusicFade; }
    float GetSoundFade() const { return mSoundFade; }
    float GetGameVolume() const { return mGameVolume; }

    // Unchanged values skip the engine: damage and cockpit code set them every step.
    void SetLowPassCutoff(float hertz);
    void SetGameLowPassCutoff(float hertz);
    float GetLowPassCutoff() const { return mLowPassCutoff; }
    float GetGameLowPassCutoff() const { return mGameLowPassCutoff; }

    // Starts or replaces the timed fade of "sound/game" (and the music fade) from the current
    // volume; ignored while a won mission counts down to its end.
    void FadeGameVolume(float target, float seconds);
    float GetGameVolumeTarget() const { return mFadeTarget; }
    float GetGameVolumeFadeSeconds() const { return mFadeSeconds; }
    float GetGameVolumeFadeLeft() const { return mFadeTime; }
    int GetGameVolumeFadeCount() const { return mFadeCount; }
    // The timed fade's step for `seconds` of render time (Update's last step).
    void StepGameVolumeFade(float seconds);

    // The events that game sound instances play, by instance.
    // False when nothing plays; `startFailed` tells an event that would not start from one the
    // project lacks (or no project).
    bool PlayInstance(const cSoundInstance* instance, const char* eventName, const float* position,
                      bool* startFailed = nullptr);
    // A template's start: the 3D place (position, velocity, orientation, each three floats) and
    // a volume of 0 or more follow the start when `placed`; `withCallback` installs the
    // voice-line callback first.
    struct cPlacement
    {
        const float* mPosition = nullptr;
        const float* mVelocity = nullptr;
        const float* mOrientation = nullptr;
        float mVolume = -1.0f;
    };
    bool PlayPlaced(const cSoundInstance* instance, const char* eventName, const cPlacement* placed,
                    bool withCallback, bool* startFailed);
    void StopInstance(const cSoundInstance* instance, bool immediate = false);
    void PauseInstance(const cSoundInstance* instance, bool paused);
    // The parameter of the instance's event, held to its range; nothing without an event or
    // such a parameter.
    void SetInstanceParameter(const cSoundInstance* instance, const char* name, float value);
    void KeyOffInstanceParameter(const cSoundInstance* instance, const char* name);
    // Velocity and orientation go with the position (zero when null).
    void MoveInstance(const cSoundInstance* instance, const float* position, const float* velocity = nullptr,
                      const float* orientation = nullptr);
    void SetInstanceVolume(const cSoundInstance* instance, float volume);
    bool IsInstancePlaying(const cSoundInstance* instance) const;
    // The music manager's line for a track that starts: "<seconds> music <track> <event>".
    void TraceMusic(const char* trackAndEvent);
    // A one-shot: plays and is forgotten.
    void PlayOneShot(const char* eventName, const float* position);

    // The instance's sound follows the entity, else the particle effect, else the camera, from
    // the next update on; a second call for the instance takes the new owners. Refused without
    // an owner or an instance; when the table is full (warned once) the sound plays where it is.
    bool AttachSound(const cRefTargetEntity* entity, VisParticleEffect_cl* effect, const cGameCamera* object,
                     cSoundInstance* instance);
    // Once a frame after the event system's: an entry whose owners are gone or finished
    // leaves the table (its sound plays on where it was); the others move their instance.
    void UpdateAttachedSounds();
    void DetachSound(const cSoundInstance* instance);
    // An instance that goes away: out of both tables (its event plays on). Safe after the
    // manager itself went at program exit.
    static void ForgetInstance(const cSoundInstance* instance);
    int GetAttachedCount() const { return mAttachedCount; }
    bool IsAttached(const cSoundInstance* instance) const { return FindAttached(instance) >= 0; }

    bool IsTrackedInstance(uint32_t sound) const;
    // The event callback the next instance start installs before it starts (voice lines).
    void SetNextStartCallback(int (*callback)(uint32_t, int, void*, void*, void*)) { mNextStartCallback = callback; }
    // The voice list: false (one warning) when full; removing a sound not in it changes nothing.
    bool TrackVoiceSound(uint32_t sound);
    void UntrackVoiceSound(uint32_t sound);
    cSoundSystem* GetEventSystem() const { return mEventSystem; }

private:
    // A new backend after the program's options arrived: the state the game set is kept.
    void Restart();
    int FindLive(const cSoundInstance* instance) const;
    int FindAttached(const cSoundInstance* instance) const;
    void ClearAttached(int index);
    void ClearAllAttached();
    void SetCategoryVolume(uint32_t category, const char* name, float volume);
    void ApplyCutoff(const uint32_t* dsps, int count, float hertz);
    void SetCutoff(float& stored, const uint32_t* dsps, int count, const char* category, float hertz);

    bool mInitialized = false;
    cSoundSystem* mEventSystem = nullptr;
    uint32_t mProject = 0;
    uint32_t mMasterCategory = 0, mMusicCategory = 0, mSoundCategory = 0, mGameCategory = 0;
    float mMusicFade = 1.0f;
    float mSoundFade = 1.0f;
    float mGameVolume = 1.0f;
    float mMusicVolume = 1.0f;
    float mSoundVolume = 1.0f;
    uint32_t mCategoryLowPass[2] = {};
    float mLowPassCutoff = OPEN_CUTOFF;
    uint32_t mGameLowPass[5] = {};
    float mGameLowPassCutoff = OPEN_CUTOFF;
    float mFadeTarget = 0.0f;
    float mFadeTime = 0.0f;
    float mFadeSeconds = 0.0f;
    int mFadeCount = 0;
    int mListenerPlacements = -1;
    static constexpr int REVERB_NAME_CHARS = 64;
    char mReverbName[REVERB_NAME_CHARS] = {};
    uint32_t mVoiceSounds[VOICE_CAPACITY] = {};
    unsigned mVoiceSoundCount = 0;

    struct cLiveInstance
    {
        const cSoundInstance* instance = nullptr;
        uint32_t event = 0;
    };
    cLiveInstance mLive[LIVE_INSTANCE_CAPACITY];
    struct cAttachedSound
    {
        cEntityHandle entity;
        VisParticleEffect_cl* effect = nullptr;   // holds one reference
        const cGameCamera* object = nullptr;
        cSoundInstance* instance = nullptr;
        float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    };
    cAttachedSound mAttached[ATTACHED_CAPACITY];
    int mAttachedCount = 0;
    bool mAttachedFullWarned = false;
    int mLiveCount = 0;
    bool mLiveFullWarned = false;
    bool mVoiceFullWarned = false;
    int (*mNextStartCallback)(uint32_t, int, void*, void*, void*) = nullptr;
    bool StartInstanceEvent(const cSoundInstance* instance, const char* eventName, const cPlacement* placed,
                            bool placeAfterStart, int (*callback)(uint32_t, int, void*, void*, void*),
                            bool* startFailed);
};

// "FMOD error(%d): %s, error %s\n" on the debugger output for a failure, when `always` or the
// result is an unsupported format.
void ReportFmodError(int result, const char* label, bool always);
// The sound system's file layer over the game's file manager: sound result codes (23 for a
// file that is nowhere or a null name, 22 for a short read, 37 for a null handle or count).
int SoundFileOpen(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
int SoundFileClose(void* handle, void* userData);
int SoundFileRead(void* handle, void* buffer, unsigned sizeBytes, unsigned* bytesRead, void* userData);
int SoundFileSeek(void* handle, unsigned position, void* userData);
cSoundManager* GetSoundManager();
