// Module "game": the mission's wave, supply, item-drop and helper-entity methods, the script classes
// cWave, cSupply and cEventActivator, and their cast commands.
#include "script/ScriptEntityReference.h"
#include "script/ScriptModuleGame.h"

#include "mission/cEventActivator.h"
#include "mission/cMission.h"
#include "mission/cSupply.h"
#include "mission/cWave.h"

#include "Vision/VScriptBinding.h"
#include "Vision/VScriptManager.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace
{
// Lets Lua scripts drive the mission's wave, supply, activators and item drops. Objects reach Lua
// as small userdata holding a type pointer and a raw engine pointer. A class method first runs
// CheckCall, which turns argument 1 back into that pointer, then converts the other arguments
// itself. Mission methods instead give a string of kind letters to the module's shared checker,
// which calls back with filled argument slots. The three type pointers are shared state:
// ScriptModule_AddControllerCommands must link them before scripts run, because objects are
// recognised by comparing them.
const VScriptType WAVE_TYPE = {"cWave *", "cWave", "_p_cWave"};
const VScriptType SUPPLY_TYPE = {"cSupply *", "cSupply", "_p_cSupply"};
const VScriptType ACTIVATOR_TYPE = {"cEventActivator *", "cEventActivator", "_p_cEventActivator"};

// The types as this state knows them: another module may have entered one first.
const VScriptType* gWaveType = &WAVE_TYPE;
const VScriptType* gSupplyType = &SUPPLY_TYPE;
const VScriptType* gActivatorType = &ACTIVATOR_TYPE;

// Leaves exactly one value on the stack, nil for a null pointer. The pointer must already be
// adjusted to the class that type names: it is stored as void* and the wrappers cast it straight
// back with static_cast.
void PushObject(lua_State* state, const VScriptType* type, void* pointer)
{
    if (!pointer)
    {
        lua_pushnil(state);
        return;
    }
    auto* object = static_cast<VScriptObject*>(lua_newuserdata(state, sizeof(VScriptObject)));
    object->mType = type;
    // Zero marks the reference as not owning, since the wave and supply are single instances held
    // by C++ that a script must not free.
    object->mOwn = 0;
    object->mPointer = pointer;
    luaL_getmetatable(state, type->mClassName);
    lua_setmetatable(state, -2);
}

// What a script gets for an engine object a callback passes ('o'): its script proxy, which the
// game's script classes get as their class; failing that the activator as its own class, any
// other entity as an engine entity, anything else as a plain engine-object reference.
void PushEngineObject(lua_State* state, void* pointer)
{
    auto* typed = static_cast<VTypedObject*>(pointer);
    // The mission's proxy hook gives the game's script classes their class.
    if (VScriptManager_PushScriptProxy(state, typed))
        return;
    // The activator is tested before the general entity because it is one too. In the other order
    // it would be pushed as a plain entity and lose GetActivatingPlayer.
    if (auto* activator = dynamic_cast<cEventActivator*>(typed))
    {
        // A failed proxy attempt still leaves one value on the stack. It is popped before the
        // better reference goes on, so there is one result either way; when neither cast matches,
        // that value stays as the result.
        lua_pop(state, 1);
        PushObject(state, gActivatorType, activator);
    }
    else if (auto* entity = dynamic_cast<VisBaseEntity_cl*>(typed))
    {
        lua_pop(state, 1);
        ScriptEntityReference_Push(state, entity);
    }
}

// The checks of every wrapper: the count, each argument's kind (self a userdata or nil),
// then self's conversion to the class. Messages name the method, and the conversion the
// class and method joined. False with the message written.
bool CheckCall(lua_State* state, const char* method, const VScriptType* type, const char* selfText,
               std::initializer_list<const char*> params, void** self, char* error, size_t size)
{
    // Self is not in params, hence the 1. SetUnits lists three parameters, so a call with two
    // arguments reports "expected 4..4 args, got 2".
    const int expected = 1 + static_cast<int>(params.size());
    const int count = lua_gettop(state);
    if (count != expected)
    {
        std::snprintf(error, size, "Error in %s expected %d..%d args, got %d", method, expected, expected, count);
        return false;
    }
    // Nil passes here and is refused by the conversion at the end, so a nil self is reported under
    // the joined class and method name.
    if (!lua_isuserdata(state, 1) && !lua_isnil(state, 1))
    {
        std::snprintf(error, size, "Error in %s (arg 1), expected '%s' got '%s'", method, selfText,
                      VScriptBinding_TypeName(state, 1));
        return false;
    }
    int arg = 2;
    for (const char* text : params)
    {
        // The kind is read from the C type text: "int const" and "float const" are numeric, "char
        // const *" is text. A new text that merely contains "int", such as "point", would be
        // checked as a number.
        const bool number = std::strstr(text, "int") != nullptr || std::strstr(text, "float") != nullptr;
        // Lua's coercions apply: the string "12" passes as a number and a number passes as text.
        // Nil is accepted for text but not for numbers.
        const bool ok = number ? lua_isnumber(state, arg) != 0 : (lua_isstring(state, arg) || lua_isnil(state, arg));
        if (!ok)
        {
            std::snprintf(error, size, "Error in %s (arg %d), expected '%s' got '%s'", method, arg, text,
                          VScriptBinding_TypeName(state, arg));
            return false;
        }
        ++arg;
    }
    // Types are compared by pointer, so the caller must pass the linked type. This match is what
    // makes the wrappers' static_cast of self valid.
    const VScriptObject* object = VScriptBinding_ToObject(state, 1);
    if (!object || object->mType != type || !object->mPointer)
    {
        std::snprintf(error, size, "Error in %s_%s (arg 1), expected '%s' got '%s'", type->mClassName, method,
                      type->mText, VScriptBinding_TypeName(state, 1));
        return false;
    }
    *self = object->mPointer;
    return true;
}

// Nil becomes an empty string, so the callee gets a valid C string. Other text belongs to Lua and
// is guaranteed only while the value stays on the stack.
const char* TextAt(lua_State* state, int arg) { return lua_isnil(state, arg) ? "" : lua_tostring(state, arg); }

// cWave:SetUnits(index, units, positions) and cWave:SetGates(index, gates).
int StageCall(lua_State* state, const char* method, bool units)
{
    // One body serves both methods; units selects the parameter list, the member called and
    // whether a second text is read. The message buffer is a plain array, so nothing needs
    // destroying if Lua leaves by longjmp.
    char error[256] = {};
    void* self = nullptr;
    const bool checked =
        units ? CheckCall(state, method, gWaveType, "cWave *", {"int const", "char const *", "char const *"}, &self,
                          error, sizeof(error))
              : CheckCall(state, method, gWaveType, "cWave *", {"int const", "char const *"}, &self, error,
                          sizeof(error));
    if (!checked)
        return ScriptModule_Fail(state, error);
    const int index = ScriptModule_ToInt(lua_tonumber(state, 2));
    auto* wave = static_cast<cWave*>(self);
    const bool done = units ? wave->SetUnits(index, TextAt(state, 3), TextAt(state, 4))
                            : wave->SetGates(index, TextAt(state, 3));
    // The arguments were well formed, but the wave refused the index.
    if (!done)
    {
        std::snprintf(error, sizeof(error), "cWave_%s: stage index %d is outside 0..%d; refused", method, index,
                      cWave::MAX_STAGE_INDEX);
        return ScriptModule_FailWhere(state, error);
    }
    return 0;
}

int WaveSetUnits(lua_State* state) { return StageCall(state, "SetUnits", true); }
int WaveSetGates(lua_State* state) { return StageCall(state, "SetGates", false); }

int WaveAddTime(lua_State* state)
{
    char error[256] = {};
    void* self = nullptr;
    if (!CheckCall(state, "AddTime", gWaveType, "cWave *", {"int const"}, &self, error, sizeof(error)))
        return ScriptModule_Fail(state, error);
    static_cast<cWave*>(self)->AddTime(ScriptModule_ToInt(lua_tonumber(state, 2)));
    return 0;
}

int SupplyAddObjects(lua_State* state)
{
    char error[256] = {};
    void* self = nullptr;
    if (!CheckCall(state, "AddObjects", gSupplyType, "cSupply *", {"char const *", "char const *", "float const"}, &self,
                   error, sizeof(error)))
        return ScriptModule_Fail(state, error);
    const double interval = lua_tonumber(state, 4);
    static_cast<cSupply*>(self)->AddObjects(TextAt(state, 2), TextAt(state, 3), ScriptModule_ToFloat(interval));
    return 0;
}

// An empty parameter list still requires self: calling Clear with a dot and no argument reports
// "expected 1..1 args, got 0".
int SupplyClear(lua_State* state)
{
    char error[256] = {};
    void* self = nullptr;
    if (!CheckCall(state, "Clear", gSupplyType, "cSupply *", {}, &self, error, sizeof(error)))
        return ScriptModule_Fail(state, error);
    static_cast<cSupply*>(self)->Clear();
    return 0;
}

int ActivatorGetActivatingPlayer(lua_State* state)
{
    char error[256] = {};
    void* self = nullptr;
    if (!CheckCall(state, "GetActivatingPlayer", gActivatorType, "cEventActivator const *", {}, &self, error,
                   sizeof(error)))
        return ScriptModule_Fail(state, error);
    ScriptEntityReference_Push(state, static_cast<cEventActivator*>(self)->GetActivatingPlayer());
    return 1;
}

// cX_Cast(object): the object when it is of that class, else nil.
template <const VScriptType** tType, class tClass>
int Cast(lua_State* state)
{
    // tType points to the global pointer, so the linked type is read when the cast runs. A fixed
    // type would stay the local definition even after OpenClass had put another in its place.
    char reported[64];
    char text[160];
    std::snprintf(reported, sizeof(reported), "%s::Cast", (*tType)->mClassName);
    if (ScriptModule_CheckCast(state, reported, text, sizeof(text)))
        return ScriptModule_Fail(state, text);
    const VScriptObject* object = VScriptBinding_ToObject(state, 1);
    if (!object || object->mType != *tType)
    {
        // A plain engine-object reference takes the class when the object is of it.
        PushObject(state, *tType, dynamic_cast<tClass*>(VScriptBinding_ToEngineObject(state, 1)));
        return 1;
    }
    lua_pushvalue(state, 1);
    return 1;
}

// ---- Mission methods.
int Call_GetWave(lua_State* state, const cScriptCallArgs&)
{
    PushObject(state, gWaveType, &cWave::Instance());
    return 1;
}
int Call_GetSupply(lua_State* state, const cScriptCallArgs&)
{
    PushObject(state, gSupplyType, &cSupply::Instance());
    return 1;
}
int Call_WaveWin(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->WaveWin();
    return 0;
}

int Call_DropItemToArea(lua_State*, const cScriptCallArgs& a)
{
    // Slots are numbered by position in the kind string, across the typed arrays: "MssfffV" puts
    // self in 0, the texts in 1 and 2, the numbers in 3 to 5 and the vector in 6. Change the
    // string and these indexes together.
    a.mSelf->DropItemToArea(a.mText[1], a.mText[2], a.mFloat[3], a.mFloat[4], a.mFloat[5], a.mVector[6]);
    return 0;
}
int Call_CancelDropItemToArea(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->CancelDropItemToArea(a.mText[1]);
    return 0;
}

int Wrap_DropItemToArea(lua_State* state)
{
    return ScriptModule_CallForms(state, "DropItemToArea", "MssfffV", "(1,100,500)", &Call_DropItemToArea);
}
int Wrap_CancelDropItemToArea(lua_State* state)
{
    return ScriptModule_CallChecked(state, "CancelDropItemToArea", "Ms", &Call_CancelDropItemToArea);
}
int Wrap_GetWave(lua_State* state) { return ScriptModule_CallChecked(state, "GetWave", "M", &Call_GetWave); }
int Wrap_GetSupply(lua_State* state) { return ScriptModule_CallChecked(state, "GetSupply", "M", &Call_GetSupply); }
int Wrap_WaveWin(lua_State* state) { return ScriptModule_CallChecked(state, "WaveWin", "M", &Call_WaveWin); }

const luaL_Reg CONTROLLER_METHODS[] = {
    {"GetWave", Wrap_GetWave},
    {"GetSupply", Wrap_GetSupply},
    {"WaveWin", Wrap_WaveWin},
    {"DropItemToArea", Wrap_DropItemToArea},
    {"CancelDropItemToArea", Wrap_CancelDropItemToArea},
    {nullptr, nullptr},
};

const luaL_Reg WAVE_METHODS[] = {
    {"SetUnits", WaveSetUnits}, {"SetGates", WaveSetGates}, {"AddTime", WaveAddTime}, {nullptr, nullptr}};
const luaL_Reg SUPPLY_METHODS[] = {{"AddObjects", SupplyAddObjects}, {"Clear", SupplyClear}, {nullptr, nullptr}};
const luaL_Reg ACTIVATOR_METHODS[] = {{"GetActivatingPlayer", ActivatorGetActivatingPlayer}, {nullptr, nullptr}};

// The class table of a type: its methods reached through __index.
const VScriptType* OpenClass(lua_State* state, const VScriptType& type, const luaL_Reg* methods)
{
    // The answer may be a type another module entered earlier, so the caller must keep the
    // returned pointer in its global.
    const VScriptType* linked = VScriptBinding_LinkType(state, type);
    VScriptBinding_PushClassTable(state, *linked);
    // A fresh table replaces any earlier __index, so further methods must be added after this
    // call. The class table is popped at the end, leaving the caller's table on top.
    lua_newtable(state);
    luaL_register(state, nullptr, methods);
    lua_setfield(state, -2, "__index");
    lua_pop(state, 1);
    return linked;
}
}

