// Module "game": the mission's presentation-effect, ambience, sound and voice-over methods,
// the script class cMusicManager and its cast command.
#include "script/ScriptModuleGame.h"

#include "audio/cMusicManager.h"
#include "mission/cMission.h"

#include "Vision/VScriptBinding.h"

#include <cstdio>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace
{
// Gives scripts the mission's effect, sound and voice-over calls, and the music manager as an
// object of its own. Mission methods go through the module's shared checker, which fills argument
// slots for the Call_ functions. Music methods use CheckMusicCall instead: it returns the manager,
// or null with a message, and the wrapper then calls the member or fails with that text.
// gMusicType identifies a manager reference, so ScriptModule_AddEffectsCommands must link it
// before scripts use one.
const VScriptType MUSIC_TYPE = {"cMusicManager *", "cMusicManager", "_p_cMusicManager"};
const VScriptType* gMusicType = &MUSIC_TYPE;

// Scripts never own the music manager: collecting a reference frees nothing.
void PushMusicManager(lua_State* state, cMusicManager* manager)
{
    // Null becomes nil, so a script can test the result of GetMusicManager or of the cast.
    if (!manager)
    {
        lua_pushnil(state);
        return;
    }
    auto* object = static_cast<VScriptObject*>(lua_newuserdata(state, sizeof(VScriptObject)));
    object->mType = gMusicType;
    object->mOwn = 0;
    object->mPointer = manager;
    luaL_getmetatable(state, gMusicType->mClassName);
    lua_setmetatable(state, -2);
}

// ---- Mission methods (slot n is argument n + 1; slot 0 is self).
int Call_SetFogDefault(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetFogDefault(); return 0; }
int Call_SetDepthOfField(lua_State*, const cScriptCallArgs& a)
{
    // The slot is the position in "Mbsff", whichever array it is read from: flag 1, text 2,
    // numbers 3 and 4.
    a.mSelf->SetDepthOfField(a.mBool[1], a.mText[2], a.mFloat[3], a.mFloat[4]);
    return 0;
}
int Call_SetLevelParticleColor(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetLevelParticleColor(a.mInt[1], a.mInt[2], a.mInt[3], a.mInt[4]);
    return 0;
}
// Missing flags are false.
int Call_SetCameraEffect(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetCameraEffect(a.mText[1], a.mBool[2], a.mBool[3], a.mBool[4]);
    return 0;
}
int Call_SetCameraEffectParameter(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetCameraEffectParameter(a.mInt[1], a.mInt[2], a.mVector[3], a.mFloat[4]);
    return 0;
}
int Call_GetMusicManager(lua_State* state, const cScriptCallArgs& a)
{
    PushMusicManager(state, a.mSelf->GetMusicManager());
    return 1;
}
int Call_PlayAV(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->PlayAV(a.mText[1], a.mText[2], a.mVector[3], a.mVector[4]);
    return 0;
}
int Call_PlayAudio(lua_State*, const cScriptCallArgs& a) { a.mSelf->PlayAudio(a.mText[1], a.mText[2]); return 0; }
int Call_EnableVO(lua_State*, const cScriptCallArgs& a) { a.mSelf->EnableVO(a.mBool[1]); return 0; }
int Call_EnableCrankleVO(lua_State*, const cScriptCallArgs& a) { a.mSelf->EnableCrankleVO(a.mBool[1]); return 0; }
int Call_PlayFlirEffect(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->PlayFlirEffect(a.mText[1], a.mVector[2], a.mVector[3], a.mInt[4]);
    return 0;
}
int Call_CreateEffectsInArea(lua_State*, const cScriptCallArgs& a)
{
    // The eight kinds "MssIFFvB" fill slots 0 to 7, with the integer in 3, the vector in 6 and the
    // flag in 7. Reordering arguments means changing both the string and these indexes.
    a.mSelf->CreateEffectsInArea(a.mText[1], a.mText[2], a.mInt[3], a.mFloat[4], a.mFloat[5], a.mVector[6], a.mBool[7]);
    return 0;
}

// Kind letters as every method of module "game" reads them.
#define EFFECTS_METHOD(Name, Kinds)                                                                                    \
    int Wrap_##Name(lua_State* state) { return ScriptModule_CallChecked(state, #Name, Kinds, &Call_##Name); }

// SetCameraEffect is not in this list because SCRIPT_MODULE_FORMS wraps it, with the default text
// for its three flags.
EFFECTS_METHOD(SetFogDefault, "M")
EFFECTS_METHOD(SetDepthOfField, "Mbsff")
EFFECTS_METHOD(SetLevelParticleColor, "Miiii")
EFFECTS_METHOD(SetCameraEffectParameter, "MIIVF")
EFFECTS_METHOD(GetMusicManager, "M")
EFFECTS_METHOD(PlayAV, "Mssvv")
EFFECTS_METHOD(PlayAudio, "Mss")
EFFECTS_METHOD(EnableVO, "Mb")
EFFECTS_METHOD(EnableCrankleVO, "Mb")
EFFECTS_METHOD(PlayFlirEffect, "MsvvI")
EFFECTS_METHOD(CreateEffectsInArea, "MssIFFvB")
#undef EFFECTS_METHOD

SCRIPT_MODULE_FORMS(SetCameraEffect, "Msbbb", "false false false")

const luaL_Reg EFFECTS_METHODS[] = {
    {"SetFogDefault", Wrap_SetFogDefault},
    {"SetDepthOfField", Wrap_SetDepthOfField},
    {"SetLevelParticleColor", Wrap_SetLevelParticleColor},
    {"SetCameraEffect", Wrap_SetCameraEffect},
    {"SetCameraEffectParameter", Wrap_SetCameraEffectParameter},
    {"GetMusicManager", Wrap_GetMusicManager},
    {"PlayAV", Wrap_PlayAV},
    {"PlayAudio", Wrap_PlayAudio},
    {"EnableVO", Wrap_EnableVO},
    {"EnableCrankleVO", Wrap_EnableCrankleVO},
    {"PlayFlirEffect", Wrap_PlayFlirEffect},
    {"CreateEffectsInArea", Wrap_CreateEffectsInArea},
    {nullptr, nullptr},
};

// ---- cMusicManager. A wrapper checks and converts into plain values before it raises.
// The count, self's kind and self's conversion, then the one argument's kind ('s', 'b' or
// none); null with the message written.
cMusicManager* CheckMusicCall(lua_State* state, const char* method, char argKind, char* error, size_t size)
{
    // Self counts too, so Play expects 1 and SetAmbient 2: music:SetAmbient() reports "expected
    // 2..2 args, got 1".
    const int expected = argKind ? 2 : 1;
    const int count = lua_gettop(state);
    if (count != expected)
    {
        std::snprintf(error, size, "Error in %s expected %d..%d args, got %d", method, expected, expected, count);
        return nullptr;
    }
    // Nil is let through so that the conversion below reports it, under the joined name
    // cMusicManager_ plus method.
    if (!lua_isuserdata(state, 1) && !lua_isnil(state, 1))
    {
        std::snprintf(error, size, "Error in %s (arg 1), expected '%s' got '%s'", method, MUSIC_TYPE.mText,
                      VScriptBinding_TypeName(state, 1));
        return nullptr;
    }
    // Text may be nil or, by Lua's coercion, a number. A flag must be a real boolean, so 0, 1 and
    // nil are refused. This runs before self is converted, so a nil self with a bad argument is
    // reported as argument 2.
    const bool argOk = argKind == 's' ? (lua_isstring(state, 2) || lua_isnil(state, 2))
                       : argKind == 'b' ? lua_isboolean(state, 2) != 0
                                        : true;
    if (!argOk)
    {
        std::snprintf(error, size, "Error in %s (arg 2), expected '%s' got '%s'", method,
                      argKind == 's' ? "char const *" : "bool const", VScriptBinding_TypeName(state, 2));
        return nullptr;
    }
    // The matching type pointer is what makes the static_cast below valid. A null manager is
    // refused as well, so a null return always means failure with the message written.
    const VScriptObject* object = VScriptBinding_ToObject(state, 1);
    if (!object || object->mType != gMusicType || !object->mPointer)
    {
        std::snprintf(error, size, "Error in cMusicManager_%s (arg 1), expected '%s' got '%s'", method,
                      MUSIC_TYPE.mText, VScriptBinding_TypeName(state, 1));
        return nullptr;
    }
    return static_cast<cMusicManager*>(object->mPointer);
}

// Covers the members without arguments: the member is fixed at compile time, while the name is
// passed separately for the messages.
template <void (cMusicManager::*tCall)()>
int MusicCall(lua_State* state, const char* method)
{
    char error[256] = {};
    cMusicManager* music = CheckMusicCall(state, method, 0, error, sizeof(error));
    if (!music)
        return ScriptModule_Fail(state, error);
    (music->*tCall)();
    return 0;
}

// Covers the members taking one text. Nil is passed on as a null pointer, not as an empty string,
// so the manager can tell them apart. The text belongs to Lua and is guaranteed only while it
// stays on the stack.
template <void (cMusicManager::*tCall)(const char*)>
int MusicKeyCall(lua_State* state, const char* method)
{
    char error[256] = {};
    cMusicManager* music = CheckMusicCall(state, method, 's', error, sizeof(error));
    if (!music)
        return ScriptModule_Fail(state, error);
    (music->*tCall)(lua_isnil(state, 2) ? nullptr : lua_tostring(state, 2));
    return 0;
}

int Music_Play(lua_State* state) { return MusicCall<&cMusicManager::Play>(state, "Play"); }
int Music_Stop(lua_State* state) { return MusicCall<&cMusicManager::Stop>(state, "Stop"); }
int Music_SetAmbient(lua_State* state) { return MusicKeyCall<&cMusicManager::SetAmbient>(state, "SetAmbient"); }
int Music_SetAction(lua_State* state) { return MusicKeyCall<&cMusicManager::SetAction>(state, "SetAction"); }
int Music_SetUserDefined(lua_State* state)
{
    return MusicKeyCall<&cMusicManager::SetUserDefined>(state, "SetUserDefined");
}
int Music_SetForcePlayActionMusic(lua_State* state)
{
    char error[256] = {};
    cMusicManager* music = CheckMusicCall(state, "SetForcePlayActionMusic", 'b', error, sizeof(error));
    if (!music)
        return ScriptModule_Fail(state, error);
    // CheckMusicCall has already insisted on a boolean, so Lua's rule that values such as 0 count
    // as true cannot come into play.
    music->SetForcePlayActionMusic(lua_toboolean(state, 2) != 0);
    return 0;
}

const luaL_Reg MUSIC_METHODS[] = {
    {"Play", Music_Play},
    {"Stop", Music_Stop},
    {"SetAmbient", Music_SetAmbient},
    {"SetAction", Music_SetAction},
    {"SetUserDefined", Music_SetUserDefined},
    {"SetForcePlayActionMusic", Music_SetForcePlayActionMusic},
    {nullptr, nullptr},
};

// cMusicManager_Cast(object): the object as the music manager when it is the game's one
// music manager, else nil (nil for nil).
int MusicCast(lua_State* state)
{
    const VScriptObject* object = VScriptBinding_ToObject(state, 1);
    // Unlike in the methods above, a wrong argument count is no error: calling with no argument or
    // with two gives nil.
    if (lua_gettop(state) != 1 || !object || !object->mPointer)
    {
        lua_pushnil(state);
        return 1;
    }
    // Already a manager reference, so the same userdata is returned instead of a new one.
    if (object->mType == gMusicType)
    {
        lua_pushvalue(state, 1);
        return 1;
    }
    // Another wrapped object is tried through its engine object; a null from Cast is pushed as
    // nil.
    PushMusicManager(state, cMusicManager::Cast(VScriptBinding_ToEngineObject(state, 1)));
    return 1;
}
}

// Fills the table on top of the stack, which the caller must have pushed.
void ScriptModule_AddEffectsMethods(lua_State* state) { luaL_register(state, nullptr, EFFECTS_METHODS); }

void ScriptModule_AddEffectsCommands(lua_State* state)
{
    // The linked pointer must be in place before the class table is fetched and before any manager
    // is pushed, as both use it.
    gMusicType = VScriptBinding_LinkType(state, MUSIC_TYPE);
    VScriptBinding_PushClassTable(state, *gMusicType);
    // The methods go into a new __index table, where music:Play() finds them. Popping the class
    // table leaves the caller's module table on top, ready to take the cast command.
    lua_newtable(state);
    luaL_register(state, nullptr, MUSIC_METHODS);
    lua_setfield(state, -2, "__index");
    lua_pop(state, 1);
    lua_pushcfunction(state, MusicCast);
    lua_setfield(state, -2, "cMusicManager_Cast");
}
