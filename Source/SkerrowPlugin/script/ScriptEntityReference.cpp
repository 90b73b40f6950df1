/*
 * Lets Lua scripts hold and call engine entities that may vanish while the script still refers to
 * them. PushAs writes a userdata box that names the entity by handle when a cRefTargetEntity gives
 * a non-empty one, otherwise by pointer, and PushClass supplies the metatable with the shared
 * method table. On a method call CheckEntityCall tests count and kinds, then resolves self through
 * ScriptEntityReference_Get, and the method acts only on a non-null result. Event activators are
 * accepted as entities too, recognised by their type name.
 */
#include "script/ScriptEntityReference.h"
#include "script/ScriptModuleGame.h"

#include "entities/cEntityHandle.h"
#include "entities/cRefTargetEntity.h"
#include "mission/cEventActivator.h"

#include "Vision/VScriptBinding.h"
#include "Vision/VScriptVision.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

#include <cstdio>
#include <cstring>
#include <new>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace
{
const VScriptType ENTITY_TYPE = {"VisBaseEntity_cl *", "VisBaseEntity_cl", "_p_VisBaseEntity_cl"};
// An area is an entity with a class of its own; its references answer the entity methods.
const VScriptType AREA_TYPE = {"cAiArea *", "cAiArea", "_p_cAiArea"};
// Only the mangled name is needed here, because ToActivator compares names and this code makes no
// activator references of its own.
constexpr const char* ACTIVATOR_MANGLED = "_p_cEventActivator";
const VScriptType MATRIX_TYPE = {"VisMatrix3x3_cl *", "VisMatrix3x3_cl", "_p_VisMatrix3x3_cl"};

// A rotation the script owns, in its own userdata like the engine's vectors.
struct cMatrixBox
{
    // The header must stay first: the binding reads the start of the userdata as a VScriptObject.
    VScriptObject mHeader;
    VisMatrix3x3_cl mMatrix;
};

// Compares names rather than addresses, since the type stored in a box is whatever
// VScriptBinding_LinkType returned and not necessarily the constant above. An area counts as an
// entity here.
bool IsEntityType(const VScriptType* type)
{
    return type && type->mMangled &&
           (std::strcmp(type->mMangled, ENTITY_TYPE.mMangled) == 0 || std::strcmp(type->mMangled, AREA_TYPE.mMangled) == 0);
}

struct cEntityBox
{
    // First member for the same reason as in cMatrixBox: ToBox casts the object pointer back to
    // the whole box.
    VScriptObject mHeader;        // mPointer only identifies the entity (equality), never read
    cEntityHandle mHandle;        // game entities
    // Chooses how Resolve finds the entity. PushAs sets it only together with a non-empty handle,
    // so false means the header's pointer is used.
    bool mByHandle = false;
};

// Turns a box into a live entity or null. For a pointer, IsListed has to come before IsRemoved:
// the list test takes just the address, while IsRemoved reads the object, which may already be
// freed.
VisBaseEntity_cl* Resolve(const cEntityBox& box)
{
    if (box.mByHandle)
        return box.mHandle.Get();
    auto* entity = static_cast<VisBaseEntity_cl*>(box.mHeader.mPointer);
    return entity && Vision::Game().IsListed(entity) && !entity->IsRemoved() ? entity : nullptr;
}

// The size test matters because a userdata can carry an entity type name and still be a bare
// VScriptObject; reading the handle and flag from that would run past its end.
const cEntityBox* ToBox(lua_State* state, int index)
{
    const VScriptObject* object = VScriptBinding_ToObject(state, index);
    if (!object || !IsEntityType(object->mType) || lua_objlen(state, index) < sizeof(cEntityBox))
        return nullptr;
    return reinterpret_cast<const cEntityBox*>(object);
}

// The entity methods check as every wrapper of module "game" does: the count, each
// argument's kind, then the conversions. The messages are built into a buffer and raised
// from a frame that owns nothing.
struct cEntityCall
{
    VisBaseEntity_cl* mEntity = nullptr;
    char mError[192] = {};
};

// kinds after self: "" none, "V" a vector reference, "O" an object or nil, "B" a bool.
bool CheckEntityCall(lua_State* state, const char* method, const char* selfText, const char* kinds, cEntityCall& call)
{
    // Self is not part of the kinds string, so "V" means two arguments and "" means one.
    const int expected = 1 + static_cast<int>(std::strlen(kinds));
    const int count = lua_gettop(state);
    if (count != expected)
    {
        std::snprintf(call.mError, sizeof(call.mError), "Error in %s expected %d..%d args, got %d", method, expected,
                      expected, count);
        return false;
    }
    // First pass: the Lua kind of all arguments, before any conversion, so a wrong kind in
    // argument 2 is reported ahead of a foreign userdata in argument 1.
    for (int arg = 1; arg <= count; ++arg)
    {
        // Argument 2 reads kinds[0], hence the offset of two; self has the private letter 'S'.
        const char kind = arg == 1 ? 'S' : kinds[arg - 2];
        bool passes = false;
        const char* text = selfText;
        switch (kind)
        {
        case 'S': passes = lua_isuserdata(state, arg) || lua_isnil(state, arg); break;
        case 'O': passes = lua_isuserdata(state, arg) || lua_isnil(state, arg); text = "VisObject3D_cl *"; break;
        case 'V': passes = lua_isuserdata(state, arg) != 0; text = "VisVector_cl const &"; break;
        case 'B': passes = lua_isboolean(state, arg); text = "bool"; break;
        // An unknown letter leaves passes false, so a mistyped kinds string refuses the call
        // instead of letting it through.
        default: break;
        }
        if (!passes)
        {
            std::snprintf(call.mError, sizeof(call.mError), "Error in %s (arg %d), expected '%s' got '%s'", method, arg,
                          text, VScriptBinding_TypeName(state, arg));
            return false;
        }
    }
    // Second pass: the userdata must now be of the right class. From here the method name in the
    // messages gains the "VisBaseEntity_cl_" prefix. A nil self is let through and resolves to
    // null below.
    if (!lua_isnil(state, 1) && !ScriptEntityReference_Is(state, 1))
    {
        std::snprintf(call.mError, sizeof(call.mError), "Error in VisBaseEntity_cl_%s (arg 1), expected '%s' got '%s'",
                      method, ENTITY_TYPE.mText, VScriptBinding_TypeName(state, 1));
        return false;
    }
    for (int arg = 2; arg <= count; ++arg)
    {
        const char kind = kinds[arg - 2];
        const bool converts = kind == 'V' ? VScriptVision::ToVector(state, arg) != nullptr
                              : kind == 'O' ? lua_isnil(state, arg) || ScriptEntityReference_Is(state, arg)
                                            : true;
        if (!converts)
        {
            std::snprintf(call.mError, sizeof(call.mError), "Error in VisBaseEntity_cl_%s (arg %d), expected '%s' got '%s'",
                          method, arg, kind == 'V' ? VScriptVision::VectorType().mText : "VisObject3D_cl *",
                          VScriptBinding_TypeName(state, arg));
            return false;
        }
    }
    // Null here is not an error. It covers both nil and a reference whose entity is gone, and the
    // callers test for it.
    call.mEntity = ScriptEntityReference_Get(state, 1);
    return true;
}

// A gone entity, or nil, reads as nil and changes nothing.
int GetPosition(lua_State* state)
{
    cEntityCall call;
    if (!CheckEntityCall(state, "GetPosition", "VisBaseEntity_cl const *", "", call))
        return ScriptModule_Fail(state, call.mError);
    if (!call.mEntity)
    {
        lua_pushnil(state);
        return 1;
    }
    VScriptVision::PushVector(state, call.mEntity->GetPosition());
    return 1;
}

int GetRotationMatrix(lua_State* state)
{
    cEntityCall call;
    if (!CheckEntityCall(state, "GetRotationMatrix", "VisBaseEntity_cl const *", "", call))
        return ScriptModule_Fail(state, call.mError);
    if (!call.mEntity)
    {
        lua_pushnil(state);
        return 1;
    }
    // The matrix is copied into the userdata, so the script's value does not follow later turns of
    // the entity.
    const VScriptType* linked = VScriptBinding_LinkType(state, MATRIX_TYPE);
    auto* box = static_cast<cMatrixBox*>(lua_newuserdata(state, sizeof(cMatrixBox)));
    box->mHeader.mType = linked;
    box->mHeader.mOwn = 1;
    box->mMatrix = call.mEntity->GetRotationMatrix();
    // Points into the same userdata block. Lua does not move a userdata, so the address holds for
    // as long as the script keeps the object.
    box->mHeader.mPointer = &box->mMatrix;
    VScriptBinding_PushClassTable(state, *linked);
    lua_setmetatable(state, -2);
    return 1;
}

int DetachFromParent(lua_State* state)
{
    cEntityCall call;
    if (!CheckEntityCall(state, "DetachFromParent", "VisBaseEntity_cl *", "", call))
        return ScriptModule_Fail(state, call.mError);
    if (call.mEntity)
        call.mEntity->DetachFromParent();
    return 0;
}

int SetPosition(lua_State* state)
{
    cEntityCall call;
    if (!CheckEntityCall(state, "SetPosition", "VisBaseEntity_cl *", "V", call))
        return ScriptModule_Fail(state, call.mError);
    // The vector is fetched again without a null test because kind 'V' has already proved that
    // argument 2 converts.
    if (call.mEntity)
        call.mEntity->SetPosition(*VScriptVision::ToVector(state, 2));
    return 0;
}

// A parent that is nil or gone leaves the entity where it is; a parent the engine refuses
// (the entity itself, or one of its children) likewise.
int AttachToParent(lua_State* state)
{
    cEntityCall call;
    if (!CheckEntityCall(state, "AttachToParent", "VisBaseEntity_cl *", "O", call))
        return ScriptModule_Fail(state, call.mError);
    VisBaseEntity_cl* parent = ScriptEntityReference_Get(state, 2);
    if (call.mEntity && parent)
        (void)call.mEntity->AttachToParent(parent);
    return 0;
}

int SetVisible(lua_State* state)
{
    cEntityCall call;
    if (!CheckEntityCall(state, "SetVisible", "VisBaseEntity_cl *", "B", call))
        return ScriptModule_Fail(state, call.mError);
    // Visibility is a 32-bit mask: true sets all bits and false clears all, so any finer mask set
    // elsewhere is overwritten.
    if (call.mEntity)
        call.mEntity->SetVisibleBitmask(lua_toboolean(state, 2) ? 0xFFFFFFFFu : 0u);
    return 0;
}

// Shared by PushClass and ScriptEntityReference_AddMethods, so both class tables and the caller's
// table get the same six functions. The null pair at the end stops luaL_register.
const luaL_Reg ENTITY_METHODS[] = {
    {"GetPosition", GetPosition},     {"GetRotationMatrix", GetRotationMatrix},
    {"SetVisible", SetVisible},       {"DetachFromParent", DetachFromParent},
    {"SetPosition", SetPosition},     {"AttachToParent", AttachToParent},
    {nullptr, nullptr},
};

// Leaves the class table on the stack for lua_setmetatable. The method table is built on the first
// push of a type and found ready afterwards.
void PushClass(lua_State* state, const VScriptType& type)
{
    const VScriptType* linked = VScriptBinding_LinkType(state, type);
    (void)linked;
    VScriptBinding_PushClassTable(state, type);
    lua_getfield(state, -1, "__index");
    const bool ready = lua_istable(state, -1);
    lua_pop(state, 1);
    if (!ready)
    {
        lua_newtable(state);
        // With a null name luaL_register fills the table on top of the stack instead of creating a
        // global library.
        luaL_register(state, nullptr, ENTITY_METHODS);
        lua_setfield(state, -2, "__index");
    }
}
}

