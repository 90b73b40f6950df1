#include "Vision/VScriptVision.h"

#include "Vision/VisVector_cl.h"

#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// Lua raises errors by longjmp: the wrappers check into plain values first and raise
// only from frames that own no C++ object.
namespace
{
const VScriptType VECTOR_TYPE = {"VisVector_cl *", "VisVector_cl", "_p_VisVector_cl"};

// A vector the script owns lives in its own userdata, behind the wrapped-object header,
// so the interpreter's memory cap counts it and collection frees it.
struct cVectorBox
{
    VScriptObject mHeader;
    VisVector_cl mVector;
};

int Fail(lua_State* state, const char* text)
{
    lua_pushstring(state, text);
    return lua_error(state);
}

// A component from a script: a number (or numeric text) that fits a finite float.
// Returns 0 when taken, else the error to raise.
const char* ReadComponent(lua_State* state, int index, const char* name, float& out, char* text, size_t size)
{
    if (!lua_isnumber(state, index))
    {
        std::snprintf(text, size, "Error in %s (arg %d), expected '%s' got '%s'", name, index, "float",
                      VScriptBinding_TypeName(state, index));
        return text;
    }
    const double number = lua_tonumber(state, index);
    const float value = static_cast<float>(number);
    if (!std::isfinite(number) || !std::isfinite(value))
        return "number must be finite";
    out = value;
    return nullptr;
}

int NewVector(lua_State* state)
{
    const int count = lua_gettop(state);
    if (count != 0 && count != 3 && count != 4)
        return Fail(state, "Wrong arguments for overloaded function 'new_VisVector_cl'\n"
                           "  Possible C/C++ prototypes are:\n"
                           "    VisVector_cl()\n"
                           "    VisVector_cl(float,float,float,float)\n"
                           "    VisVector_cl(float,float,float)\n");
    float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    char text[160];
    for (int arg = 1; arg <= count; ++arg)
        if (const char* error = ReadComponent(state, arg, "VisVector_cl", values[arg - 1], text, sizeof(text)))
            return Fail(state, error);
    VScriptVision::PushVector(state, VisVector_cl(values[0], values[1], values[2], values[3]));
    return 1;
}

// The component a field name stands for, or -1.
int ComponentOf(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TSTRING || lua_objlen(state, index) != 1)
        return -1;
    const char* name = lua_tostring(state, index);
    const char* found = std::strchr("xyzw", name[0]);
    return found && name[0] ? static_cast<int>(found - "xyzw") : -1;
}

VisVector_cl* SelfVector(lua_State* state)
{
    const VScriptObject* object = VScriptBinding_ToObject(state, 1);
    return object && object->mType == &VECTOR_TYPE ? static_cast<VisVector_cl*>(object->mPointer) : nullptr;
}

int VectorIndex(lua_State* state)
{
    const VisVector_cl* vector = SelfVector(state);
    const int component = ComponentOf(state, 2);
    if (!vector || component < 0)
    {
        lua_pushnil(state);
        return 1;
    }
    lua_pushnumber(state, (*vector)[component]);
    return 1;
}

int VectorNewIndex(lua_State* state)
{
    VisVector_cl* vector = SelfVector(state);
    const int component = ComponentOf(state, 2);
    char text[160];
    if (!vector || component < 0)
    {
        // A misspelt field would otherwise vanish silently.
        std::snprintf(text, sizeof(text), "VisVector_cl has no field '%s'",
                      lua_type(state, 2) == LUA_TSTRING ? lua_tostring(state, 2) : lua_typename(state, lua_type(state, 2)));
        return Fail(state, text);
    }
    const char names[4][2] = {"x", "y", "z", "w"};
    float value = 0.0f;
    lua_remove(state, 2);  // the value becomes argument 2, as a setter's
    if (const char* error = ReadComponent(state, 2, names[component], value, text, sizeof(text)))
        return Fail(state, error);
    (*vector)[component] = value;
    return 0;
}
}

const VScriptType& VScriptVision::VectorType() { return VECTOR_TYPE; }

const VisVector_cl* VScriptVision::ToVector(lua_State* state, int index)
{
    const VScriptObject* object = VScriptBinding_ToObject(state, index);
    if (!object || !object->mType || !object->mType->mMangled ||
        std::strcmp(object->mType->mMangled, VECTOR_TYPE.mMangled) != 0)
        return nullptr;
    return static_cast<const VisVector_cl*>(object->mPointer);
}

void VScriptVision::PushVector(lua_State* state, const VisVector_cl& vector)
{
    auto* box = static_cast<cVectorBox*>(lua_newuserdata(state, sizeof(cVectorBox)));
    box->mHeader.mType = &VECTOR_TYPE;
    box->mHeader.mOwn = 1;
    box->mVector = vector;
    box->mHeader.mPointer = &box->mVector;
    luaL_getmetatable(state, VECTOR_TYPE.mClassName);
    lua_setmetatable(state, -2);
}

int VScriptVision::Open(lua_State* state)
{
    if (!state)
        return 1;
    const int top = lua_gettop(state);
    (void)VScriptBinding_LinkType(state, VECTOR_TYPE);
    VScriptBinding_PushClassTable(state, VECTOR_TYPE);
    lua_pushcfunction(state, VectorIndex);
    lua_setfield(state, -2, "__index");
    lua_pushcfunction(state, VectorNewIndex);
    lua_setfield(state, -2, "__newindex");
    lua_pop(state, 1);

    lua_newtable(state);
    lua_pushcfunction(state, NewVector);
    lua_setfield(state, -2, "VisVector_cl");
    lua_setglobal(state, "Vision");
    lua_settop(state, top);
    return 1;
}
