#pragma once

#include "Vision/VString.h"

// Loads a scene file into the engine. The empty start scene is all that loads
// for now: a scene that lists entities is refused with a message naming the
// file, since nothing here can create them yet.
class VSceneLoader
{
public:
    // Load statuses reported to the application while a scene loads.
    static constexpr int STATUS_BEGIN = 256;
    static constexpr int STATUS_PROGRESS = 512;
    static constexpr int STATUS_END = 1024;

    [[nodiscard]] bool LoadScene(const char* fileName, int streamingBehaviour, bool flag);
    bool IsAborted() const { return mAborted; }
    void Abort() { mAborted = true; }
    const char* GetLastError() const { return mLastError.AsChar(); }
    bool IsSceneLoaded() const { return mSceneLoaded; }
    // Tells the engine the loaded scene is gone.
    void UnloadScene();

private:
    [[nodiscard]] bool ReadScene(const char* fileName);

    VString mLastError;
    bool mAborted = false;
    bool mSceneLoaded = false;
};
