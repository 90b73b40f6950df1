#pragma once

// The sound manager as the program and the game flow see it before audio
// exists: it only remembers whether it was started.
class cSoundManager
{
public:
    void Init() { mInitialized = true; }
    void Update() {}
    void Shutdown() { mInitialized = false; }
    bool IsInitialized() const { return mInitialized; }

private:
    bool mInitialized = false;

    // ---- Reverb: a preset by name until the event system plays sounds; the last name set
    // is what a level asked for. Null or empty switches reverb off.
public:
    void SetReverb(const char* presetName);
    const char* GetReverbName() const { return mReverbName; }

private:
    static constexpr int REVERB_NAME_CHARS = 64;
    char mReverbName[REVERB_NAME_CHARS] = {};

    // ---- The game sound's level and muffling: a linear fade of the game category toward a
    // level, and the low-pass cut-off of the game sound (22000 Hz: open). Each change is
    // recorded until the event system plays sounds.
public:
    static constexpr float OPEN_CUTOFF = 22000.0f;
    // A fade of 0 s or less (or not finite) sets the level at once; a broken level is ignored.
    void FadeGameVolume(float target, float seconds);
    float GetGameVolumeTarget() const { return mGameVolumeTarget; }
    float GetGameVolumeFadeSeconds() const { return mGameVolumeFadeSeconds; }
    int GetGameVolumeFadeCount() const { return mGameVolumeFadeCount; }
    // Clamped to 10..22000; a value that is not finite is ignored.
    void SetLowPassCutoff(float hertz);
    float GetLowPassCutoff() const { return mLowPassCutoff; }

private:
    float mGameVolumeTarget = 1.0f;
    float mGameVolumeFadeSeconds = 0.0f;
    int mGameVolumeFadeCount = 0;
    float mLowPassCutoff = OPEN_CUTOFF;

    // ---- The menus' levels: the low-pass of the game sub-categories, the music fade and
    // the game category's volume (the pause lowers and restores both), the user volumes.
public:
    void SetGameLowPassCutoff(float hertz) { mGameLowPassCutoff = hertz; }
    float GetGameLowPassCutoff() const { return mGameLowPassCutoff; }
    void SetMusicFade(float fade) { mMusicFade = fade; }
    float GetMusicFade() const { return mMusicFade; }
    void SetGameCategoryVolume(float volume) { mGameCategoryVolume = volume; }
    float GetGameCategoryVolume() const { return mGameCategoryVolume; }
    void SetMusicVolume(float volume) { mMusicVolume = volume; }
    float GetMusicVolume() const { return mMusicVolume; }
    void SetSoundVolume(float volume) { mSoundVolume = volume; }
    float GetSoundVolume() const { return mSoundVolume; }

private:
    float mGameLowPassCutoff = OPEN_CUTOFF;
    float mMusicFade = 1.0f;
    float mGameCategoryVolume = 1.0f;
    float mMusicVolume = 1.0f;
    float mSoundVolume = 1.0f;
};

cSoundManager* GetSoundManager();