// With a null library name luaL_register fills the table on top of the stack, so the caller must
// have pushed the method table.
void ScriptModule_AddControllerMethods(lua_State* state) { luaL_register(state, nullptr, CONTROLLER_METHODS); }

// Expects the module table on top of the stack and leaves it there.
void ScriptModule_AddControllerCommands(lua_State* state)
{
    gWaveType = OpenClass(state, WAVE_TYPE, WAVE_METHODS);
    gSupplyType = OpenClass(state, SUPPLY_TYPE, SUPPLY_METHODS);
    gActivatorType = OpenClass(state, ACTIVATOR_TYPE, ACTIVATOR_METHODS);
    // An activator is an entity: its references answer the entity methods too.
    VScriptBinding_PushClassTable(state, *gActivatorType);
    // This is the __index OpenClass has just made; entity methods added earlier would be lost when
    // it was replaced.
    lua_getfield(state, -1, "__index");
    ScriptEntityReference_AddMethods(state);
    lua_pop(state, 2);
    // lua_pushcfunction is a macro: the outer parentheses keep the comma between the template
    // arguments from splitting them into two macro arguments.
    lua_pushcfunction(state, (&Cast<&gWaveType, cWave>));
    lua_setfield(state, -2, "cWave_Cast");
    lua_pushcfunction(state, (&Cast<&gSupplyType, cSupply>));
    lua_setfield(state, -2, "cSupply_Cast");
    lua_pushcfunction(state, (&Cast<&gActivatorType, cEventActivator>));
    lua_setfield(state, -2, "cEventActivator_Cast");
    // Set after linking, so activators are pushed under the linked type.
    VScriptManager::SetObjectPusher(&PushEngineObject);
}