namespace
{
void PushAs(lua_State* state, VisBaseEntity_cl* entity, const VScriptType& type)
{
    if (!entity)
    {
        lua_pushnil(state);
        return;
    }
    auto* box = static_cast<cEntityBox*>(lua_newuserdata(state, sizeof(cEntityBox)));
    // lua_newuserdata returns raw memory, so the box is constructed in place; assigning to an
    // unconstructed handle would be undefined.
    new (box) cEntityBox();
    box->mHeader.mType = VScriptBinding_LinkType(state, type);
    box->mHeader.mOwn = 0;
    box->mHeader.mPointer = entity;
    // A game entity whose handle is still empty falls back to the pointer, since an empty handle
    // could not lead back to it.
    if (auto* game = dynamic_cast<cRefTargetEntity*>(entity); game && !game->GetHandle().IsEmpty())
    {
        box->mHandle = game->GetHandle();
        box->mByHandle = true;
    }
    PushClass(state, type);
    lua_setmetatable(state, -2);
}
}

void ScriptEntityReference_Push(lua_State* state, VisBaseEntity_cl* entity) { PushAs(state, entity, ENTITY_TYPE); }

void ScriptEntityReference_PushArea(lua_State* state, VisBaseEntity_cl* area) { PushAs(state, area, AREA_TYPE); }

