#include "script/ScriptEntityReference.h"

#include "entities/cEntityHandle.h"
#include "entities/cRefTargetEntity.h"

#include "Vision/VScriptBinding.h"
#include "Vision/VScriptVision.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <new>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace
{
const VScriptType ENTITY_TYPE = {"VisBaseEntity_cl *", "VisBaseEntity_cl", "_p_VisBaseEntity_cl"};

struct cEntityBox
{
    VScriptObject mHeader;        // mPointer only identifies the entity (equality), never read
    cEntityHandle mHandle;        // game entities
    bool mByHandle = false;
};

VisBaseEntity_cl* Resolve(const cEntityBox& box)
{
    if (box.mByHandle)
        return box.mHandle.Get();
    auto* entity = static_cast<VisBaseEntity_cl*>(box.mHeader.mPointer);
    return entity && Vision::Game().IsListed(entity) && !entity->IsRemoved() ? entity : nullptr;
}

const cEntityBox* ToBox(lua_State* state, int index)
{
    const VScriptObject* object = VScriptBinding_ToObject(state, index);
    if (!object || object->mType != &ENTITY_TYPE || lua_objlen(state, index) < sizeof(cEntityBox))
        return nullptr;
    return reinterpret_cast<const cEntityBox*>(object);
}

int GetPosition(lua_State* state)
{
    VisBaseEntity_cl* entity = ScriptEntityReference_Get(state, 1);
    if (!entity)
    {
        lua_pushnil(state);
        return 1;
    }
    VScriptVision::PushVector(state, entity->GetPosition());
    return 1;
}

int SetVisible(lua_State* state)
{
    if (VisBaseEntity_cl* entity = ScriptEntityReference_Get(state, 1))
        entity->SetVisibleBitmask(lua_toboolean(state, 2) ? 0xFFFFFFFFu : 0u);
    return 0;
}

void PushClass(lua_State* state)
{
    const VScriptType* linked = VScriptBinding_LinkType(state, ENTITY_TYPE);
    (void)linked;
    VScriptBinding_PushClassTable(state, ENTITY_TYPE);
    lua_getfield(state, -1, "__index");
    const bool ready = lua_istable(state, -1);
    lua_pop(state, 1);
    if (!ready)
    {
        lua_newtable(state);
        lua_pushcfunction(state, GetPosition);
        lua_setfield(state, -2, "GetPosition");
        lua_pushcfunction(state, SetVisible);
        lua_setfield(state, -2, "SetVisible");
        lua_setfield(state, -2, "__index");
    }
}
}

void ScriptEntityReference_Push(lua_State* state, VisBaseEntity_cl* entity)
{
    if (!entity)
    {
        lua_pushnil(state);
        return;
    }
    auto* box = static_cast<cEntityBox*>(lua_newuserdata(state, sizeof(cEntityBox)));
    new (box) cEntityBox();
    box->mHeader.mType = &ENTITY_TYPE;
    box->mHeader.mOwn = 0;
    box->mHeader.mPointer = entity;
    if (auto* game = dynamic_cast<cRefTargetEntity*>(entity); game && !game->GetHandle().IsEmpty())
    {
        box->mHandle = game->GetHandle();
        box->mByHandle = true;
    }
    PushClass(state);
    lua_setmetatable(state, -2);
}

VisBaseEntity_cl* ScriptEntityReference_Get(lua_State* state, int index)
{
    const cEntityBox* box = ToBox(state, index);
    return box ? Resolve(*box) : nullptr;
}

bool ScriptEntityReference_Is(lua_State* state, int index) { return ToBox(state, index) != nullptr; }
