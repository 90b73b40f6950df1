#include "Vision/VScriptManager.h"

#include "Vision/VCallback.h"
#include "Vision/VScriptErrorObserver.h"
#include "Vision/VScriptBinding.h"
#include "Vision/VScriptPatterns.h"
#include "Vision/VScriptVision.h"
#include "Vision/VisVector_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace
{
constexpr int HOOK_INSTRUCTIONS = 1000;

// The thread's processor time: a loaded machine does not make a script's time run out.
long long NowNanoseconds()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0;
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Lua errors unwind by longjmp: nothing in these C functions owns a C++ object when
// one is raised.
VScriptManager* ManagerOf(lua_State* state)
{
    void* user = nullptr;
    lua_getallocf(state, &user);
    return static_cast<VScriptManager*>(user);
}

void OpenLibrary(lua_State* state, lua_CFunction open, const char* name)
{
    lua_pushcfunction(state, open);
    lua_pushstring(state, name);
    lua_call(state, 1, 0);
}

void ClearGlobal(lua_State* state, const char* name)
{
    lua_pushnil(state);
    lua_setglobal(state, name);
}

// string.rep runs its count in C where the instruction budget never looks: an empty piece
// repeated two billion times hangs the game without using memory. Same answers otherwise.
constexpr lua_Number MAX_REP_BYTES = 16.0 * 1024.0 * 1024.0;

int BoundedRep(lua_State* state)
{
    size_t length = 0;
    const char* piece = luaL_checklstring(state, 1, &length);
    const lua_Number count = luaL_checknumber(state, 2);
    if (length == 0 || !(count >= 1.0))
    {
        lua_pushliteral(state, "");
        return 1;
    }
    if (count * static_cast<lua_Number>(length) > MAX_REP_BYTES)
        return luaL_error(state, "string.rep: result over %d bytes", static_cast<int>(MAX_REP_BYTES));
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    for (auto n = static_cast<long long>(count); n > 0; --n)
        luaL_addlstring(&buffer, piece, length);
    luaL_pushresult(&buffer);
    return 1;
}

// A script's message handler would run where the error was raised, and for an error the
// budget raised that is inside the count hook, where Lua runs no hook: an endless handler
// would never be stopped. This one runs the handler after the error has unwound, under
// the budget, with the same answers: true and the results, or false and what the handler
// made of the message (a memory error passes the handler by, as Lua's own does).
int BoundedXpcall(lua_State* state)
{
    luaL_checkany(state, 2);
    lua_settop(state, 2);
    lua_insert(state, 1);
    const int status = lua_pcall(state, 0, LUA_MULTRET, 0);
    if (status == 0)
    {
        lua_pushboolean(state, 1);
        lua_replace(state, 1);
        return lua_gettop(state);
    }
    if (status != LUA_ERRMEM)
    {
        lua_pushvalue(state, 1);
        lua_insert(state, 2);
        (void)lua_pcall(state, 1, 1, 0);
    }
    lua_pushboolean(state, 0);
    lua_replace(state, 1);
    return 2;
}

// Lua runs a finalizer with hooks off; a script reaching the metatable of one of the game's
// objects could give it one. Only a table's metatable is answered.
int TableGetMetatable(lua_State* state)
{
    luaL_checkany(state, 1);
    if (lua_type(state, 1) != LUA_TTABLE || !lua_getmetatable(state, 1))
    {
        lua_pushnil(state);
        return 1;
    }
    (void)luaL_getmetafield(state, 1, "__metatable");
    return 1;
}

// Library functions whose C work grows with their table: charged by its length first,
// then the library's own (upvalue 1) does the work. Upvalue 2: 1 linear, 2 n log n.
int ChargedTableFunction(lua_State* state)
{
    const double length = lua_type(state, 1) == LUA_TTABLE ? static_cast<double>(lua_objlen(state, 1)) : 0.0;
    const double cost = lua_tointeger(state, lua_upvalueindex(2)) == 2 ? length * std::log2(length + 2.0) : length;
    VScriptManager::ChargeWork(state, static_cast<long long>(cost) + 1);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

// table.maxn walks every key in C: counted a key at a time.
int ChargedMaxn(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    lua_Number most = 0;
    long long keys = 0;
    lua_pushnil(state);
    while (lua_next(state, 1))
    {
        lua_pop(state, 1);
        if (lua_type(state, -1) == LUA_TNUMBER && lua_tonumber(state, -1) > most)
            most = lua_tonumber(state, -1);
        if (++keys % 1024 == 0)
            VScriptManager::ChargeWork(state, 1024);
    }
    lua_pushnumber(state, most);
    return 1;
}

// A full collection walks the whole heap: charged by its size ("count" is free).
int ChargedCollectGarbage(lua_State* state)
{
    const char* option = luaL_optstring(state, 1, "collect");
    if (std::strcmp(option, "count") != 0)
        VScriptManager::ChargeWork(state, lua_gc(state, LUA_GCCOUNT, 0) * 1024LL /
                                              static_cast<long long>(VScriptManager::BYTES_PER_INSTRUCTION));
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

void WrapCharged(lua_State* state, const char* library, const char* name, lua_CFunction wrapper, int kind)
{
    lua_getglobal(state, library);
    lua_getfield(state, -1, name);
    lua_pushinteger(state, kind);
    lua_pushcclosure(state, wrapper, 2);
    lua_setfield(state, -2, name);
    lua_pop(state, 1);
}

// The environment's value for a name (the environment on top), else the shared global's;
// raw, since outside a protected entry a script's metamethod would run without a budget.
void PushFunction(lua_State* state, const char* name)
{
    lua_pushstring(state, name);
    lua_rawget(state, -2);
    if (lua_isnil(state, -1))
    {
        lua_pop(state, 1);
        lua_pushstring(state, name);
        lua_rawget(state, LUA_GLOBALSINDEX);
    }
}

// One traceback line a Lua frame, innermost first, from `level` outwards. The frame the
// game called by name has no name of its own in Lua: `entryName` gives it.
void AppendFrames(lua_State* state, int level, luaL_Buffer* buffer, bool luaOnly, const char* entryName)
{
    lua_Debug frame;
    lua_Debug outer;
    char line[512];
    int listed = 0;
    while (lua_getstack(state, level++, &frame))
    {
        if (listed == VScriptManager::MAX_TRACEBACK_FRAMES)
        {
            luaL_addstring(buffer, "...\n");
            return;
        }
        if (!lua_getinfo(state, "nSl", &frame))
            continue;
        if (luaOnly && frame.currentline < 0)
            continue;
        const char* name = frame.name;
        if (!name && entryName && frame.linedefined > 0)
        {
            const bool outermost = !lua_getstack(state, level, &outer) ||
                                   (lua_getinfo(state, "S", &outer) && std::strcmp(outer.what, "C") == 0);
            name = outermost ? entryName : nullptr;
        }
        {
            // A function's name is the script's own and may run to many kilobytes.
            const std::string shownName = VPrintableText(name ? name : "(null)", VScriptManager::MAX_SHOWN_NAME_BYTES);
            std::snprintf(line, sizeof(line), "%s(%d): in function %s (lineDefined %d)\n", frame.short_src,
                          frame.currentline, shownName.c_str(), frame.linedefined);
        }
        luaL_addstring(buffer, line);
        ++listed;
    }
}
}

VScriptManager::VScriptManager()
{
    mState = lua_newstate(&VScriptManager::Allocate, this);
    if (mState)
    {
        lua_atpanic(mState, &VScriptManager::Panic);
        OpenSandbox();
    }
}

VScriptManager::~VScriptManager()
{
    for (cInstance* instance : mInstances)
        delete instance;
    if (mState)
        lua_close(mState);
}

VScriptManager& VScriptManager::Global()
{
    static VScriptManager manager;
    // Announced after construction, so a handler may ask for the manager again.
    static bool announced = false;
    if (!announced)
    {
        announced = true;
        Vision::Callbacks().OnRegisterScriptFunctions.TriggerCallbacks();
    }
    return manager;
}

void VScriptManager::SetLimits(long long instructionBudget, size_t memoryCap)
{
    mInstructionBudget = instructionBudget > 0 ? instructionBudget : DEFAULT_INSTRUCTION_BUDGET;
    mMemoryCap = memoryCap > 0 ? memoryCap : DEFAULT_MEMORY_CAP;
}

void* VScriptManager::Allocate(void* user, void* block, size_t oldSize, size_t newSize)
{
    VScriptManager* manager = static_cast<VScriptManager*>(user);
    if (newSize == 0)
    {
        std::free(block);
        manager->mMemoryUsed -= oldSize;
        return nullptr;
    }
    // Only growth is refused (Lua takes shrinking for granted), and only where Lua turns the
    // refusal into an error a protected call catches.
    if (newSize > oldSize && manager->mGuardDepth > 0)
    {
        if (manager->mMemoryUsed - oldSize + newSize > manager->mMemoryCap)
            return nullptr;
        if (manager->mEntryDepth > 0 && !manager->mBuildingError)
        {
            // Copying and building big values is work the count hook does not see.
            manager->mInstructionsUsed += static_cast<long long>((newSize - oldSize) / BYTES_PER_INSTRUCTION);
            if (manager->mInstructionsUsed > manager->mInstructionBudget || manager->mOverTime)
                return nullptr;
        }
    }
    void* grown = std::realloc(block, newSize);
    if (grown)
        manager->mMemoryUsed = manager->mMemoryUsed - oldSize + newSize;
    return grown;
}

void VScriptManager::CountHook(lua_State* state, lua_Debug*)
{
    VScriptManager* manager = ManagerOf(state);
    // A coroutine keeps the count it was given: after an earlier entry ran over, that is 1.
    const int count = lua_gethookcount(state);
    manager->mInstructionsUsed += count;
    if (manager->mInstructionsUsed > manager->mInstructionBudget || manager->IsOverTime())
        RaiseOverBudget(state, manager);
    if (count != HOOK_INSTRUCTIONS)
        lua_sethook(state, &VScriptManager::CountHook, LUA_MASKCOUNT, HOOK_INSTRUCTIONS);
}

void VScriptManager::RaiseOverBudget(lua_State* state, VScriptManager* manager)
{
    // Over budget every instruction raises again, so a script's pcall cannot keep it running.
    lua_sethook(state, &VScriptManager::CountHook, LUA_MASKCOUNT, 1);
    if (manager->mOverTime)
        luaL_error(state, "run time limit of %f s exceeded", manager->mTimeLimitSeconds);
    luaL_error(state, "instruction budget of %d exceeded", static_cast<int>(std::min<long long>(
                                                               manager->mInstructionBudget, 2147483647LL)));
    std::abort();   // luaL_error does not return
}

void VScriptManager::ChargeWork(lua_State* state, long long units)
{
    VScriptManager* manager = state ? ManagerOf(state) : nullptr;
    if (!manager || manager->mEntryDepth == 0 || units <= 0)
        return;
    manager->mInstructionsUsed += units;
    if (manager->mInstructionsUsed > manager->mInstructionBudget || manager->IsOverTime())
        RaiseOverBudget(state, manager);
}

bool VScriptManager::IsOverTime()
{
    if (!mOverTime && mEntryDepth > 0 &&
        static_cast<double>(NowNanoseconds() - mEntryStartNanoseconds) > mTimeLimitSeconds * 1e9)
        mOverTime = true;
    return mOverTime;
}

int VScriptManager::Panic(lua_State* state)
{
    // Lua would exit() next, running the program's destructors under the frame that is
    // still on the stack: stop here instead.
    const char* text = lua_tostring(state, -1);
    std::fprintf(stderr, "Unprotected script error: %s\n",
                 text ? VPrintableText(text, VisError_cl::MAX_TEXT).c_str() : "?");
    std::abort();
}

namespace
{
tScriptErrorObserver gErrorObserver = nullptr;
}

void VScriptManager_SetErrorObserver(tScriptErrorObserver observer) { gErrorObserver = observer; }

int VScriptManager::ErrorHandler(lua_State* state)
{
    VScriptManager* manager = ManagerOf(state);
    manager->mBuildingError = true;
    luaL_Buffer buffer;
    const char* message = lua_tostring(state, 1);
    if (gErrorObserver)
        gErrorObserver(state, message ? message : "(error object is not a string)");
    luaL_buffinit(state, &buffer);
    luaL_addstring(&buffer, message ? message : "(error object is not a string)");
    luaL_addstring(&buffer, "\nstack traceback:\n");
    AppendFrames(state, 1, &buffer, true, manager->mCallName);
    luaL_pushresult(&buffer);
    manager->mBuildingError = false;
    return 1;
}

void VScriptManager::OpenSandbox()
{
    OpenLibrary(mState, luaopen_base, "");
    OpenLibrary(mState, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(mState, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(mState, luaopen_math, LUA_MATHLIBNAME);
    // Scripts read no files and compile no text of their own.
    ClearGlobal(mState, "dofile");
    ClearGlobal(mState, "loadfile");
    ClearGlobal(mState, "load");
    ClearGlobal(mState, "loadstring");
    // A script-made userdata with a finalizer of its own.
    ClearGlobal(mState, "newproxy");
    lua_register(mState, "xpcall", &BoundedXpcall);
    lua_register(mState, "getmetatable", &TableGetMetatable);
    lua_getglobal(mState, "collectgarbage");
    lua_pushcclosure(mState, &ChargedCollectGarbage, 1);
    lua_setglobal(mState, "collectgarbage");
    WrapCharged(mState, LUA_TABLIBNAME, "insert", &ChargedTableFunction, 1);
    WrapCharged(mState, LUA_TABLIBNAME, "remove", &ChargedTableFunction, 1);
    WrapCharged(mState, LUA_TABLIBNAME, "sort", &ChargedTableFunction, 2);
    lua_getglobal(mState, LUA_TABLIBNAME);
    lua_pushcfunction(mState, &ChargedMaxn);
    lua_setfield(mState, -2, "maxn");
    lua_pop(mState, 1);
    VScriptPatterns::Open(mState);
    lua_getglobal(mState, LUA_STRLIBNAME);
    lua_pushnil(mState);
    lua_setfield(mState, -2, "dump");
    lua_pushcfunction(mState, &BoundedRep);
    lua_setfield(mState, -2, "rep");
    lua_pop(mState, 1);
    lua_settop(mState, 0);
}

void VScriptManager::BeginEntry()
{
    ++mGuardDepth;
    if (mEntryDepth++ == 0)
    {
        mInstructionsUsed = 0;
        mOverTime = false;
        mEntryStartNanoseconds = NowNanoseconds();
        lua_sethook(mState, &VScriptManager::CountHook, LUA_MASKCOUNT, HOOK_INSTRUCTIONS);
    }
}

void VScriptManager::EndEntry()
{
    --mGuardDepth;
    if (--mEntryDepth == 0)
        lua_sethook(mState, nullptr, 0, 0);
}

int VScriptManager::LoadChunk(const char* text, size_t length, const char* chunkName)
{
    ++mGuardDepth;
    const int loaded = luaL_loadbuffer(mState, text, length, chunkName);
    --mGuardDepth;
    return loaded;
}

void VScriptManager::Report(const char* what, const char* text)
{
    // The text repeats the script's own names (a missing global's, a function's in the call stack),
    // which may run to many kilobytes: each of its lines is quoted and cut as every quoted text is,
    // the lines kept for the call stack.
    std::string kept = VPrintableText(what) + ": ";
    for (std::string_view rest = text ? text : "";;)
    {
        const size_t end = rest.find('\n');
        kept += VPrintableText(rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        kept += '\n';
        rest.remove_prefix(end + 1);
    }
    mLastError = kept.c_str();
    ++mErrorCount;
    VisError_cl::Get().Warning("Script error in %s", mLastError.AsChar());
}

bool VScriptManager::ProtectedCall(int argumentCount, const char* what)
{
    const int functionIndex = lua_gettop(mState) - argumentCount;
    lua_pushcfunction(mState, &VScriptManager::ErrorHandler);
    lua_insert(mState, functionIndex);
    BeginEntry();
    const int status = lua_pcall(mState, argumentCount, 0, functionIndex);
    const bool overBudget = IsOverBudget();
    mBuildingError = false;
    EndEntry();
    if (status != 0)
    {
        if (status == LUA_ERRMEM)
        {
            char text[96];
            if (overBudget && mOverTime)
                std::snprintf(text, sizeof(text), "run time limit of %g s exceeded", mTimeLimitSeconds);
            else if (overBudget)
                std::snprintf(text, sizeof(text), "instruction budget of %lld exceeded", mInstructionBudget);
            Report(what, overBudget ? text : "out of script memory");
            lua_pop(mState, 1);
            lua_gc(mState, LUA_GCCOLLECT, 0);
        }
        else
        {
            Report(what, lua_tostring(mState, -1));
            lua_pop(mState, 1);
        }
    }
    lua_remove(mState, functionIndex);
    return status == 0;
}

bool VScriptManager::PushEnvironment(const cInstance* instance)
{
    if (!mState || !instance || instance->mEnvironmentRef < 0)
        return false;
    lua_rawgeti(mState, LUA_REGISTRYINDEX, instance->mEnvironmentRef);
    return lua_istable(mState, -1);
}

VScriptManager::cInstance* VScriptManager::LoadScript(const char* fileName, const char* text, size_t length)
{
    const char* name = fileName ? fileName : "?";
    if (!mState || !text)
        return nullptr;
    if (length > 0 && text[0] == LUA_SIGNATURE[0])
    {
        Report(name, "precompiled chunks are not loaded");
        return nullptr;
    }
    char chunkName[256];
    std::snprintf(chunkName, sizeof(chunkName), "@%s", name);
    const int top = lua_gettop(mState);
    const int loaded = LoadChunk(text, length, chunkName);
    if (loaded != 0)
    {
        Report(name, loaded == LUA_ERRMEM ? "out of script memory" : lua_tostring(mState, -1));
        lua_settop(mState, top);
        return nullptr;
    }
    // The environment: the instance's own globals, reading through to the shared ones.
    lua_newtable(mState);
    lua_newtable(mState);
    lua_pushvalue(mState, LUA_GLOBALSINDEX);
    lua_setfield(mState, -2, "__index");
    lua_setmetatable(mState, -2);
    lua_pushvalue(mState, -1);
    const int environmentRef = luaL_ref(mState, LUA_REGISTRYINDEX);
    lua_setfenv(mState, -2);
    cInstance* instance = new cInstance();
    instance->mEnvironmentRef = environmentRef;
    instance->mFileName = name;
    mInstances.push_back(instance);
    if (!ProtectedCall(0, name))
    {
        DestroyInstance(instance);
        lua_settop(mState, top);
        return nullptr;
    }
    lua_settop(mState, top);
    return instance;
}

void VScriptManager::DestroyInstance(cInstance* instance)
{
    for (size_t i = 0; i < mInstances.size(); ++i)
    {
        if (mInstances[i] != instance)
            continue;
        if (mState && instance->mEnvironmentRef >= 0)
            luaL_unref(mState, LUA_REGISTRYINDEX, instance->mEnvironmentRef);
        mInstances.erase(mInstances.begin() + static_cast<std::ptrdiff_t>(i));
        delete instance;
        if (mState)
            lua_gc(mState, LUA_GCCOLLECT, 0);
        return;
    }
}

void VScriptManager::SetOwner(cInstance* instance, void* owner, tObjectPusher pusher)
{
    if (!instance)
        return;
    instance->mOwner = owner;
    instance->mOwnerPusher = pusher;
    if (!PushEnvironment(instance))
    {
        lua_settop(mState, 0);
        return;
    }
    lua_pushliteral(mState, "self");
    if (owner && pusher)
        pusher(mState, owner);
    else
        lua_pushnil(mState);
    lua_rawset(mState, -3);
    lua_pop(mState, 1);
}

bool VScriptManager::HasFunction(cInstance* instance, const char* name)
{
    if (!name || !PushEnvironment(instance))
        return false;
    PushFunction(mState, name);
    const bool found = lua_isfunction(mState, -1);
    lua_pop(mState, 2);
    return found;
}

bool VScriptManager::CallFunction(cInstance* instance, const char* name, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const bool ran = CallFunctionV(instance, name, format, arguments);
    va_end(arguments);
    return ran;
}

bool VScriptManager::CallFunctionV(cInstance* instance, const char* name, const char* format, va_list arguments)
{
    if (!name || !PushEnvironment(instance))
        return false;
    const int top = lua_gettop(mState) - 1;
    PushFunction(mState, name);
    if (!lua_isfunction(mState, -1))
    {
        lua_settop(mState, top);
        return false;
    }
    lua_remove(mState, -2);
    int count = 0;
    bool known = true;
    for (const char* letter = format ? format : ""; *letter && known; ++letter, ++count)
    {
        switch (*letter)
        {
        case '*':
            if (instance->mOwner && instance->mOwnerPusher)
                instance->mOwnerPusher(mState, instance->mOwner);
            else
                lua_pushnil(mState);
            break;
        case 's':
        {
            const char* text = va_arg(arguments, const char*);
            lua_pushstring(mState, text ? text : "");
            break;
        }
        case 'i':
            lua_pushinteger(mState, va_arg(arguments, int));
            break;
        case 'f':
            lua_pushnumber(mState, va_arg(arguments, double));
            break;
        case 'b':
            lua_pushboolean(mState, va_arg(arguments, int) != 0);
            break;
        case 'o':
        {
            void* object = va_arg(arguments, void*);
            if (object && sObjectPusher)
                sObjectPusher(mState, object);
            else
                lua_pushnil(mState);
            break;
        }
        case 'v':
        {
            const VisVector_cl* vector = va_arg(arguments, const VisVector_cl*);
            if (vector)
                VScriptVision::PushVector(mState, *vector);
            else
                lua_pushnil(mState);
            break;
        }
        default:
            known = false;
            break;
        }
    }
    if (!known)
    {
        char text[128];
        std::snprintf(text, sizeof(text), "unknown argument format \"%s\" for %s", format, name);
        Report(instance->mFileName.AsChar(), text);
        lua_settop(mState, top);
        return false;
    }
    char what[256];
    std::snprintf(what, sizeof(what), "%s, function %s", instance->mFileName.AsChar(), name);
    const char* savedName = mCallName;
    mCallName = name;
    const bool ran = ProtectedCall(count, what);
    mCallName = savedName;
    lua_settop(mState, top);
    return ran;
}

bool VScriptManager::CallFunctionValues(cInstance* instance, const char* name, const std::vector<VScriptValue>& values,
                                        const char* where)
{
    if (!name || !PushEnvironment(instance))
        return false;
    const int top = lua_gettop(mState) - 1;
    // Only the script's own functions: the shared libraries behind the environment are no
    // peer's to call.
    lua_pushstring(mState, name);
    lua_rawget(mState, -2);
    if (!lua_isfunction(mState, -1) || !lua_checkstack(mState, static_cast<int>(values.size()) + 2))
    {
        char text[160];
        std::snprintf(text, sizeof(text), "no function %.63s to call", name);
        Report(where ? where : name, text);
        lua_settop(mState, top);
        return false;
    }
    lua_remove(mState, -2);
    for (const VScriptValue& value : values)
    {
        switch (value.mType)
        {
        case VScriptValue::BOOLEAN: lua_pushboolean(mState, value.mNumber != 0.0); break;
        case VScriptValue::NUMBER: lua_pushnumber(mState, value.mNumber); break;
        case VScriptValue::STRING: lua_pushlstring(mState, value.mText.AsChar(), static_cast<size_t>(value.mText.GetLength())); break;
        default: lua_pushnil(mState); break;
        }
    }
    const char* savedName = mCallName;
    mCallName = name;
    const bool ran = ProtectedCall(static_cast<int>(values.size()), where ? where : name);
    mCallName = savedName;
    lua_settop(mState, top);
    return ran;
}

bool VScriptManager::RunString(cInstance* instance, const char* code, const char* where)
{
    if (!PushEnvironment(instance))
        return false;
    const int top = lua_gettop(mState) - 1;
    char chunkName[256];
    std::snprintf(chunkName, sizeof(chunkName), "=%s", where && where[0] ? where : "code string");
    const char* text = code ? code : "";
    const size_t length = std::strlen(text);
    if (length > 0 && text[0] == LUA_SIGNATURE[0])
    {
        Report(chunkName + 1, "precompiled chunks are not run");
        lua_settop(mState, top);
        return false;
    }
    const int loaded = LoadChunk(text, length, chunkName);
    if (loaded != 0)
    {
        Report(chunkName + 1, loaded == LUA_ERRMEM ? "out of script memory" : lua_tostring(mState, -1));
        lua_settop(mState, top);
        return false;
    }
    lua_pushvalue(mState, -2);
    lua_setfenv(mState, -2);
    lua_remove(mState, -2);
    const bool ran = ProtectedCall(0, chunkName + 1);
    lua_settop(mState, top);
    return ran;
}

void VScriptManager::DescribeCaller(lua_State* state, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    std::snprintf(buffer, size, "?");
    lua_Debug frame;
    for (int level = 0; state && lua_getstack(state, level, &frame); ++level)
    {
        if (lua_getinfo(state, "Sl", &frame) && frame.currentline >= 0)
        {
            std::snprintf(buffer, size, "%s:%d", frame.short_src, frame.currentline);
            return;
        }
    }
}

VString VScriptManager::FormatTraceback(lua_State* state)
{
    VString text;
    lua_Debug frame;
    for (int level = 0; state && lua_getstack(state, level, &frame); ++level)
    {
        if (level == MAX_TRACEBACK_FRAMES)
        {
            text += "...\n";
            break;
        }
        if (!lua_getinfo(state, "nSl", &frame))
            continue;
        // A function's name is the script's own and may run to many kilobytes.
        text.FormatAppend("%s(%d): in function %s (lineDefined %d)\n", frame.short_src, frame.currentline,
                          VPrintableText(frame.name ? frame.name : "(null)", MAX_SHOWN_NAME_BYTES).c_str(),
                          frame.linedefined);
    }
    return text;
}

VCallback& VScriptManager_OnScriptProxyCreation()
{
    static VCallback callback("OnScriptProxyCreation");
    return callback;
}

bool VScriptManager_PushScriptProxy(lua_State* state, VTypedObject* object)
{
    if (!object)
    {
        lua_pushnil(state);
        return false;
    }
    const int top = lua_gettop(state);
    VScriptProxyCreationData_cl data(&VScriptManager_OnScriptProxyCreation(), state, object);
    VScriptManager_OnScriptProxyCreation().TriggerCallbacks(&data);
    // A handler that gave it a class left exactly that reference; anything else goes.
    if (data.mHandled && lua_gettop(state) > top)
    {
        lua_insert(state, top + 1);
        lua_settop(state, top + 1);
        return true;
    }
    lua_settop(state, top);
    VScriptBinding_PushEngineObject(state, object);
    return false;
}

int LUA_CallStaticFunction(lua_State* state, const char* module, const char* className, const char* function,
                           const char* format, ...)
{
    if (!state || !module || !className || !function || !format)
        return -1;
    const int top = lua_gettop(state);
    // Raw lookups: a script's metamethod on these tables would run outside any budget.
    lua_pushstring(state, module);
    lua_rawget(state, LUA_GLOBALSINDEX);
    if (!lua_istable(state, -1))
    {
        lua_settop(state, top);
        return -1;
    }
    lua_pushstring(state, className);
    lua_rawget(state, -2);
    if (lua_istable(state, -1))
    {
        lua_pushstring(state, function);
        lua_rawget(state, -2);
    }
    else
        lua_pushnil(state);
    if (!lua_isfunction(state, -1))
    {
        lua_pop(state, 2);
        char joined[256];
        std::snprintf(joined, sizeof(joined), "%s_%s", className, function);
        lua_pushstring(state, joined);
        lua_rawget(state, -2);
    }
    else
        lua_remove(state, -2);
    lua_remove(state, -2);   // the module table
    // Only the game's own commands: a script may have put a function of its own in the
    // shared module table, and this call runs outside any budget.
    if (!lua_iscfunction(state, -1))
    {
        lua_settop(state, top);
        return -1;
    }
    va_list arguments;
    va_start(arguments, format);
    int argumentCount = 0;
    const char* letter = format;
    for (; *letter && *letter != '>'; ++letter, ++argumentCount)
        switch (*letter)
        {
        case 'O': VScriptBinding_PushEngineObject(state, va_arg(arguments, VTypedObject*)); break;
        case 's':
        {
            const char* text = va_arg(arguments, const char*);
            lua_pushstring(state, text ? text : "");
            break;
        }
        case 'i': lua_pushinteger(state, va_arg(arguments, int)); break;
        case 'f': lua_pushnumber(state, va_arg(arguments, double)); break;
        case 'b': lua_pushboolean(state, va_arg(arguments, int)); break;
        default:
            va_end(arguments);
            lua_settop(state, top);
            return -1;
        }
    va_end(arguments);
    const int resultCount = *letter == '>' ? static_cast<int>(std::strlen(letter + 1)) : 0;
    if (lua_pcall(state, argumentCount, resultCount, 0) != 0)
    {
        VisError_cl::Get().Warning("%s.%s_%s failed: %s", module, className, function,
                                   lua_isstring(state, -1) ? lua_tostring(state, -1) : "(no message)");
        lua_settop(state, top);
        return -1;
    }
    return resultCount;
}
