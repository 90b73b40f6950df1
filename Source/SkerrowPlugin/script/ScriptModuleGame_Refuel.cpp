// Module "game": the mission's GetRefuel and the script class "cRefuel" it hands out.
#include "script/ScriptModuleGame.h"

#include "mission/cMission.h"
#include "mission/cRefuel.h"

#include "Vision/VScriptBinding.h"

#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// Lua raises errors by longjmp: each wrapper converts into plain values first and raises only
// from a frame that owns no C++ object.
namespace
{
// Hands the mission's refuelling controller to Lua and implements the methods scripts call on it.
// GetRefuel goes through the shared checker, while the controller's own methods use the stricter
// Check here, which fills a cRefuelArgs before the method body runs. Objects are recognised by the
// address of this descriptor, so PushRefuel, Check and RefuelCast must all use this one instance.
// ScriptModule_AddRefuelMethods sets up the class table that gives the objects their methods.
const VScriptType REFUEL_TYPE = {"cRefuel *", "cRefuel", "_p_cRefuel"};

// Holds plain values and a fixed error buffer, with nothing to destroy, so a Lua error may jump
// out of a frame that contains it.
struct cRefuelArgs
{
    cRefuel* mSelf = nullptr;
    const char* mText = "";
    // Filled in the order the floats appear, not by argument position, so a kinds string may hold
    // at most four 'f'.
    float mFloat[4] = {};
    bool mBool = false;
    char mError[256] = {};
};

// Supplies type names for error messages only; the test itself is in Passes.
const char* KindText(char kind)
{
    switch (kind)
    {
    case 'R': return "cRefuel *";
    case 's': return "char const *";
    case 'f': return "float const";
    case 'b': return "bool const";
    default: return "void*";
    }
}

// A first, loose test. Any userdata or nil passes as 'R', and Check then looks at the object
// itself. Lua's own conversions apply to the next two: a number passes as a string and a numeric
// string as a number. A boolean must be a real one, so nil is refused.
bool Passes(lua_State* state, int arg, char kind)
{
    switch (kind)
    {
    case 'R': return lua_isuserdata(state, arg) || lua_isnil(state, arg);
    case 's': return lua_isstring(state, arg) || lua_isnil(state, arg);
    case 'f': return lua_isnumber(state, arg) != 0;
    case 'b': return lua_isboolean(state, arg);
    default: return false;
    }
}

// Exactly `kinds` ('R' the controller, then 's', 'f', 'b'); false with the message.
bool Check(lua_State* state, const char* method, const char* kinds, cRefuelArgs& args)
{
    // One character per argument, the controller included, so the length is the exact count
    // required. Start with "Rsffb" needs 5; calling it with one argument too few reports "expected
    // 5..5 args, got 4".
    const int expected = static_cast<int>(std::strlen(kinds));
    const int count = lua_gettop(state);
    if (count != expected)
    {
        std::snprintf(args.mError, sizeof(args.mError), "Error in %s expected %d..%d args, got %d", method, expected,
                      expected, count);
        return false;
    }
    // Separate from arg: in "Rsffb" the floats are arguments 3 and 4 but land in mFloat[0] and
    // mFloat[1].
    int floats = 0;
    for (int arg = 1; arg <= count; ++arg)
    {
        const char kind = kinds[arg - 1];
        if (!Passes(state, arg, kind))
        {
            // GetRefuelPercent reads only: its self is const.
            const char* text = kind == 'R' && std::strcmp(method, "GetRefuelPercent") == 0 ? "cRefuel const *" : KindText(kind);
            std::snprintf(args.mError, sizeof(args.mError), "Error in %s (arg %d), expected '%s' got '%s'", method, arg,
                          text, VScriptBinding_TypeName(state, arg));
            return false;
        }
        switch (kind)
        {
        case 'R':
        {
            const VScriptObject* object = VScriptBinding_ToObject(state, arg);
            // Comparing descriptor addresses rules out userdata of other types, and the pointer
            // test rules out an empty reference. After this, method bodies can use mSelf without a
            // null test.
            if (!object || object->mType != &REFUEL_TYPE || !object->mPointer)
            {
                std::snprintf(args.mError, sizeof(args.mError), "Error in cRefuel_%s (arg 1), expected 'cRefuel *' got '%s'",
                              method, VScriptBinding_TypeName(state, arg));
                return false;
            }
            args.mSelf = static_cast<cRefuel*>(object->mPointer);
            break;
        }
        // Nil becomes an empty text, so the controller never receives a null pointer. The
        // characters belong to Lua and stay valid while the argument is on the stack, which covers
        // the method call.
        case 's': args.mText = lua_isnil(state, arg) ? "" : lua_tostring(state, arg); break;
        case 'f': args.mFloat[floats++] = ScriptModule_ToFloat(lua_tonumber(state, arg)); break;
        case 'b': args.mBool = lua_toboolean(state, arg) != 0; break;
        default: break;
        }
    }
    return true;
}

// Stores this file's descriptor directly, since Check compares against its address. The metatable
// is looked up in Lua's registry by class name; if it were not there, the object would have no
// methods.
void PushRefuel(lua_State* state, cRefuel* refuel)
{
    auto* object = static_cast<VScriptObject*>(lua_newuserdata(state, sizeof(VScriptObject)));
    object->mType = &REFUEL_TYPE;
    // The script does not own the controller, so it is marked as a plain reference.
    object->mOwn = 0;
    object->mPointer = refuel;
    luaL_getmetatable(state, REFUEL_TYPE.mClassName);
    lua_setmetatable(state, -2);
}

// cMission:GetRefuel(): the run's controller, made on first use.
int Call_GetRefuel(lua_State* state, const cScriptCallArgs& a)
{
    PushRefuel(state, &a.mSelf->GetRefuel());
    return 1;
}
int Wrap_GetRefuel(lua_State* state) { return ScriptModule_CallChecked(state, "GetRefuel", "M", &Call_GetRefuel); }

// Body runs only after Check has succeeded and must contain its own return with the result count.
// Commas in Body have to stand inside parentheses, or the preprocessor would split it into further
// macro arguments.
#define REFUEL_METHOD(Name, Kinds, Body)                       \
    int Refuel_##Name(lua_State* state)                        \
    {                                                          \
        cRefuelArgs a;                                         \
        if (!Check(state, #Name, Kinds, a))                    \
            return ScriptModule_Fail(state, a.mError);                     \
        Body                                                   \
    }

REFUEL_METHOD(Start, "Rsffb", a.mSelf->Start(a.mText, a.mFloat[0], a.mFloat[1], a.mBool); return 0;)
REFUEL_METHOD(Stop, "R", a.mSelf->Stop(); return 0;)
REFUEL_METHOD(ForceDetach, "R", a.mSelf->ForceDetach(); return 0;)
REFUEL_METHOD(Complete, "R", a.mSelf->Complete(); return 0;)
REFUEL_METHOD(SetFuelOutTime, "Rf", a.mSelf->SetFuelOutTime(a.mFloat[0]); return 0;)
REFUEL_METHOD(GetRefuelPercent, "R", lua_pushnumber(state, a.mSelf->GetRefuelPercent()); return 1;)

#undef REFUEL_METHOD

const luaL_Reg REFUEL_METHODS[] = {
    {"Start", Refuel_Start},
    {"Stop", Refuel_Stop},
    {"ForceDetach", Refuel_ForceDetach},
    {"Complete", Refuel_Complete},
    {"SetFuelOutTime", Refuel_SetFuelOutTime},
    {"GetRefuelPercent", Refuel_GetRefuelPercent},
    {nullptr, nullptr},
};

// cRefuel_Cast(object): the object as the refuelling controller when it is one, else nil.
int RefuelCast(lua_State* state)
{
    char text[160];
    // A nonzero result means the check has written its message into text, which is then raised
    // from a plain buffer.
    if (ScriptModule_CheckCast(state, "cRefuel::Cast", text, sizeof(text)))
        return ScriptModule_Fail(state, text);
    const VScriptObject* object = VScriptBinding_ToObject(state, 1);
    // A value that already is a cRefuel reference is returned as it is, so the script keeps the
    // same userdata and no second one is made.
    if (object && object->mType == &REFUEL_TYPE)
    {
        lua_pushvalue(state, 1);
        return 1;
    }
    // Other values are converted to an engine object and cast. A failed cast is an ordinary
    // answer, nil, not an error.
    cRefuel* refuel = cRefuel::Cast(VScriptBinding_ToEngineObject(state, 1));
    if (refuel)
        PushRefuel(state, refuel);
    else
        lua_pushnil(state);
    return 1;
}

const luaL_Reg MISSION_REFUEL_METHODS[] = {
    {"GetRefuel", Wrap_GetRefuel},
    {nullptr, nullptr},
};
}

void ScriptModule_AddRefuelMethods(lua_State* state)
{
    // Adds GetRefuel to the mission's method table, which the caller must have left on top of the
    // stack.
    luaL_register(state, nullptr, MISSION_REFUEL_METHODS);
    // The class table of the objects GetRefuel hands out: its methods, and nothing else.
    const int top = lua_gettop(state);
    (void)VScriptBinding_LinkType(state, REFUEL_TYPE);
    VScriptBinding_PushClassTable(state, REFUEL_TYPE);
    // The methods go into a fresh table that becomes the class table's __index, which is where Lua
    // looks when a script calls a method on the userdata.
    lua_newtable(state);
    luaL_register(state, nullptr, REFUEL_METHODS);
    lua_setfield(state, -2, "__index");
    // Drops the class table, so the caller finds its own table on top again.
    lua_settop(state, top);
}

void ScriptModule_AddRefuelCommands(lua_State* state)
{
    // Expects the target table on top of the stack. The pushed function moves it to -2, and
    // lua_setfield pops the function again.
    lua_pushcfunction(state, RefuelCast);
    lua_setfield(state, -2, "cRefuel_Cast");
}
