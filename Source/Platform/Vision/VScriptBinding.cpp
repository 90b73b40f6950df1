#include "Vision/VScriptBinding.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace
{
constexpr const char* TYPE_LIST_KEY = "swig_runtime_data_type_pointer4";
}

const VScriptObject* VScriptBinding_ToObject(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) < sizeof(VScriptObject))
        return nullptr;
    const auto* object = static_cast<const VScriptObject*>(lua_touserdata(state, index));
    // Ours only when its metatable is the class table its type names.
    if (!object || !object->mType || !object->mType->mClassName || !lua_getmetatable(state, index))
        return nullptr;
    luaL_getmetatable(state, object->mType->mClassName);
    const bool ours = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    return ours ? object : nullptr;
}

const char* VScriptBinding_TypeName(lua_State* state, int index)
{
    if (lua_type(state, index) == LUA_TUSERDATA)
    {
        const VScriptObject* object = VScriptBinding_ToObject(state, index);
        return object && object->mType->mText ? object->mType->mText : "userdata (unknown type)";
    }
    return lua_typename(state, lua_type(state, index));
}

const VScriptType* VScriptBinding_LinkType(lua_State* state, const VScriptType& type)
{
    if (!state || !type.mMangled)
        return &type;
    const int top = lua_gettop(state);
    lua_getfield(state, LUA_REGISTRYINDEX, TYPE_LIST_KEY);
    if (!lua_istable(state, -1))
    {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushvalue(state, -1);
        lua_setfield(state, LUA_REGISTRYINDEX, TYPE_LIST_KEY);
    }
    lua_getfield(state, -1, type.mMangled);
    const VScriptType* linked = static_cast<const VScriptType*>(lua_touserdata(state, -1));
    if (!linked)
    {
        lua_pushlightuserdata(state, const_cast<VScriptType*>(&type));
        lua_setfield(state, -3, type.mMangled);
        linked = &type;
    }
    lua_settop(state, top);
    return linked;
}
