#pragma once

#include "Vision/VCallback.h"
#include "Vision/VString.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

struct lua_State;
class VTypedObject;

// A plain script value: what a peer may send as an argument (never code).
struct VScriptValue
{
    enum eType { NIL, BOOLEAN, NUMBER, STRING };
    eType mType = NIL;
    double mNumber = 0.0;   // a boolean is 0 or 1
    VString mText;
};

// The engine's script manager: one sandboxed Lua 5.1 state. Each script instance runs in
// an environment of its own (reading through to the shared globals) whose `self` is the
// instance's owner. Every entry into Lua is protected, counted against an instruction
// budget and kept under a memory cap; an error is reported with file, line and a
// traceback, and the caller carries on. Work a script makes C code do (pattern matching,
// allocation, collection, table shifting) is charged to the same budget; the error
// handlers scripts give run after the error has unwound, under the budget; scripts make
// no finalizers and reach no metatable but a table's.
class VScriptManager
{
public:
    static constexpr long long DEFAULT_INSTRUCTION_BUDGET = 100000000;
    static constexpr size_t DEFAULT_MEMORY_CAP = size_t(256) << 20;
    static constexpr int MAX_ERROR_CHARS = 2048;
    // Growing the heap by this many bytes costs one instruction.
    static constexpr size_t BYTES_PER_INSTRUCTION = 64;
    // Some C work no counter sees (comparing or joining long strings whose result exists
    // already): an outermost entry also ends after this much processor time, checked where
    // the budget is.
    static constexpr double DEFAULT_TIME_LIMIT_SECONDS = 10.0;
    // Frames a reported traceback lists, innermost first.
    static constexpr int MAX_TRACEBACK_FRAMES = 24;
    // A function's name as a traceback line quotes it: with the source (at most LUA_IDSIZE) and the
    // line numbers, the line stays within what a quoted text may take (PRINTABLE_TEXT_MAX_BYTES).
    static constexpr size_t MAX_SHOWN_NAME_BYTES = 64;

    // Pushes the Lua value standing for a native object (the owner for '*', an entity for 'o').
    using tObjectPusher = void (*)(lua_State* state, void* object);

    // A script instance: a handle the manager hands out; null is no instance.
    struct cInstance
    {
        int mEnvironmentRef = -1;   // the environment table in the registry
        void* mOwner = nullptr;
        tObjectPusher mOwnerPusher = nullptr;
        VString mFileName;
    };

    VScriptManager();
    ~VScriptManager();
    VScriptManager(const VScriptManager&) = delete;
    VScriptManager& operator=(const VScriptManager&) = delete;

    lua_State* GetLuaState() const { return mState; }
    // The budget counts virtual-machine instructions of one outermost entry.
    void SetLimits(long long instructionBudget, size_t memoryCap);
    size_t GetMemoryUsed() const { return mMemoryUsed; }
    void SetTimeLimit(double seconds) { mTimeLimitSeconds = seconds > 0.0 ? seconds : DEFAULT_TIME_LIMIT_SECONDS; }

    // Loads a text chunk into a new instance and runs its top level. Null when the text is
    // precompiled, does not compile or fails while running (the error is reported).
    [[nodiscard]] cInstance* LoadScript(const char* fileName, const char* text, size_t length);
    void DestroyInstance(cInstance* instance);
    // Sets the instance's owner and its `self`.
    void SetOwner(cInstance* instance, void* owner, tObjectPusher pusher);
    // Calls a global function of the instance (its own, else a shared one; no metamethod is
    // consulted on the way). Format letters: '*' the owner, 's' a string
    // (null as ""), 'i' an int, 'f' a double, 'b' a bool (int), 'o' a native object through
    // the object pusher, 'v' a copy of a `const VisVector_cl*` (null as nil). False when the function is missing, a letter is unknown, or the
    // call failed (reported).
    bool CallFunction(cInstance* instance, const char* name, const char* format, ...);
    bool CallFunctionV(cInstance* instance, const char* name, const char* format, va_list arguments);
    // Calls a global function of the instance with plain values, compiling nothing.
    bool CallFunctionValues(cInstance* instance, const char* name, const std::vector<VScriptValue>& values,
                            const char* where);
    // Runs a code string in the instance; `where` names it in errors (where it was scheduled).
    bool RunString(cInstance* instance, const char* code, const char* where);
    bool HasFunction(cInstance* instance, const char* name);

