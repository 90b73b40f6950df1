#pragma once
#include "Vision/VCallback.h"

// Resource events the engine sends on VResourceManager::OnResourceEvent.
enum VResourceEvent_e : int
{
    VRESOURCE_EVENT_FILE_CHANGED = 0x800,   // the file behind a resource changed: what was made of it is stale
};

// Names the resource file an event is about.
class VisResourceCallbackData_cl : public IVisCallbackDataObject_cl
{
public:
    VisResourceCallbackData_cl(VCallback* sender, const char* fileName, int eventCode)
        : IVisCallbackDataObject_cl(sender), mFileName(fileName), mEventCode(eventCode)
    {
    }

    const char* mFileName;   // never null
    int mEventCode;
};

// One of the engine's resource managers, known by name. It keeps the automatic unload and
// purge timing the game gives it; the engine's resources here live until purged by their owners.
class VResourceManager
{
public:
    explicit VResourceManager(const char* name) : mName(name) {}

    // The engine's managers: "Static/Dynamic Meshes", "Textures", "MeshBuffer", "Bitmaps".
    static VResourceManager* FindByName(const char* name);
    // Resource events (file changes); handlers run on the main thread.
    static VCallback& OnResourceEvent();
    // Tells every handler that the file changed (event 0x800).
    static void NotifyFileChanged(const char* fileName);

    const char* GetName() const { return mName; }
    void SetAutoUnloadInterval(float interval, float unusedSeconds, bool unloadOnlyUnreferenced, float phase);
    void SetAutoPurgeInterval(float interval, float unusedSeconds, float phase);

    struct cTiming
    {
        float mInterval = 0.0f;
        float mUnusedSeconds = 0.0f;
        float mPhase = 0.0f;
        bool mOnlyUnreferenced = false;
        bool mSet = false;
    };
    const cTiming& GetUnloadTiming() const { return mUnload; }
    const cTiming& GetPurgeTiming() const { return mPurge; }

private:
    const char* mName;
    cTiming mUnload;
    cTiming mPurge;
};
