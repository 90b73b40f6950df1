#pragma once

#include <cstddef>

struct lua_State;

// The menu interface of module "game": the menu classes with their methods, attributes and
// constructors, and the menu system's two commands. Every wrapper is one row of a table;
// the rows' declared type texts drive the count, type, conversion and overload checks and
// the messages, so the table is what the menu script sees.

constexpr int MENU_MAX_ARGS = 9;

// One checked and converted call (slot 0 is the object a method is called on).
struct cMenuCall
{
    int mCount = 0;                          // the arguments given
    void* mObject[MENU_MAX_ARGS] = {};       // object slots; null for nil
    long long mInt[MENU_MAX_ARGS] = {};      // integer slots, narrowed to their type
    float mFloat[MENU_MAX_ARGS] = {};
    bool mBool[MENU_MAX_ARGS] = {};
    const char* mText[MENU_MAX_ARGS] = {};   // text slots; null for nil; valid during the call
    size_t mTextBytes[MENU_MAX_ARGS] = {};
};

// What an operation hands back; the row's result type picks what is pushed.
struct cMenuResult
{
    bool mBool = false;
    double mNumber = 0.0;                    // pushed as a single float
    const char* mText = nullptr;             // copied at once
    void* mObject = nullptr;                 // a pointer of the result's class
    char mError[160] = {};                   // a refusal, raised as the script's error
};

using tMenuOperation = void (*)(const cMenuCall& call, cMenuResult& result);

// One script-visible wrapper.
struct cMenuRow
{
    const char* mClass;        // "cMenuScene"; null for a module command
    const char* mName;         // the Lua name (a command's module entry)
    const char* mTypes;        // the declared type texts of the longest form, separated by ", "
    int mMinCount;             // the shortest form; forms in between make one dispatcher
    const char* mDefaults;     // what short forms pass for each parameter after the object: blank-separated
    const char* mResult;       // "none", "bool", "number", "string", or the class of a handle not owned
    tMenuOperation mOperation;
    const char* mOperationName;
    int mFlags = 0;
    const char* mPlainName = nullptr;   // the name in count and type messages when not the Lua name
    const char* mPrototypes = nullptr;  // a dispatcher's prototype lines when they are not the plain ones
};

enum eMenuRowFlags : int
{
    MENU_ROW_NO_OBJECT = 1,    // the operation does not use its object: nil passes
    MENU_ROW_ATTRIBUTE_GET = 2,
    MENU_ROW_ATTRIBUTE_SET = 4,
    MENU_ROW_CONSTRUCTOR = 8,  // pushes the new object owned
};

const cMenuRow* ScriptModuleMenu_GetRows(int& count);

// Registers the menu classes and the menu system's commands into the module table on the
// top of the stack.
void ScriptModule_AddMenuClasses(lua_State* state);

// Sees every call after its checks with the converted arguments; returning false keeps the
// operation from running and pushes the result the observer wrote. Null in the game.
using tMenuCallObserver = bool (*)(const cMenuRow& row, const cMenuCall& call, cMenuResult& result);
void ScriptModuleMenu_SetObserver(tMenuCallObserver observer);

// Pushes a handle of the class, not owned; nil for null.
void ScriptModuleMenu_Push(lua_State* state, const char* className, void* object);
