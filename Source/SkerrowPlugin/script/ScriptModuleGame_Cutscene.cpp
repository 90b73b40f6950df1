// Module "game": the mission's cutscene and player-camera methods, the script class
// cCutsceneCamera and its commands (cast, the fade list).
#include "script/ScriptModuleGame.h"

#include "mission/cMission.h"
#include "player/cCutsceneCamera.h"

#include "Vision/VColorRef.h"
#include "Vision/VScriptBinding.h"
#include "Vision/VisVector_cl.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// Lua raises errors by longjmp: each wrapper converts into plain values first and raises only
// from a frame that owns no C++ object.
namespace
{
// Connects cutscene cameras and the mission's camera methods to Lua. Two macros generate thin
// wrappers: a wrapper passes a kind string to the module's shared checker, which fills the slots
// of cScriptCallArgs and calls a body that forwards them to the camera or the mission. Scripts get
// a camera from AddCutsceneCamera or the cast, configure it through its methods and can hand it
// back to ActivateCutsceneCamera. gCameraType identifies a camera userdata, so
// ScriptModule_AddCutsceneCommands has to link it before cameras are pushed or checked.
const VScriptType CAMERA_TYPE = {"cCutsceneCamera *", "cCutsceneCamera", "_p_cCutsceneCamera"};
// Replaced by the linked type during registration. Comparisons are by pointer, so code that pushes
// or checks cameras must use this variable, not CAMERA_TYPE.
const VScriptType* gCameraType = &CAMERA_TYPE;
constexpr const char* CLASS_NAME = "cCutsceneCamera";

// Null means the value is no camera reference, which lets the cast try another conversion. The
// static_cast relies on the type match and on PushCamera having stored a cCutsceneCamera pointer.
cCutsceneCamera* ToCamera(lua_State* state, int arg)
{
    const VScriptObject* object = VScriptBinding_ToObject(state, arg);
    return object && object->mType == gCameraType ? static_cast<cCutsceneCamera*>(object->mPointer) : nullptr;
}

void PushCamera(lua_State* state, cCutsceneCamera* camera)
{
    // Both a null from AddCutsceneCamera and a failed cast reach the script as nil this way.
    if (!camera)
    {
        lua_pushnil(state);
        return;
    }
    auto* object = static_cast<VScriptObject*>(lua_newuserdata(state, sizeof(VScriptObject)));
    object->mType = gCameraType;
    // The script does not own the camera, so collecting this userdata must not delete it.
    object->mOwn = 0;
    object->mPointer = camera;
    luaL_getmetatable(state, gCameraType->mClassName);
    lua_setmetatable(state, -2);
}

// Callers may use colour only after a true result; they turn false into a script error that names
// the expected format.
bool ParseColour(const char* text, VColorRef& colour) { return VColorRef::ParseText(text, colour); }

// A camera method: kind 'P' first is the camera (the checker's self), then the module's kinds.
#define CAMERA_METHOD(Name, Kinds, Body)                                                     \
    int CameraCall_##Name(lua_State* state, const cScriptCallArgs& a)                        \
    {                                                                                        \
        cCutsceneCamera* self = a.mCamera[0];                                                \
        Body                                                                                 \
    }                                                                                        \
    int Camera_##Name(lua_State* state)                                                      \
    {                                                                                        \
        return ScriptModule_CallClassChecked(state, CLASS_NAME, #Name, Kinds, &CameraCall_##Name); \
    }

// Slots are numbered by position across the typed arrays: FadeColor's "PeffC" gives mCamera[0],
// mInt[1], mFloat[2], mFloat[3] and mText[4], so letters and indexes must change together. mCount
// includes the camera: camera:Fade(type, time) counts 3 and gets hold 0, while a fourth value is
// read from mFloat[3]. Commas in a body must sit inside parentheses or quotes, or the preprocessor
// takes them as further macro arguments. SetMoveSpeed and FadeColor can refuse a value and then
// return through ScriptModule_FailWhere.
CAMERA_METHOD(SetPaths, "Pss", self->SetPaths(a.mText[1], a.mText[2]); return 0;)
CAMERA_METHOD(SetPathStartTime, "Pf", self->SetPathStartTime(a.mFloat[1]); return 0;)
CAMERA_METHOD(SetMoveSpeed, "Pf",
              if (!self->SetMoveSpeed(a.mFloat[1])) return ScriptModule_FailWhere(state, "SetMoveSpeed: the time must be above 0");
              return 0;)
CAMERA_METHOD(SetMoveDirection, "Pf", self->SetMoveDirection(a.mFloat[1]); return 0;)
CAMERA_METHOD(SetMoveEntity, "Psv", self->SetMoveEntity(a.mText[1], a.mVector[2]); return 0;)
CAMERA_METHOD(SetTargetEntity, "Psv", self->SetTargetEntity(a.mText[1], a.mVector[2]); return 0;)
CAMERA_METHOD(SetMoveEntityAndBone, "Psvs", self->SetMoveEntityAndBone(a.mText[1], a.mVector[2], a.mText[3]); return 0;)
CAMERA_METHOD(SetTargetEntityAndBone, "Psvs",
              self->SetTargetEntityAndBone(a.mText[1], a.mVector[2], a.mText[3]); return 0;)
CAMERA_METHOD(SetPathStartParameters, "Pffff",
              self->SetPathStartParameters(a.mFloat[1], a.mFloat[2], a.mFloat[3], a.mFloat[4]); return 0;)
CAMERA_METHOD(SetPathStopParameters, "Pffff",
              self->SetPathStopParameters(a.mFloat[1], a.mFloat[2], a.mFloat[3], a.mFloat[4]); return 0;)
CAMERA_METHOD(SetCurrentFoV, "Pf", self->SetCurrentFoV(a.mFloat[1]); return 0;)
CAMERA_METHOD(SetTargetFoV, "Pff", self->SetTargetFoV(a.mFloat[1], a.mFloat[2]); return 0;)
CAMERA_METHOD(AddCameraShake, "Pffii", self->AddCameraShake(a.mFloat[1], a.mFloat[2], a.mInt[3], a.mInt[4]); return 0;)
CAMERA_METHOD(AddCameraShakeFreq, "Pfffii",
              self->AddCameraShakeFreq(a.mFloat[1], a.mFloat[2], a.mFloat[3], a.mInt[4], a.mInt[5]); return 0;)
CAMERA_METHOD(SetDepthOfField, "Psff", self->SetDepthOfField(a.mText[1], a.mFloat[2], a.mFloat[3]); return 0;)
CAMERA_METHOD(Focus, "Psf", self->Focus(a.mText[1], a.mFloat[2]); return 0;)
CAMERA_METHOD(Start, "P", (void)state; self->Start(); return 0;)
CAMERA_METHOD(Stop, "P", (void)state; self->Stop(); return 0;)
CAMERA_METHOD(FadeColor, "PeffC",
              VColorRef colour; if (!ParseColour(a.mText[4], colour)) return ScriptModule_FailWhere(
                  state, "FadeColor: the colour is \"red,green,blue[,alpha]\", each 0 to 255");
              self->FadeColor(a.mInt[1], a.mFloat[2], a.mFloat[3], colour); return 0;)
CAMERA_METHOD(SetRollPath, "Psf", self->SetRollPath(a.mText[1], a.mFloat[2]); return 0;)
CAMERA_METHOD(SetCutsceneIdentifier, "Ps", self->SetCutsceneIdentifier(a.mText[1]); return 0;)
CAMERA_METHOD(DelayedCall, "PFs", self->DelayedCall(a.mFloat[1], a.mText[2]); return 0;)
CAMERA_METHOD(SetFlirType, "Pi", self->SetFlirType(a.mInt[1]); return 0;)
// Fade(type, time [, hold]): the hold is 0 when left out.
CAMERA_METHOD(Fade, "Pef|f", (void)state; self->Fade(a.mInt[1], a.mFloat[2], a.mCount >= 4 ? a.mFloat[3] : 0.0f); return 0;)

#undef CAMERA_METHOD

// ---- Commands.

int CommandCall_AddFade(lua_State* state, const cScriptCallArgs& a)
{
    // No camera comes first here, so the slots start one lower than in FadeColor: "effC" puts the
    // type in mInt[0] and the colour in mText[3].
    VColorRef colour;
    if (!ParseColour(a.mText[3], colour))
        return ScriptModule_FailWhere(state, "AddFade: the colour is \"red,green,blue[,alpha]\", each 0 to 255");
    // The range is half open: FadeIn passes, Fade_MAX does not. Checking before the cast to eFade
    // keeps stray integers out of AddFade. The colour is tested first, so a call wrong in both
    // reports the colour.
    if (a.mInt[0] < FadeIn || a.mInt[0] >= Fade_MAX)
        return ScriptModule_FailWhere(state, "AddFade: the fade type is FadeIn, FadeInStart, FadeOut or FadeOutEnd");
    cCutsceneCamera::AddFade(static_cast<eFade>(a.mInt[0]), a.mFloat[1], a.mFloat[2], colour, true);
    return 0;
}
int Command_AddFade(lua_State* state)
{
    return ScriptModule_CallClassChecked(state, CLASS_NAME, "AddFade", "effC", &CommandCall_AddFade);
}

int CommandCall_UpdateFadeList(lua_State*, const cScriptCallArgs&)
{
    cCutsceneCamera::UpdateFadeList();
    return 0;
}
int Command_UpdateFadeList(lua_State* state)
{
    // The empty kind string declares no arguments, not even a camera, because the body calls a
    // static member.
    return ScriptModule_CallClassChecked(state, CLASS_NAME, "UpdateFadeList", "", &CommandCall_UpdateFadeList);
}

int Command_Cast(lua_State* state)
{
    char error[160];
    // A true result means the check failed and error already holds the message.
    if (ScriptModule_CheckCast(state, "cCutsceneCamera_Cast", error, sizeof(error)))
        return ScriptModule_Fail(state, error);
    // A camera reference comes back as the same Lua value, with no second userdata. Other values
    // are tried as engine objects, and a null from Cast becomes nil.
    if (ToCamera(state, 1))
        lua_pushvalue(state, 1);
    else
        PushCamera(state, cCutsceneCamera::Cast(VScriptBinding_ToEngineObject(state, 1)));
    return 1;
}

// ---- Mission methods.

int Call_AddCutsceneCamera(lua_State* state, const cScriptCallArgs& a)
{
    PushCamera(state, a.mSelf->AddCutsceneCamera());
    return 1;
}

int Call_ActivateCutsceneCamera(lua_State*, const cScriptCallArgs& a)
{
    // In "MP" the mission takes slot 0, so the camera is in mCamera[1], whereas the camera's own
    // methods find it in mCamera[0].
    a.mSelf->ActivateCutsceneCamera(a.mCamera[1]);
    return 0;
}

int Call_SetCutsceneCameraFov(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetCutsceneCameraFov(a.mFloat[1], a.mFloat[2], a.mFloat[3]);
    return 0;
}
int Call_SetCutsceneIdentifier(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetCutsceneIdentifier(a.mText[1]); return 0; }
int Call_EnableCutsceneSkip(lua_State*, const cScriptCallArgs& a) { a.mSelf->EnableCutsceneSkip(a.mText[1]); return 0; }
int Call_RunCommandAfterCutscene(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->RunCommandAfterCutscene(a.mText[1]);
    return 0;
}
int Call_CutsceneDelayedCall(lua_State*, const cScriptCallArgs& a)
{
    // The kinds "MFs" put the number in slot 1 and the text in slot 2, the same layout as the
    // camera's DelayedCall.
    a.mSelf->CutsceneDelayedCall(a.mFloat[1], a.mText[2]);
    return 0;
}
int Call_EnablePlayerCameraChange(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->EnablePlayerCameraChange(a.mBool[1]);
    return 0;
}
int Call_SelectPlayerCamera(lua_State*, const cScriptCallArgs& a) { a.mSelf->SelectPlayerCamera(a.mInt[1]); return 0; }
int Call_SetPlayerCameraCollisionRadius(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetPlayerCameraCollisionRadius(a.mFloat[1]);
    return 0;
}

// The name is used three times: as text for the checker, for the Call_ function and for the Wrap_
// function. A new mission method therefore needs a Call_ function, a WRAP line and a row in the
// table below.
#define WRAP(Name, Kinds)                                                        \
    int Wrap_##Name(lua_State* state) { return ScriptModule_CallChecked(state, #Name, Kinds, &Call_##Name); }

WRAP(AddCutsceneCamera, "M")
WRAP(ActivateCutsceneCamera, "MP")
WRAP(SetCutsceneCameraFov, "Mfff")
WRAP(SetCutsceneIdentifier, "Ms")
WRAP(EnableCutsceneSkip, "Ms")
WRAP(RunCommandAfterCutscene, "Ms")
WRAP(CutsceneDelayedCall, "MFs")
WRAP(EnablePlayerCameraChange, "Mb")
WRAP(SelectPlayerCamera, "Mi")
WRAP(SetPlayerCameraCollisionRadius, "Mf")

#undef WRAP

const luaL_Reg MISSION_CUTSCENE_METHODS[] = {
    {"EnableCutsceneSkip", Wrap_EnableCutsceneSkip},
    {"RunCommandAfterCutscene", Wrap_RunCommandAfterCutscene},
    {"EnablePlayerCameraChange", Wrap_EnablePlayerCameraChange},
    {"SelectPlayerCamera", Wrap_SelectPlayerCamera},
    {"SetPlayerCameraCollisionRadius", Wrap_SetPlayerCameraCollisionRadius},
    {"AddCutsceneCamera", Wrap_AddCutsceneCamera},
    {"ActivateCutsceneCamera", Wrap_ActivateCutsceneCamera},
    {"CutsceneDelayedCall", Wrap_CutsceneDelayedCall},
    {"SetCutsceneCameraFov", Wrap_SetCutsceneCameraFov},
    {"SetCutsceneIdentifier", Wrap_SetCutsceneIdentifier},
    {nullptr, nullptr},
};

// Links script names to the functions CAMERA_METHOD generates. A generated method without a row
// here compiles but cannot be called from scripts; the null pair ends the list.
const luaL_Reg CAMERA_METHODS[] = {
    {"SetPaths", Camera_SetPaths},
    {"SetPathStartTime", Camera_SetPathStartTime},
    {"SetMoveSpeed", Camera_SetMoveSpeed},
    {"SetMoveDirection", Camera_SetMoveDirection},
    {"SetMoveEntity", Camera_SetMoveEntity},
    {"SetTargetEntity", Camera_SetTargetEntity},
    {"SetMoveEntityAndBone", Camera_SetMoveEntityAndBone},
    {"SetTargetEntityAndBone", Camera_SetTargetEntityAndBone},
    {"SetPathStartParameters", Camera_SetPathStartParameters},
    {"SetPathStopParameters", Camera_SetPathStopParameters},
    {"SetCurrentFoV", Camera_SetCurrentFoV},
    {"SetTargetFoV", Camera_SetTargetFoV},
    {"AddCameraShake", Camera_AddCameraShake},
    {"AddCameraShakeFreq", Camera_AddCameraShakeFreq},
    {"SetDepthOfField", Camera_SetDepthOfField},
    {"Focus", Camera_Focus},
    {"Start", Camera_Start},
    {"Stop", Camera_Stop},
    {"Fade", Camera_Fade},
    {"FadeColor", Camera_FadeColor},
    {"SetRollPath", Camera_SetRollPath},
    {"SetCutsceneIdentifier", Camera_SetCutsceneIdentifier},
    {"DelayedCall", Camera_DelayedCall},
    {"SetFlirType", Camera_SetFlirType},
    {nullptr, nullptr},
};
}

// The null library name makes luaL_register write into the table on top of the stack, which the
// caller must have pushed.
void ScriptModule_AddCutsceneMethods(lua_State* state) { luaL_register(state, nullptr, MISSION_CUTSCENE_METHODS); }

void ScriptModule_AddCutsceneCommands(lua_State* state)
{
    // Linking comes first because the returned pointer may be a definition another module entered,
    // and the steps below depend on it.
    gCameraType = VScriptBinding_LinkType(state, CAMERA_TYPE);
    // The module's shared code gets the same pointer, so it and ToCamera agree on which userdata
    // is a camera.
    ScriptModule_SetCameraType(gCameraType);
    VScriptBinding_PushClassTable(state, *gCameraType);
    // Methods are found through __index, so camera:Start() resolves here. Popping the class table
    // afterwards puts the caller's module table back on top for the commands.
    lua_newtable(state);
    luaL_register(state, nullptr, CAMERA_METHODS);
    lua_setfield(state, -2, "__index");
    lua_pop(state, 1);
    // Index -2 is the module table under the pushed function. These are plain commands, which
    // scripts call by the full name and, for AddFade, without a camera.
    lua_pushcfunction(state, Command_AddFade);
    lua_setfield(state, -2, "cCutsceneCamera_AddFade");
    lua_pushcfunction(state, Command_UpdateFadeList);
    lua_setfield(state, -2, "cCutsceneCamera_UpdateFadeList");
    lua_pushcfunction(state, Command_Cast);
    lua_setfield(state, -2, "cCutsceneCamera_Cast");
}
