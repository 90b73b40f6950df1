#pragma once

#include "Vision/VString.h"

#include <cstdarg>

class VScriptManager;
struct lua_State;

// The level's mission script: one instance of the engine's script manager, owned by
// the mission. Missing functions are not errors; failures are reported by the manager
// and the game goes on.
class cMissionScript
{
public:
    // 0 the script's commands replicate; 1 they apply here only; 2 as the context says.
    static inline int sLocalOnly = 0;
    // Pushes the mission as the script sees it; set by the script binding when it opens.
    static inline void (*sOwnerPusher)(lua_State* state, void* owner) = nullptr;

    explicit cMissionScript(VScriptManager& manager) : mManager(&manager) {}
    ~cMissionScript() { Unload(); }
    cMissionScript(const cMissionScript&) = delete;
    cMissionScript& operator=(const cMissionScript&) = delete;

    // Loads the text as the file's script with `owner` as its `self` and '*'. False (and
    // no script) when it does not load.
    [[nodiscard]] bool Load(const char* fileName, const char* text, size_t length, void* owner);
    void Unload();
    bool IsLoaded() const { return mInstance != nullptr; }
    const VString& GetFileName() const { return mFileName; }

    bool Call(const char* function, const char* format, ...);
    bool CallV(const char* function, const char* format, va_list arguments);
    bool Run(const char* code, const char* where);
    // A remote call's text: parsed as a function name with literal values and called; a text
    // that does not parse is dropped with a warning.
    bool CallText(const char* call, const char* where);
    bool HasFunction(const char* function);
    VScriptManager& GetManager() const { return *mManager; }

private:
    VScriptManager* mManager;
    void* mInstance = nullptr;
    VString mFileName;
};
