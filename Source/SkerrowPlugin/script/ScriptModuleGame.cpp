#include "script/ScriptModuleGame.h"

#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "mission/cObjective.h"
#include "Vision/VScriptManager.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// Lua raises errors by longjmp: a wrapper checks and converts into plain values first,
// and raises only from a frame that owns no C++ object.
namespace
{
constexpr int MAX_ARGS = 8;
constexpr const char* FIELDS_KEY = "valdrake.fields";

struct cScriptType
{
    const char* mText;       // the native type text the messages name
    const char* mClassName;  // its metatable in the registry
};
const cScriptType MISSION_TYPE = {"cMission *", "cMission"};

// A wrapped object: what a script holds for a native one.
struct cScriptObject
{
    const cScriptType* mType;
    int mOwn;
    void* mPointer;
};

// One argument's kind: 'M' the mission (self), 's' "char const *", 'i' "int const",
// 'f' "float const", 'b' "bool const", 'k' a debug key (number, or a one-letter string).
struct cArgs
{
    cMission* mSelf = nullptr;
    const char* mText[MAX_ARGS] = {};
    int mInt[MAX_ARGS] = {};
    float mFloat[MAX_ARGS] = {};
    bool mBool[MAX_ARGS] = {};
    char mErrorText[256] = {};
};

const char* KindText(char kind)
{
    switch (kind)
    {
    case 'M': return "cMission *";
    case 's': return "char const *";
    case 'i': return "int const";
    case 'f': return "float const";
    case 'b': return "bool const";
    default: return "char";
    }
}

const cScriptObject* AsObject(lua_State* state, int index)
{
    if (!lua_isuserdata(state, index) || lua_islightuserdata(state, index) ||
        lua_objlen(state, index) != sizeof(cScriptObject))
        return nullptr;
    const cScriptObject* object = static_cast<const cScriptObject*>(lua_touserdata(state, index));
    // Ours only when its metatable is the class table its type names.
    if (!object || !object->mType || !lua_getmetatable(state, index))
        return nullptr;
    luaL_getmetatable(state, object->mType->mClassName);
    const bool ours = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    return ours ? object : nullptr;
}

const char* TypeName(lua_State* state, int index)
{
    if (lua_type(state, index) == LUA_TUSERDATA)
    {
        const cScriptObject* object = AsObject(state, index);
        return object ? object->mType->mText : "userdata (unknown type)";
    }
    return lua_typename(state, lua_type(state, index));
}

int ToInt(double number)
{
    if (std::isnan(number))
        return 0;
    const double truncated = std::trunc(number);
    if (truncated <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (truncated >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(truncated);
}

float ToFloat(double number)
{
    if (std::isnan(number))
        return 0.0f;
    if (number > 3.4028234663852886e38)
        return 3.4028234663852886e38f;
    if (number < -3.4028234663852886e38)
        return -3.4028234663852886e38f;
    return static_cast<float>(number);
}

// Checks and converts the arguments against `kinds` (optional ones after '|'). False with
// the message in args.mErrorText.
bool CheckArgs(lua_State* state, const char* method, const char* kinds, cArgs& args)
{
    const char* bar = std::strchr(kinds, '|');
    const int minimum = bar ? static_cast<int>(bar - kinds) : static_cast<int>(std::strlen(kinds));
    const int maximum = static_cast<int>(std::strlen(kinds)) - (bar ? 1 : 0);
    const int count = lua_gettop(state);
    if (count < minimum || count > maximum)
    {
        std::snprintf(args.mErrorText, sizeof(args.mErrorText), "Error in %s expected %d..%d args, got %d", method,
                      minimum, maximum, count);
        return false;
    }
    char plain[MAX_ARGS + 1] = {};
    for (int i = 0, at = 0; kinds[i] && at < MAX_ARGS; ++i)
        if (kinds[i] != '|')
            plain[at++] = kinds[i];
    // Kind checks, in order.
    for (int arg = 1; arg <= count; ++arg)
    {
        const char kind = plain[arg - 1];
        bool ok = true;
        switch (kind)
        {
        case 'M': ok = lua_isuserdata(state, arg) || lua_isnil(state, arg); break;
        case 's': ok = lua_isstring(state, arg) || lua_isnil(state, arg); break;
        case 'i': case 'f': ok = lua_isnumber(state, arg) != 0; break;
        case 'b': ok = lua_isboolean(state, arg); break;
        case 'k': ok = lua_isnumber(state, arg) || (lua_type(state, arg) == LUA_TSTRING && lua_objlen(state, arg) == 1); break;
        default: ok = false; break;
        }
        if (!ok)
        {
            std::snprintf(args.mErrorText, sizeof(args.mErrorText), "Error in %s (arg %d), expected '%s' got '%s'",
                          method, arg, kind == 'k' ? "char" : KindText(kind), TypeName(state, arg));
            return false;
        }
    }
    // Pointer conversions: a nil or foreign self is refused.
    if (plain[0] == 'M')
    {
        const cScriptObject* object = AsObject(state, 1);
        if (!object || object->mType != &MISSION_TYPE || !object->mPointer)
        {
            std::snprintf(args.mErrorText, sizeof(args.mErrorText), "Error in cMission_%s (arg %d), expected '%s' got '%s'",
                          method, 1, "cMission *", TypeName(state, 1));
            return false;
        }
        args.mSelf = static_cast<cMission*>(object->mPointer);
    }
    // Value conversions.
    for (int arg = 1; arg <= count; ++arg)
    {
        const int slot = arg - 1;
        switch (plain[slot])
        {
        case 's': args.mText[slot] = lua_isnil(state, arg) ? "" : lua_tostring(state, arg); break;
        case 'i': args.mInt[slot] = ToInt(lua_tonumber(state, arg)); break;
        case 'f': args.mFloat[slot] = ToFloat(lua_tonumber(state, arg)); break;
        case 'b': args.mBool[slot] = lua_toboolean(state, arg) != 0; break;
        case 'k':
            if (lua_type(state, arg) == LUA_TSTRING)
                args.mInt[slot] = cMission::DebugKeyTrigger(lua_tostring(state, arg)[0]);
            else
            {
                const int trigger = ToInt(lua_tonumber(state, arg));
                args.mInt[slot] = trigger >= 0 && trigger < cMission::KEY_TRIGGERS ? trigger : -1;
            }
            break;
        default: break;
        }
    }
    return true;
}

// Raises the checked arguments' error; the frame owns nothing but plain values.
int Fail(lua_State* state, const cArgs& args)
{
    lua_pushstring(state, args.mErrorText);
    return lua_error(state);
}

int FailWhere(lua_State* state, const char* text)
{
    luaL_where(state, 1);
    lua_pushstring(state, text);
    lua_concat(state, 2);
    return lua_error(state);
}

#define WRAP(Name, Kinds)                                          \
    int Wrap_##Name(lua_State* state)                              \
    {                                                              \
        cArgs args;                                                \
        if (!CheckArgs(state, #Name, Kinds, args))                 \
            return Fail(state, args);                              \
        return Call_##Name(state, args);                           \
    }

int Call_StartTimer(lua_State*, cArgs& a) { a.mSelf->StartTimer(a.mText[1], a.mFloat[2]); return 0; }
WRAP(StartTimer, "Msf")
int Call_ResetTimer(lua_State*, cArgs& a) { a.mSelf->ResetTimer(a.mText[1]); return 0; }
WRAP(ResetTimer, "Ms")
int Call_DelayedCall(lua_State* state, cArgs& a)
{
    char where[160];
    VScriptManager::DescribeCaller(state, where, sizeof(where));
    a.mSelf->DelayedCall(a.mFloat[1], a.mText[2], lua_gettop(state) >= 4 && a.mBool[3], where);
    return 0;
}
WRAP(DelayedCall, "Mfs|b")
int Call_RemoveAllDelayedCalls(lua_State*, cArgs& a) { a.mSelf->RemoveAllDelayedCalls(); return 0; }
WRAP(RemoveAllDelayedCalls, "M")
int Call_RemoteCall(lua_State* state, cArgs& a)
{
    bool sent = false;
    {
        VString error;
        sent = a.mSelf->RemoteCall(a.mFloat[1], a.mText[2], error);
        if (!sent)
            std::snprintf(a.mErrorText, sizeof(a.mErrorText), "RemoteCall: %s", error.AsChar());
    }
    return sent ? 0 : FailWhere(state, a.mErrorText);
}
WRAP(RemoteCall, "Mfs")
int Call_CheckUnitKilled(lua_State* state, cArgs& a)
{
    a.mSelf->CheckUnitKilled(a.mText[1], a.mText[2], lua_gettop(state) >= 4 ? a.mInt[3] : 0,
                             lua_gettop(state) >= 5 && a.mBool[4]);
    return 0;
}
WRAP(CheckUnitKilled, "Mss|ib")
int Call_UncheckUnitKilled(lua_State* state, cArgs& a)
{
    a.mSelf->UncheckUnitKilled(a.mText[1], a.mText[2], lua_gettop(state) >= 4 ? a.mInt[3] : 0);
    return 0;
}
WRAP(UncheckUnitKilled, "Mss|i")
int Call_DebugKeyPress(lua_State* state, cArgs& a)
{
    char where[160];
    VScriptManager::DescribeCaller(state, where, sizeof(where));
    if (a.mInt[1] < 0 || !a.mSelf->DebugKeyPress(a.mInt[1], a.mText[2], where))
        return FailWhere(state, "DebugKeyPress: the key is '0'-'8', 'A'-'Y' or a trigger 0-36");
    return 0;
}
WRAP(DebugKeyPress, "Mks")
int Call_GetLivingCount(lua_State* state, cArgs& a)
{
    lua_pushnumber(state, a.mSelf->GetLivingCount(a.mText[1]));
    return 1;
}
WRAP(GetLivingCount, "Ms")
int Call_SetHealth(lua_State* state, cArgs& a)
{
    a.mSelf->SetHealth(a.mText[1], a.mInt[2], lua_gettop(state) < 4 || a.mBool[3]);
    return 0;
}
WRAP(SetHealth, "Msi|b")
int Call_SetMissionSuccessful(lua_State* state, cArgs& a)
{
    a.mSelf->SetMissionSuccessful(lua_gettop(state) >= 2 ? a.mFloat[1] : 0.0f, lua_gettop(state) < 3 || a.mBool[2]);
    return 0;
}
WRAP(SetMissionSuccessful, "M|fb")
int Call_SetMissionFailed(lua_State* state, cArgs& a)
{
    // The failure text shows only when asked.
    a.mSelf->SetMissionFailed(lua_gettop(state) >= 2 ? a.mFloat[1] : 0.0f, lua_gettop(state) >= 3 && a.mBool[2]);
    return 0;
}
WRAP(SetMissionFailed, "M|fb")
int Call_RegisterObjective(lua_State* state, cArgs& a)
{
    a.mSelf->RegisterObjective(a.mText[1], a.mInt[2], a.mInt[3], a.mBool[4], lua_gettop(state) >= 6 ? a.mInt[5] : 0);
    return 0;
}
WRAP(RegisterObjective, "Msiib|i")
int Call_SetObjectiveState(lua_State* state, cArgs& a)
{
    a.mSelf->SetObjectiveState(a.mText[1], a.mInt[2], lua_gettop(state) < 4 || a.mBool[3]);
    return 0;
}
WRAP(SetObjectiveState, "Msi|b")
int Call_OverrideObjectiveState(lua_State*, cArgs& a) { a.mSelf->OverrideObjectiveState(a.mText[1], a.mInt[2]); return 0; }
WRAP(OverrideObjectiveState, "Msi")
int Call_SetObjectiveParent(lua_State*, cArgs& a) { a.mSelf->SetObjectiveParent(a.mText[1], a.mText[2]); return 0; }
WRAP(SetObjectiveParent, "Mss")
int Call_CancelAllObjectives(lua_State*, cArgs& a) { a.mSelf->CancelAllObjectives(); return 0; }
WRAP(CancelAllObjectives, "M")
int Call_GetObjectiveState(lua_State* state, cArgs& a)
{
    lua_pushnumber(state, a.mSelf->GetObjectiveState(a.mText[1]));
    return 1;
}
WRAP(GetObjectiveState, "Ms")
int Call_SetExclusiveRootObjective(lua_State* state, cArgs& a)
{
    a.mSelf->SetExclusiveRootObjective(a.mText[1], lua_gettop(state) < 3 || a.mBool[2]);
    return 0;
}
WRAP(SetExclusiveRootObjective, "Ms|b")
int Call_GetMissionTime(lua_State* state, cArgs& a)
{
    lua_pushnumber(state, a.mSelf->GetMissionTime());
    return 1;
}
WRAP(GetMissionTime, "M")

#undef WRAP

const luaL_Reg MISSION_METHODS[] = {
    {"StartTimer", Wrap_StartTimer},
    {"ResetTimer", Wrap_ResetTimer},
    {"DelayedCall", Wrap_DelayedCall},
    {"RemoveAllDelayedCalls", Wrap_RemoveAllDelayedCalls},
    {"RemoteCall", Wrap_RemoteCall},
    {"CheckUnitKilled", Wrap_CheckUnitKilled},
    {"UncheckUnitKilled", Wrap_UncheckUnitKilled},
    {"DebugKeyPress", Wrap_DebugKeyPress},
    {"GetLivingCount", Wrap_GetLivingCount},
    {"SetHealth", Wrap_SetHealth},
    {"SetMissionSuccessful", Wrap_SetMissionSuccessful},
    {"SetMissionFailed", Wrap_SetMissionFailed},
    {"RegisterObjective", Wrap_RegisterObjective},
    {"SetObjectiveState", Wrap_SetObjectiveState},
    {"OverrideObjectiveState", Wrap_OverrideObjectiveState},
    {"SetObjectiveParent", Wrap_SetObjectiveParent},
    {"CancelAllObjectives", Wrap_CancelAllObjectives},
    {"GetObjectiveState", Wrap_GetObjectiveState},
    {"SetExclusiveRootObjective", Wrap_SetExclusiveRootObjective},
    {"GetMissionTime", Wrap_GetMissionTime},
    {nullptr, nullptr},
};

// A name the class does not define: the script's own field, kept per reference in a
// weak table so that it goes with the userdata.
void PushFieldTable(lua_State* state, int object, bool create)
{
    lua_getfield(state, LUA_REGISTRYINDEX, FIELDS_KEY);
    lua_pushvalue(state, object);
    lua_rawget(state, -2);
    if (lua_isnil(state, -1) && create)
    {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushvalue(state, object);
        lua_pushvalue(state, -2);
        lua_rawset(state, -4);
    }
    lua_remove(state, -2);
}

int MissionIndex(lua_State* state)
{
    lua_getmetatable(state, 1);
    lua_getfield(state, -1, "methods");
    lua_pushvalue(state, 2);
    lua_rawget(state, -2);
    if (!lua_isnil(state, -1))
        return 1;
    lua_pop(state, 3);
    PushFieldTable(state, 1, false);
    if (lua_isnil(state, -1))
        return 1;
    lua_pushvalue(state, 2);
    lua_rawget(state, -2);
    return 1;
}

int MissionNewIndex(lua_State* state)
{
    PushFieldTable(state, 1, true);
    lua_pushvalue(state, 2);
    lua_pushvalue(state, 3);
    lua_rawset(state, -3);
    return 0;
}

int SwigType(lua_State* state)
{
    lua_pushstring(state, TypeName(state, 1));
    return 1;
}

int SwigEquals(lua_State* state)
{
    if (lua_type(state, 1) != LUA_TUSERDATA || lua_type(state, 2) != LUA_TUSERDATA)
        return 0;
    const cScriptObject* first = AsObject(state, 1);
    const cScriptObject* second = AsObject(state, 2);
    lua_pushboolean(state, first && second && first->mPointer == second->mPointer);
    return 1;
}

// cMission_Cast: the object when it is the mission, else nil.
int MissionCast(lua_State* state)
{
    const cScriptObject* object = AsObject(state, 1);
    if (lua_gettop(state) != 1 || !object || object->mType != &MISSION_TYPE)
    {
        lua_pushnil(state);
        return 1;
    }
    lua_pushvalue(state, 1);
    return 1;
}

void PushMissionObject(lua_State* state, void* mission)
{
    cScriptObject* object = static_cast<cScriptObject*>(lua_newuserdata(state, sizeof(cScriptObject)));
    object->mType = &MISSION_TYPE;
    object->mOwn = 0;
    object->mPointer = mission;
    luaL_getmetatable(state, MISSION_TYPE.mClassName);
    lua_setmetatable(state, -2);
}

struct cConstant
{
    const char* mName;
    int mValue;
};
const cConstant CONSTANTS[] = {
    {"os_Inactive", os_Inactive},   {"os_Active", os_Active},   {"os_Completed", os_Completed},
    {"os_Failed", os_Failed},       {"os_Cancelled", os_Cancelled}, {"os_Debug_Cancelled", os_Debug_Cancelled},
    {"os_MAX", os_MAX},             {"OT_NONE", OT_NONE},       {"OT_ENEMY", OT_ENEMY},
    {"OT_FRIENDLY", OT_FRIENDLY},   {"OT_NEUTRAL", OT_NEUTRAL}, {"OT_WARNING", OT_WARNING},
    {"DIFF_INVALID", 0},            {"DIFF_CASUAL", 1},         {"DIFF_NORMAL", 2},
    {"DIFF_EXPERT", 3},             {"GAMETYPE_MISSION", 0},    {"GAMETYPE_SURVIVE", 1},
    {"GAMETYPE_RACE", 2},           {"GAMETYPE_ROCKET", 3},
};
}

void ScriptModule_PushMission(lua_State* state, cMission* mission)
{
    if (mission)
        PushMissionObject(state, mission);
    else
        lua_pushnil(state);
}

void ScriptModule_OpenGame(lua_State* state)
{
    if (!state)
        return;
    const int top = lua_gettop(state);
    // The per-reference fields, weak by key.
    lua_newtable(state);
    lua_newtable(state);
    lua_pushstring(state, "k");
    lua_setfield(state, -2, "__mode");
    lua_setmetatable(state, -2);
    lua_setfield(state, LUA_REGISTRYINDEX, FIELDS_KEY);

    luaL_newmetatable(state, MISSION_TYPE.mClassName);
    lua_newtable(state);
    luaL_register(state, nullptr, MISSION_METHODS);
    ScriptModule_AddUnitMethods(state);
    lua_setfield(state, -2, "methods");
    lua_pushcfunction(state, MissionIndex);
    lua_setfield(state, -2, "__index");
    lua_pushcfunction(state, MissionNewIndex);
    lua_setfield(state, -2, "__newindex");
    lua_pop(state, 1);

    lua_newtable(state);
    lua_pushcfunction(state, MissionCast);
    lua_setfield(state, -2, "cMission_Cast");
    for (const cConstant& constant : CONSTANTS)
    {
        lua_pushnumber(state, constant.mValue);
        lua_setfield(state, -2, constant.mName);
    }
    ScriptModule_AddUnitConstants(state);
    lua_setglobal(state, "game");
    lua_pushcfunction(state, SwigType);
    lua_setglobal(state, "swig_type");
    lua_pushcfunction(state, SwigEquals);
    lua_setglobal(state, "swig_equals");
    lua_settop(state, top);
    cMissionScript::sOwnerPusher = &PushMissionObject;
}

int ScriptModule_CallChecked(lua_State* state, const char* method, const char* kinds, tScriptCall call)
{
    cArgs args;
    if (!CheckArgs(state, method, kinds, args))
        return Fail(state, args);
    const cScriptCallArgs view{args.mSelf, args.mText, args.mInt, args.mFloat, args.mBool, lua_gettop(state)};
    return call(state, view);
}
