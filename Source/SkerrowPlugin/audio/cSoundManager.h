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
};

cSoundManager* GetSoundManager();
