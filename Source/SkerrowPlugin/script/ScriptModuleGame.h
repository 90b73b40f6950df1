#pragma once

#include <cstddef>

struct lua_State;
struct VScriptType;
class cMission;
class cCutsceneCamera;
class VisVector_cl;
class VisBaseEntity_cl;

// Opens module "game" in the state: the mission's methods (reached through the mission
// object the scripts get as `self` and as the first argument of every callback), the
// cast commands, the constants, and the global functions swig_type and swig_equals.
// Opening it again refreshes it. Returns 1.
int ScriptModule_OpenGame(lua_State* state);
// Opens module "Text": the text ids as constants, text_min and text_max around them. Returns 1.
int ScriptModule_OpenText(lua_State* state);

// ---- Method tables kept in other files.

// The checked and converted arguments of one call (slot 0 is self).
struct cScriptCallArgs
{
    cMission* mSelf;
    const char* const* mText;
    const int* mInt;
    const float* mFloat;
    const bool* mBool;
    int mCount;   // the arguments given, self included
    const VisVector_cl* mVector;  // copies of the vector arguments
    VisBaseEntity_cl* const* mEntity = nullptr;  // the "VisObject3D_cl *" arguments (null for nil or a gone entity)
    cCutsceneCamera* const* mCamera = nullptr;   // the "cCutsceneCamera *" arguments (null for nil); slot 0 a camera method's self
};
using tScriptCall = int (*)(lua_State* state, const cScriptCallArgs& args);
// Checks the arguments against the kinds as every method of module "game" does (the same
// letters and messages), then calls.
int ScriptModule_CallChecked(lua_State* state, const char* method, const char* kinds, tScriptCall call);
// The unit state methods, into the method table on the top of the stack.
void ScriptModule_AddUnitMethods(lua_State* state);
// The scripted helicopter path-flight methods, into the method table on the top of the stack.
void ScriptModule_AddHeliPathMethods(lua_State* state);
// The mission-flow, objective-marker, game-mode and environment methods, into the method
// table on the top of the stack.
void ScriptModule_AddFlowMethods(lua_State* state);
// The mission's GetRefuel and the script class "cRefuel", into the method table on the top of the stack.
void ScriptModule_AddRefuelMethods(lua_State* state);
// The module's cRefuel_Cast, into the module table on top of the stack.
void ScriptModule_AddRefuelCommands(lua_State* state);
// The helicopter configuration, flight tuning, path-speed and winch methods, into the method table on the top of the stack.
void ScriptModule_AddHeliMethods(lua_State* state);
// The mission's orders to units (AI, formations, trains, weapons, targets, combat), into the
// method table on the top of the stack.
void ScriptModule_AddUnitOrderMethods(lua_State* state);
// The unit state, lifecycle, vehicle, placement and sensor methods, into the method table
// on the top of the stack.
void ScriptModule_AddUnitCommandMethods(lua_State* state);
// Like ScriptModule_CallChecked for a family of variants, shortest first: the argument
// count picks one; any failure gives the overload message listing them all.
int ScriptModule_CallOverloads(lua_State* state, const char* method, const char* const* variants, int variantCount,
                               tScriptCall call);
// A script number as an int: truncated toward zero, clamped to the int range, NaN 0.
// A class's own fields of each reference, in a table weak by key under `key` of the registry;
// the push leaves the reference's table (or nil unless `create`) on the stack.
void ScriptModule_MakeFieldTables(lua_State* state, const char* key);
void ScriptModule_PushFieldTable(lua_State* state, const char* key, int object, bool create);
int ScriptModule_ToInt(double number);
// A script number as a float: clamped to the float range, NaN 0.
float ScriptModule_ToFloat(double number);
// Raises the text as it stands.
int ScriptModule_Fail(lua_State* state, const char* text);
// Raises the text with the script's file and line in front.
int ScriptModule_FailWhere(lua_State* state, const char* text);
// The presentation and HUD methods, into the method table on the top of the stack.
void ScriptModule_AddPresentationMethods(lua_State* state);
// The wave, supply and wave-win methods, into the method table on the top of the stack.
void ScriptModule_AddControllerMethods(lua_State* state);
// The classes cWave, cSupply and cEventActivator with their cast commands, into the module
// table on the top of the stack; callbacks then hand engine objects over as these classes.
void ScriptModule_AddControllerCommands(lua_State* state);
// The flight-limit checks, water, level words, score values, reverb, ground hits, tree
// waving, objective markers and the old commands kept as no-ops, into the method table on
// the top of the stack.
void ScriptModule_AddCheckMethods(lua_State* state);
// The cutscene and player-camera methods, into the method table on the top of the stack.
void ScriptModule_AddCutsceneMethods(lua_State* state);
// The class cCutsceneCamera and its commands, into the module table on the top of the stack.
void ScriptModule_AddCutsceneCommands(lua_State* state);
// The direct unit controls (collisions, player units and skin, lights, forced sounds,
// infantry animations, motion states, terrain meshes, birth, render model), into the method
// table on the top of the stack.
void ScriptModule_AddUnitControlMethods(lua_State* state);
// The presentation-effect, ambience, sound and voice-over methods, into the method table on the top of the stack.
void ScriptModule_AddEffectsMethods(lua_State* state);
// The class cMusicManager and its cast command, into the module table on the top of the stack.
void ScriptModule_AddEffectsCommands(lua_State* state);

// ---- Forms with defaults, and the call observer.

// Like ScriptModule_CallChecked for a method whose last parameters have defaults: kinds is
// the longest form, defaults the values of its trailing parameters separated by blanks
// ("null" no string, two quotes the empty string, "(x,y,z)" a vector, true, false or a
// number). The game function always receives every slot; mCount is the whole length.
int ScriptModule_CallForms(lua_State* state, const char* method, const char* kinds, const char* defaults,
                           tScriptCall call);
// A method registered by ScriptModule_CallForms around its Call_<Name>.
#define SCRIPT_MODULE_FORMS(Name, Kinds, Defaults) \
    int Wrap_##Name(lua_State* state) { return ScriptModule_CallForms(state, #Name, Kinds, Defaults, &Call_##Name); }
// One checked and converted call as the game function receives it (slot 0 is self).
struct cScriptCallRecord
{
    const char* mMethod;
    const char* mKinds;   // the kind letters of the slots
    int mCount;
    const char* const* mText;
    const int* mInt;
    const float* mFloat;
    const bool* mBool;
    const VisVector_cl* mVector;
};
// Sees every method call after its checks; returning false keeps the game function from
// running. Null in the game.
using tScriptCallObserver = bool (*)(const cScriptCallRecord& record);
void ScriptModule_SetCallObserver(tScriptCallObserver observer);
// The count and kind checks of a cast command (one engine object or nil). True with the
// message written when they fail.
bool ScriptModule_CheckCast(lua_State* state, const char* reported, char* text, size_t size);

// ---- Script classes through the same checks and messages.

// Kind 'P' ("cCutsceneCamera *") takes objects of this type (or nil); set when the class is opened.
void ScriptModule_SetCameraType(const VScriptType* type);
// A method or command of a script class: every message names "<className>_<method>", an
// overload message's prototypes the bare method. A first kind 'P' is the class method's
// self, nil refused, handed over as mCamera[0] (mSelf is null). Kinds may end in "|x" as
// for ScriptModule_CallChecked. The call observer does not see these calls.
int ScriptModule_CallClassChecked(lua_State* state, const char* className, const char* method, const char* kinds,
                                  tScriptCall call);
