/*
 * Keeps a fixed table of named managers and one callback shared by them all for resource events.
 * Callers find a manager by name, ignoring case, and give it timing values, which are only stored
 * here for the getters to return.
 */
#include "Vision/VResourceManager.h"

#include <cstring>
#include <strings.h>

namespace
{
VResourceManager gManagers[] = {VResourceManager("Static/Dynamic Meshes"), VResourceManager("Textures"),
                                VResourceManager("MeshBuffer"), VResourceManager("Bitmaps")};
}

VResourceManager* VResourceManager::FindByName(const char* name)
{
    if (!name)
        return nullptr;
    for (VResourceManager& manager : gManagers)
        if (strcasecmp(manager.mName, name) == 0)
            return &manager;
    return nullptr;
}

// Built on first use, so it can be called while other static objects are still being constructed.
VCallback& VResourceManager::OnResourceEvent()
{
    static VCallback callback("OnResourceEvent");
    return callback;
}

void VResourceManager::NotifyFileChanged(const char* fileName)
{
    VCallback& callback = OnResourceEvent();
    // A null name becomes the empty text, which keeps mFileName non-null. The data lives on the
    // stack, so it is valid only during the trigger.
    VisResourceCallbackData_cl data(&callback, fileName ? fileName : "", VRESOURCE_EVENT_FILE_CHANGED);
    callback.TriggerCallbacks(&data);
}

void VResourceManager::SetAutoUnloadInterval(float interval, float unusedSeconds, bool unloadOnlyUnreferenced,
                                             float phase)
{
    // The last value marks the timing as set, which tells a given interval of 0 from none.
    mUnload = {interval, unusedSeconds, phase, unloadOnlyUnreferenced, true};
}

void VResourceManager::SetAutoPurgeInterval(float interval, float unusedSeconds, float phase)
{
    mPurge = {interval, unusedSeconds, phase, false, true};
}
