#pragma once

// The music manager as the game flow sees it before music exists: made on first
// use through the mission, given its defaults after the first scene load.
class cMusicManager
{
public:
    void Init() { mInitialised = true; }
    void StopAll() {}
    bool IsInitialised() const { return mInitialised; }

    // Deletes the manager made through the mission, when the application quits.
    static void Destroy();

private:
    bool mInitialised = false;
};
