#pragma once

class IVisPlugin_cl;
class VActionType;

// An engine module: a plug-in's (or the engine's own) record that its type records
// and console actions name. Module records are statics with constant initialisation,
// so a type record may point at one before any constructor of the plug-in has run.
class VModule
{
public:
    constexpr VModule(unsigned int version, const char* name, const char* author,
                      const char* description, IVisPlugin_cl* plugin)
        : mVersion(version), mName(name), mAuthor(author), mDescription(description), mPlugin(plugin)
    {
    }
    ~VModule();                                   // a record that goes away leaves the list
    VModule(const VModule&) = delete;
    VModule& operator=(const VModule&) = delete;

    unsigned int GetVersion() const { return mVersion; }
    const char* GetName() const { return mName ? mName : ""; }
    const char* GetAuthor() const { return mAuthor ? mAuthor : ""; }
    const char* GetDescription() const { return mDescription ? mDescription : ""; }
    IVisPlugin_cl* GetPlugin() const { return mPlugin; }
    bool IsRegistered() const { return mRegistered; }

    // False for null, a module already registered, or another module of the same
    // name (case-sensitive): two plug-ins must not answer to one name.
    [[nodiscard]] static bool RegisterModule(VModule* module);
    static bool UnregisterModule(VModule* module);          // false when it was not registered
    static VModule* FindModule(const char* name);           // null when none is registered under it
    static int GetRegisteredModuleCount();

    // The engine's own module, which engine-side type records name.
    static VModule& GetEngineModule();

    // Console actions of the module, in registration order. False for null, an action
    // already listed by a module, or a command name the module has already (case-blind,
    // as the console matches commands).
    [[nodiscard]] bool RegisterScriptAction(VActionType* action);
    bool UnregisterScriptAction(VActionType* action);        // false when not listed here
    VActionType* GetFirstScriptAction() const { return mFirstAction; }

private:
    unsigned int mVersion;
    const char* mName;
    const char* mAuthor;
    const char* mDescription;
    IVisPlugin_cl* mPlugin;
    VModule* mNextRegistered = nullptr;
    VActionType* mFirstAction = nullptr;
    bool mRegistered = false;
};

// The engine's own module; constant-initialised so engine type records can name it.
extern VModule gEngineModule;

// Bound to a module for the life of the plug-in's image: when the image goes away
// with its module still registered, the module leaves the engine's list with it.
class VModuleCleanup
{
public:
    explicit VModuleCleanup(VModule& module) : mModule(module) {}
    ~VModuleCleanup();
    VModuleCleanup(const VModuleCleanup&) = delete;
    VModuleCleanup& operator=(const VModuleCleanup&) = delete;

private:
    VModule& mModule;
};