namespace
{
// An activator reference holds the activator itself; it is an entity while the engine
// lists it.
const VScriptObject* ToActivator(lua_State* state, int index)
{
    // Checks the type name and not whether the activator still exists; ScriptEntityReference_Get
    // does that.
    const VScriptObject* object = VScriptBinding_ToObject(state, index);
    return object && object->mType && object->mType->mMangled &&
                   std::strcmp(object->mType->mMangled, ACTIVATOR_MANGLED) == 0
               ? object
               : nullptr;
}
}

VisBaseEntity_cl* ScriptEntityReference_Get(lua_State* state, int index)
{
    if (const cEntityBox* box = ToBox(state, index))
        return Resolve(*box);
    const VScriptObject* activator = ToActivator(state, index);
    if (!activator || !activator->mPointer)
        return nullptr;
    // The void pointer is cast to cEventActivator first and then converted to the base. Going
    // straight to the base would give a wrong address if the base did not lie at offset zero.
    VisBaseEntity_cl* entity = static_cast<cEventActivator*>(activator->mPointer);
    return Vision::Game().IsListed(entity) && !entity->IsRemoved() ? entity : nullptr;
}

// Tests the class of the reference, not the life of its entity, so a script may pass a gone entity
// without raising an error.
bool ScriptEntityReference_Is(lua_State* state, int index)
{
    return ToBox(state, index) != nullptr || ToActivator(state, index) != nullptr;
}

void ScriptEntityReference_AddMethods(lua_State* state) { luaL_register(state, nullptr, ENTITY_METHODS); }
