#pragma once
// What a script holds for an engine entity ("VisBaseEntity_cl *"): a game entity by its
// handle, any other entity by pointer checked against the engine's list at every use. A
// reference to an entity that is gone resolves to null; its methods then do nothing.

struct lua_State;
class VisBaseEntity_cl;

// Pushes a reference the script does not own, or nil for null.
void ScriptEntityReference_Push(lua_State* state, VisBaseEntity_cl* entity);
// Pushes an area's reference: class "cAiArea", with the entity methods.
void ScriptEntityReference_PushArea(lua_State* state, VisBaseEntity_cl* area);
// The live entity a reference at the index names; null for a gone entity or anything else.
VisBaseEntity_cl* ScriptEntityReference_Get(lua_State* state, int index);
// True for a reference made by Push or PushArea, or an event activator's, its entity gone
// or not.
bool ScriptEntityReference_Is(lua_State* state, int index);
// The six entity methods, into the method table on the top of the stack.
void ScriptEntityReference_AddMethods(lua_State* state);
