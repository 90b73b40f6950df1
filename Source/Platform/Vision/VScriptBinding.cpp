/*
 * Wraps native pointers as Lua userdata and recognises them again. An object is accepted when the
 * type mark in its metatable equals the type pointer in its header, so both must come from the
 * same descriptor. Linking a type first settles which descriptor a Lua state uses for a mangled
 * name; the push and the class table then use that one.
 */
#include "Vision/VScriptBinding.h"

#include "Vision/VTypedObject.h"

#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace
{
constexpr const char* TYPE_LIST_KEY = "swig_runtime_data_type_pointer4";
constexpr const char* TYPE_MARK_KEY = "__vtype";
}

const VScriptObject* VScriptBinding_ToObject(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) < sizeof(VScriptObject))
        return nullptr;
    // Ours only when its metatable carries a type mark; only then is the payload read.
    if (!lua_getmetatable(state, index))
        return nullptr;
    lua_pushstring(state, TYPE_MARK_KEY);
    lua_rawget(state, -2);
    const void* mark = lua_type(state, -1) == LUA_TLIGHTUSERDATA ? lua_touserdata(state, -1) : nullptr;
    // Drops the mark and the metatable, so a negative index again names the caller's value below.
    lua_pop(state, 2);
    if (!mark)
        return nullptr;
    const auto* object = static_cast<const VScriptObject*>(lua_touserdata(state, index));
    return object && object->mType == mark ? object : nullptr;
}

void VScriptBinding_PushClassTable(lua_State* state, const VScriptType& type)
{
    // An existing table of this class name is reused and its mark rewritten, so objects made with
    // a different descriptor of that name no longer match.
    luaL_newmetatable(state, type.mClassName);
    lua_pushstring(state, TYPE_MARK_KEY);
    lua_pushlightuserdata(state, const_cast<VScriptType*>(&type));
    lua_rawset(state, -3);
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
    // A missing entry is nil, which lua_touserdata turns into null.
    if (!linked)
    {
        lua_pushlightuserdata(state, const_cast<VScriptType*>(&type));
        // The stack holds the list, the nil and the new pointer, which puts the list at -3.
        lua_setfield(state, -3, type.mMangled);
        linked = &type;
    }
    lua_settop(state, top);
    return linked;
}

const VScriptType& VScriptBinding_EngineObjectType()
{
    // Static because Lua states keep its address as mark and list entry.
    static const VScriptType type = {"VisTypedEngineObject_cl *", "VisTypedEngineObject_cl", "_p_VisTypedEngineObject_cl"};
    return type;
}

void VScriptBinding_PushEngineObject(lua_State* state, VTypedObject* object)
{
    if (!object)
    {
        lua_pushnil(state);
        return;
    }
    const VScriptType* type = VScriptBinding_LinkType(state, VScriptBinding_EngineObjectType());
    auto* reference = static_cast<VScriptObject*>(lua_newuserdata(state, sizeof(VScriptObject)));
    reference->mType = type;
    reference->mOwn = 0;
    reference->mPointer = object;
    // Leaves the class table above the userdata; lua_setmetatable pops it, and the userdata
    // remains as the result.
    VScriptBinding_PushClassTable(state, *type);
    lua_setmetatable(state, -2);
}

VTypedObject* VScriptBinding_ToEngineObject(lua_State* state, int index)
{
    const VScriptObject* reference = VScriptBinding_ToObject(state, index);
    // Compared by name, since the linked descriptor may be another module's with a different
    // address.
    if (!reference || std::strcmp(reference->mType->mClassName, VScriptBinding_EngineObjectType().mClassName) != 0)
        return nullptr;
    return static_cast<VTypedObject*>(reference->mPointer);
}