    static void SetObjectPusher(tObjectPusher pusher) { sObjectPusher = pusher; }
    // Charges work done in C for the running script; raises the budget error once the
    // outermost entry's budget is spent. Nothing outside an entry.
    static void ChargeWork(lua_State* state, long long units);
    // "file:line" of the innermost running script function, "?" outside one.
    static void DescribeCaller(lua_State* state, char* buffer, size_t size);
    // The running script's frames, innermost first: "source(line): in function name (lineDefined n)".
    static VString FormatTraceback(lua_State* state);

    // The last reported error text (with its traceback); errors also go to the engine's
    // warning output.
    const VString& GetLastError() const { return mLastError; }
    int GetErrorCount() const { return mErrorCount; }

    // The process's script manager; made on first use.
    static VScriptManager& Global();

private:
    static void* Allocate(void* user, void* block, size_t oldSize, size_t newSize);
    static void CountHook(lua_State* state, struct lua_Debug* debug);
    static int ErrorHandler(lua_State* state);
    static int Panic(lua_State* state);
    [[noreturn]] static void RaiseOverBudget(lua_State* state, VScriptManager* manager);
    bool IsOverTime();
    bool IsOverBudget() const { return mEntryDepth > 0 && (mInstructionsUsed > mInstructionBudget || mOverTime); }
    // Loads a chunk under the memory cap.
    int LoadChunk(const char* text, size_t length, const char* chunkName);
    void OpenSandbox();
    bool ProtectedCall(int argumentCount, const char* what);
    void Report(const char* what, const char* text);
    void BeginEntry();
    void EndEntry();
    bool PushEnvironment(const cInstance* instance);

    lua_State* mState = nullptr;
    size_t mMemoryUsed = 0;
    size_t mMemoryCap = DEFAULT_MEMORY_CAP;
    long long mInstructionBudget = DEFAULT_INSTRUCTION_BUDGET;
    long long mInstructionsUsed = 0;
    double mTimeLimitSeconds = DEFAULT_TIME_LIMIT_SECONDS;
    long long mEntryStartNanoseconds = 0;
    bool mOverTime = false;
    int mEntryDepth = 0;
    // The cap refuses growth only inside a protected entry or a load: an allocation the game
    // makes outside one (pushing arguments, looking up a function) cannot fail safely.
    int mGuardDepth = 0;
    bool mBuildingError = false;   // the error handler's own text is not charged
    const char* mCallName = nullptr;   // the function the game called by name, for tracebacks
    VString mLastError;
    int mErrorCount = 0;
    std::vector<cInstance*> mInstances;
    static inline tObjectPusher sObjectPusher = nullptr;
};

// What the script manager's proxy creation hands its handlers: the engine object being
// wrapped. A handler that gives it a class leaves that reference on top of the state's stack
// and sets mHandled; later handlers then leave it alone.
class VScriptProxyCreationData_cl : public IVisCallbackDataObject_cl
{
public:
    VScriptProxyCreationData_cl(VCallback* sender, lua_State* state, VTypedObject* object)
        : IVisCallbackDataObject_cl(sender), mState(state), mObject(object)
    {
    }
    lua_State* mState;
    VTypedObject* mObject;
    bool mHandled = false;
};

// Raised whenever an engine object gets its script proxy.
VCallback& VScriptManager_OnScriptProxyCreation();
// Pushes the script proxy of an engine object: the reference a proxy-creation handler made
// (true), else a plain engine-object reference; nil for null.
bool VScriptManager_PushScriptProxy(lua_State* state, VTypedObject* object);

// Calls the static function of a class in a script module: the module's table entry of the
// class when it is a table holding the function, else the module's command that joins class
// and function with an underscore ("cMission_Cast"). The format lists the arguments, a '>',
// then one letter per result: 'O' an engine object (a plain engine-object reference), 's' a
// string, 'i' an int, 'f' a double, 'b' a bool (int). The results stay on the stack; the
// answer is how many, or -1 (nothing left on the stack) when the module, the function or a
// letter is unknown or the call failed (reported as a warning).
int LUA_CallStaticFunction(lua_State* state, const char* module, const char* className, const char* function,
                           const char* format, ...);
