/*
 * Keeps a table of plug-in entries by name and, apart from it, a list of the plug-ins that have
 * been initialised. Registering stores a function that hands out the plug-in, loading checks that
 * it does and marks the entry, and initialising is a separate step through InitEnginePlugin. That
 * step adds the plug-in to the list UnloadAllEnginePlugins walks backwards.
 */
#include "Vision/VisPluginManager_cl.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VRecorder.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

void IVisPlugin_cl::InitEnginePlugin()
{
    if (mInitialized)
        return;
    // Set before InitPlugin runs, so a plug-in that asks for itself again during its start returns
    // at once.
    mInitialized = true;
    VRecorder::Record("InitPlugin %s", GetPluginName());
    // Noted before InitPlugin: if A's start initialises B, the list reads A, B and the unload
    // takes B down first, while A is still up.
    VisPluginManager_cl::Get().NoteInitialized(this);
    InitPlugin();
}

void IVisPlugin_cl::DeInitEnginePlugin()
{
    if (!mInitialized)
        return;
    // The plug-in stays in the manager's list after a direct call; the cleared flag makes the
    // later unload pass over it.
    mInitialized = false;
    VRecorder::Record("DeInitPlugin %s", GetPluginName());
    DeInitPlugin();
}

namespace
{
// Stand-ins for the engine's own plug-ins: they hold no game-visible state yet.
class cBuiltinPlugin : public IVisPlugin_cl
{
public:
    explicit cBuiltinPlugin(const char* name) : mName(name) {}
    void InitPlugin() override {}
    void DeInitPlugin() override {}
    const char* GetPluginName() override { return mName; }

private:
    // Kept as a pointer, not copied, so the text must outlive the plug-in; the caller here passes
    // a literal.
    const char* mName;
};

// The physics engine: its module exists while the plug-in is initialised.
class cPhysXPlugin : public IVisPlugin_cl
{
public:
    void InitPlugin() override { vPhysXModule::Install(); }
    void DeInitPlugin() override { vPhysXModule::Uninstall(); }
    const char* GetPluginName() override { return "vPhysX"; }
};
}

IVisPlugin_cl* GetEnginePlugin_vPhysX()
{
    static cPhysXPlugin plugin;
    return &plugin;
}

IVisPlugin_cl* GetEnginePlugin_VisionEnginePlugin()
{
    static cBuiltinPlugin plugin("VisionEnginePlugin");
    return &plugin;
}

VisPluginManager_cl& VisPluginManager_cl::Get()
{
    // The entries are registered while the static is built, so no caller can see the table without
    // them. Only function addresses are stored; the plug-ins themselves are made when first asked
    // for.
    static VisPluginManager_cl manager = [] {
        VisPluginManager_cl m;
        m.RegisterPluginEntry("vPhysX", &GetEnginePlugin_vPhysX);
        m.RegisterPluginEntry("VisionEnginePlugin", &GetEnginePlugin_VisionEnginePlugin);
        return m;
    }();
    return manager;
}

VisPluginManager_cl::cEntry* VisPluginManager_cl::Find(const char* name)
{
    // Names match without regard to case, and a null name ends the loop before it starts.
    for (int i = 0; name && i < mEntryCount; ++i)
        if (strcasecmp(mEntries[i].mName, name) == 0)
            return &mEntries[i];
    return nullptr;
}

const VisPluginManager_cl::cEntry* VisPluginManager_cl::Find(const char* name) const
{
    return const_cast<VisPluginManager_cl*>(this)->Find(name);
}

bool VisPluginManager_cl::RegisterPluginEntry(const char* name, VGetEnginePluginFn entry)
{
    // A name may have at most 63 characters, leaving room for the terminator; a longer one is
    // refused, not cut, so snprintf below never shortens it.
    if (!name || !entry || strlen(name) >= sizeof(cEntry::mName))
        return false;
    cEntry* slot = Find(name);
    if (!slot)
    {
        if (mEntryCount >= MAX_PLUGINS)
            return false;
        slot = &mEntries[mEntryCount++];
        snprintf(slot->mName, sizeof(slot->mName), "%s", name);
    }
    slot->mEntry = entry;
    // A replaced entry must be loaded again, even if the earlier one was.
    slot->mLoaded = false;
    return true;
}

void VisPluginManager_cl::UnregisterPluginEntry(const char* name)
{
    cEntry* slot = Find(name);
    if (!slot)
        return;
    *slot = mEntries[--mEntryCount];
    // The last entry has filled the gap, so the table stays dense but not in registration order;
    // its old place is blanked.
    mEntries[mEntryCount] = cEntry();
}

// Calls the entry only to see that it yields a plug-in; nothing is initialised here.
bool VisPluginManager_cl::LoadEnginePlugin(const char* name)
{
    cEntry* slot = Find(name);
    if (!slot || !slot->mEntry || !slot->mEntry())
        return false;
    slot->mLoaded = true;
    VRecorder::Record("LoadEnginePlugin %s", name);
    return true;
}

bool VisPluginManager_cl::IsLoaded(const char* name) const
{
    const cEntry* slot = Find(name);
    return slot && slot->mLoaded;
}

void VisPluginManager_cl::NoteInitialized(IVisPlugin_cl* plugin)
{
    // A plug-in initialised again after a stop keeps its first place in the order.
    for (int i = 0; i < mInitializedCount; ++i)
        if (mInitialized[i] == plugin)
            return;
    if (mInitializedCount < MAX_PLUGINS)
        mInitialized[mInitializedCount++] = plugin;
}

void VisPluginManager_cl::UnloadAllEnginePlugins()
{
    while (mInitializedCount > 0)
    {
        // Taken off the list before it is stopped, and the count is read anew each turn, so a
        // plug-in initialised meanwhile is stopped as well.
        IVisPlugin_cl* plugin = mInitialized[--mInitializedCount];
        mInitialized[mInitializedCount] = nullptr;
        plugin->DeInitEnginePlugin();
    }
    // The entries stay registered, so a plug-in can be loaded again by name.
    for (int i = 0; i < mEntryCount; ++i)
        mEntries[i].mLoaded = false;
    VRecorder::Record("UnloadAllEnginePlugins");
}
