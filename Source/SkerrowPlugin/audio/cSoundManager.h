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
};

cSoundManager* GetSoundManager();
