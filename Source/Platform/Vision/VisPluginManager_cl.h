#pragma once

#include "Vision/IVisPlugin_cl.h"

// Finds engine plug-ins by name. Plug-ins are linked into the program, not
// loaded from files: each registers its entry under its name.
class VisPluginManager_cl
{
public:
    static constexpr int MAX_PLUGINS = 16;

    static VisPluginManager_cl& Get();

    // A later registration under the same name replaces the entry.
    bool RegisterPluginEntry(const char* name, VGetEnginePluginFn entry);
    void UnregisterPluginEntry(const char* name);

    // Makes the named plug-in loaded; false when no plug-in of that name exists.
    [[nodiscard]] bool LoadEnginePlugin(const char* name);
    bool IsLoaded(const char* name) const;

    // Called by IVisPlugin_cl on its first initialisation; fixes the unload order.
    void NoteInitialized(IVisPlugin_cl* plugin);
    // De-initialises every initialised plug-in, last initialised first.
    void UnloadAllEnginePlugins();

private:
    struct cEntry
    {
        char mName[64] = {};
        VGetEnginePluginFn mEntry = nullptr;
        bool mLoaded = false;
    };
    cEntry* Find(const char* name);
    const cEntry* Find(const char* name) const;

    cEntry mEntries[MAX_PLUGINS];
    int mEntryCount = 0;
    IVisPlugin_cl* mInitialized[MAX_PLUGINS] = {};
    int mInitializedCount = 0;
};

// The engine's two own plug-ins, registered by the platform at load time.
IVisPlugin_cl* GetEnginePlugin_vPhysX();
IVisPlugin_cl* GetEnginePlugin_VisionEnginePlugin();
