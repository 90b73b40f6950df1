#pragma once

struct lua_State;
class VTypedObject;

// The binding layer every script module of one Lua state shares: a wrapped object is a
// userdata whose metatable is its class table, so objects made by one module pass
// through the wrappers of another.

// One native type as scripts see it.
struct VScriptType
{
    const char* mText;            // the native type text messages name, e.g. "VisVector_cl *"
    const char* mClassName;       // its class table in the registry
    const char* mMangled = nullptr;  // its name in the state's shared type list, e.g. "_p_VisVector_cl"
};

// A wrapped object. The userdata may carry the object itself behind this header.
struct VScriptObject
{
    const VScriptType* mType;
    int mOwn;        // nonzero when the script owns the object
    void* mPointer;
};

// The wrapped object at the index, or null for anything else (a foreign userdata too).
const VScriptObject* VScriptBinding_ToObject(lua_State* state, int index);
// The type name a message gives for the value at the index: the native type text of a
// wrapped object, "userdata (unknown type)" for other userdata, else Lua's type name.
const char* VScriptBinding_TypeName(lua_State* state, int index);
// Pushes the type's class table (made on first use) and marks it as that type's, the mark
// the object check reads before it trusts any userdata's contents.
void VScriptBinding_PushClassTable(lua_State* state, const VScriptType& type);
// Enters the type into the state's shared type list under its mangled name; a type
// already entered by another module stays and is returned.
const VScriptType* VScriptBinding_LinkType(lua_State* state, const VScriptType& type);

// An engine object before it has a class of its own: type "VisTypedEngineObject_cl *".
const VScriptType& VScriptBinding_EngineObjectType();
// Pushes a reference to the engine object as that type, which the script does not own; nil
// for null.
void VScriptBinding_PushEngineObject(lua_State* state, VTypedObject* object);
// The engine object such a reference holds; null for any other value.
VTypedObject* VScriptBinding_ToEngineObject(lua_State* state, int index);
