// Module "game": the mission's cutscene and player-camera methods, the script class
// cCutsceneCamera and its commands (cast, the fade list).
#include "script/ScriptModuleGame.h"

#include "mission/cMission.h"
#include "player/cCutsceneCamera.h"

#include "Vision/VColorRef.h"
#include "Vision/VScriptBinding.h"
#include "Vision/VScriptVision.h"
#include "Vision/VisVector_cl.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// Lua raises errors by longjmp: each wrapper converts into plain values first and raises only
// from a frame that owns no C++ object.
namespace
{
const VScriptType CAMERA_TYPE = {"cCutsceneCamera *", "cCutsceneCamera", "_p_cCutsceneCamera"};
const VScriptType* gCameraType = &CAMERA_TYPE;
constexpr int MAX_CAMERA_ARGS = 6;

// One argument's kind: 'K' the camera, 's' "char const *", 'f' "float const", 'F' "float",
// 'i' "int const", 'e' "eFade const", 'v' "VisVector_cl", 'C' "VColorRef const".
const char* KindText(char kind)
{
    switch (kind)
    {
    case 'K': return "cCutsceneCamera *";
    case 's': return "char const *";
    case 'f': return "float const";
    case 'F': return "float";
    case 'i': return "int const";
    case 'e': return "eFade const";
    case 'v': return "VisVector_cl";
    case 'C': return "VColorRef const";
    default: return "void*";
    }
}

cCutsceneCamera* ToCamera(lua_State* state, int arg)
{
    const VScriptObject* object = VScriptBinding_ToObject(state, arg);
    return object && object->mType == gCameraType ? static_cast<cCutsceneCamera*>(object->mPointer) : nullptr;
}

bool Passes(lua_State* state, int arg, char kind)
{
    switch (kind)
    {
    case 'K': return ToCamera(state, arg) != nullptr;
    case 's': return lua_isstring(state, arg) || lua_isnil(state, arg);
    case 'f': case 'F': case 'i': case 'e': return lua_isnumber(state, arg) != 0;
    case 'v': return VScriptVision::ToVector(state, arg) != nullptr;
    case 'C': return lua_type(state, arg) == LUA_TSTRING;
    default: return false;
    }
}

struct cCameraArgs
{
    cCutsceneCamera* mSelf = nullptr;
    const char* mText[MAX_CAMERA_ARGS] = {};
    float mFloat[MAX_CAMERA_ARGS] = {};
    int mInt[MAX_CAMERA_ARGS] = {};
    VisVector_cl mVector[MAX_CAMERA_ARGS] = {};
    int mCount = 0;
    char mError[256] = {};
};

bool Fits(lua_State* state, const char* kinds)
{
    const int count = lua_gettop(state);
    if (static_cast<int>(std::strlen(kinds)) != count)
        return false;
    for (int arg = 1; arg <= count; ++arg)
        if (!Passes(state, arg, kinds[arg - 1]))
            return false;
    return true;
}

// Exactly `kinds`; false with the message. Slot n is argument n + 1.
bool Check(lua_State* state, const char* method, const char* kinds, cCameraArgs& args)
{
    const int expected = static_cast<int>(std::strlen(kinds));
    const int count = lua_gettop(state);
    args.mCount = count;
    if (count != expected)
    {
        std::snprintf(args.mError, sizeof(args.mError), "Error in %s expected %d..%d args, got %d", method, expected,
                      expected, count);
        return false;
    }
    for (int arg = 1; arg <= count; ++arg)
    {
        const char kind = kinds[arg - 1];
        if (!Passes(state, arg, kind))
        {
            std::snprintf(args.mError, sizeof(args.mError), "Error in %s (arg %d), expected '%s' got '%s'", method, arg,
                          KindText(kind), VScriptBinding_TypeName(state, arg));
            return false;
        }
        const int slot = arg - 1;
        switch (kind)
        {
        case 'K': args.mSelf = ToCamera(state, arg); break;
        case 's': args.mText[slot] = lua_isnil(state, arg) ? "" : lua_tostring(state, arg); break;
        case 'C': args.mText[slot] = lua_tostring(state, arg); break;
        case 'f': case 'F': args.mFloat[slot] = ScriptModule_ToFloat(lua_tonumber(state, arg)); break;
        case 'i': case 'e': args.mInt[slot] = ScriptModule_ToInt(lua_tonumber(state, arg)); break;
        case 'v': args.mVector[slot] = *VScriptVision::ToVector(state, arg); break;
        default: break;
        }
    }
    return true;
}

void PushCamera(lua_State* state, cCutsceneCamera* camera)
{
    if (!camera)
    {
        lua_pushnil(state);
        return;
    }
    auto* object = static_cast<VScriptObject*>(lua_newuserdata(state, sizeof(VScriptObject)));
    object->mType = gCameraType;
    object->mOwn = 0;
    object->mPointer = camera;
    luaL_getmetatable(state, gCameraType->mClassName);
    lua_setmetatable(state, -2);
}

bool ParseColour(const char* text, VColorRef& colour) { return VColorRef::ParseText(text, colour); }

#define CAMERA_METHOD(Name, Kinds, Body)                                        \
    int Camera_##Name(lua_State* state)                                         \
    {                                                                           \
        cCameraArgs a;                                                          \
        if (!Check(state, "cCutsceneCamera_" #Name, Kinds, a))                  \
            return ScriptModule_Fail(state, a.mError);                                      \
        Body                                                                    \
    }

CAMERA_METHOD(SetPaths, "Kss", a.mSelf->SetPaths(a.mText[1], a.mText[2]); return 0;)
CAMERA_METHOD(SetPathStartTime, "Kf", a.mSelf->SetPathStartTime(a.mFloat[1]); return 0;)
CAMERA_METHOD(SetMoveSpeed, "Kf",
              if (!a.mSelf->SetMoveSpeed(a.mFloat[1])) return ScriptModule_FailWhere(state, "SetMoveSpeed: the time must be above 0");
              return 0;)
CAMERA_METHOD(SetMoveDirection, "Kf", a.mSelf->SetMoveDirection(a.mFloat[1]); return 0;)
CAMERA_METHOD(SetMoveEntity, "Ksv", a.mSelf->SetMoveEntity(a.mText[1], a.mVector[2]); return 0;)
CAMERA_METHOD(SetTargetEntity, "Ksv", a.mSelf->SetTargetEntity(a.mText[1], a.mVector[2]); return 0;)
CAMERA_METHOD(SetMoveEntityAndBone, "Ksvs", a.mSelf->SetMoveEntityAndBone(a.mText[1], a.mVector[2], a.mText[3]); return 0;)
CAMERA_METHOD(SetTargetEntityAndBone, "Ksvs",
              a.mSelf->SetTargetEntityAndBone(a.mText[1], a.mVector[2], a.mText[3]); return 0;)
CAMERA_METHOD(SetPathStartParameters, "Kffff",
              a.mSelf->SetPathStartParameters(a.mFloat[1], a.mFloat[2], a.mFloat[3], a.mFloat[4]); return 0;)
CAMERA_METHOD(SetPathStopParameters, "Kffff",
              a.mSelf->SetPathStopParameters(a.mFloat[1], a.mFloat[2], a.mFloat[3], a.mFloat[4]); return 0;)
CAMERA_METHOD(SetCurrentFoV, "Kf", a.mSelf->SetCurrentFoV(a.mFloat[1]); return 0;)
CAMERA_METHOD(SetTargetFoV, "Kff", a.mSelf->SetTargetFoV(a.mFloat[1], a.mFloat[2]); return 0;)
CAMERA_METHOD(AddCameraShake, "Kffii", a.mSelf->AddCameraShake(a.mFloat[1], a.mFloat[2], a.mInt[3], a.mInt[4]); return 0;)
CAMERA_METHOD(AddCameraShakeFreq, "Kfffii",
              a.mSelf->AddCameraShakeFreq(a.mFloat[1], a.mFloat[2], a.mFloat[3], a.mInt[4], a.mInt[5]); return 0;)
CAMERA_METHOD(SetDepthOfField, "Ksff", a.mSelf->SetDepthOfField(a.mText[1], a.mFloat[2], a.mFloat[3]); return 0;)
CAMERA_METHOD(Focus, "Ksf", a.mSelf->Focus(a.mText[1], a.mFloat[2]); return 0;)
CAMERA_METHOD(Start, "K", a.mSelf->Start(); return 0;)
CAMERA_METHOD(Stop, "K", a.mSelf->Stop(); return 0;)
CAMERA_METHOD(FadeColor, "KeffC",
              VColorRef colour; if (!ParseColour(a.mText[4], colour)) return ScriptModule_FailWhere(
                  state, "FadeColor: the colour is \"red,green,blue[,alpha]\", each 0 to 255");
              a.mSelf->FadeColor(a.mInt[1], a.mFloat[2], a.mFloat[3], colour); return 0;)
CAMERA_METHOD(SetRollPath, "Ksf", a.mSelf->SetRollPath(a.mText[1], a.mFloat[2]); return 0;)
CAMERA_METHOD(SetCutsceneIdentifier, "Ks", a.mSelf->SetCutsceneIdentifier(a.mText[1]); return 0;)
CAMERA_METHOD(DelayedCall, "KFs", a.mSelf->DelayedCall(a.mFloat[1], a.mText[2]); return 0;)
CAMERA_METHOD(SetFlirType, "Ki", a.mSelf->SetFlirType(a.mInt[1]); return 0;)

#undef CAMERA_METHOD

// Fade(type, time [, hold]): the dispatcher tries the longest form first.
int Camera_Fade(lua_State* state)
{
    static const char* const VARIANTS[] = {"Keff", "Kef"};
    for (const char* kinds : VARIANTS)
    {
        if (!Fits(state, kinds))
            continue;
        cCameraArgs a;
        if (!Check(state, "cCutsceneCamera_Fade", kinds, a))
            return ScriptModule_Fail(state, a.mError);
        a.mSelf->Fade(a.mInt[1], a.mFloat[2], a.mCount >= 4 ? a.mFloat[3] : 0.0f);
        return 0;
    }
    return ScriptModule_Fail(state, "Wrong arguments for overloaded function 'cCutsceneCamera_Fade'\n"
                        "  Possible C/C++ prototypes are:\n"
                        "    Fade(cCutsceneCamera *,eFade const,float const,float const)\n"
                        "    Fade(cCutsceneCamera *,eFade const,float const)\n");
}

// ---- Commands.

int Command_AddFade(lua_State* state)
{
    cCameraArgs a;
    if (!Check(state, "cCutsceneCamera_AddFade", "effC", a))
        return ScriptModule_Fail(state, a.mError);
    VColorRef colour;
    if (!ParseColour(a.mText[3], colour))
        return ScriptModule_FailWhere(state, "AddFade: the colour is \"red,green,blue[,alpha]\", each 0 to 255");
    if (a.mInt[0] < FadeIn || a.mInt[0] >= Fade_MAX)
        return ScriptModule_FailWhere(state, "AddFade: the fade type is FadeIn, FadeInStart, FadeOut or FadeOutEnd");
    cCutsceneCamera::AddFade(static_cast<eFade>(a.mInt[0]), a.mFloat[1], a.mFloat[2], colour, true);
    return 0;
}

int Command_UpdateFadeList(lua_State* state)
{
    cCameraArgs a;
    if (!Check(state, "cCutsceneCamera_UpdateFadeList", "", a))
        return ScriptModule_Fail(state, a.mError);
    cCutsceneCamera::UpdateFadeList();
    return 0;
}

int Command_Cast(lua_State* state)
{
    if (lua_gettop(state) != 1)
    {
        char error[128];
        std::snprintf(error, sizeof(error), "Error in cCutsceneCamera_Cast expected 1..1 args, got %d", lua_gettop(state));
        return ScriptModule_Fail(state, error);
    }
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

// The camera argument is checked here and handed over beside the mission's own checks.
cCutsceneCamera* gActivatedCamera = nullptr;
int Call_ActivateCutsceneCamera(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->ActivateCutsceneCamera(gActivatedCamera);
    gActivatedCamera = nullptr;
    return 0;
}
int Wrap_ActivateCutsceneCamera(lua_State* state)
{
    if (lua_gettop(state) != 2)
    {
        char error[128];
        std::snprintf(error, sizeof(error), "Error in ActivateCutsceneCamera expected 2..2 args, got %d", lua_gettop(state));
        return ScriptModule_Fail(state, error);
    }
    cCutsceneCamera* camera = ToCamera(state, 2);
    if (!camera && !lua_isnil(state, 2))
    {
        char error[160];
        std::snprintf(error, sizeof(error), "Error in ActivateCutsceneCamera (arg 2), expected 'cCutsceneCamera *' got '%s'",
                      VScriptBinding_TypeName(state, 2));
        return ScriptModule_Fail(state, error);
    }
    gActivatedCamera = camera;
    const int results = ScriptModule_CallChecked(state, "ActivateCutsceneCamera", "MP", &Call_ActivateCutsceneCamera);
    gActivatedCamera = nullptr;
    return results;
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

#define WRAP(Name, Kinds)                                                        \
    int Wrap_##Name(lua_State* state) { return ScriptModule_CallChecked(state, #Name, Kinds, &Call_##Name); }

WRAP(AddCutsceneCamera, "M")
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

void ScriptModule_AddCutsceneMethods(lua_State* state) { luaL_register(state, nullptr, MISSION_CUTSCENE_METHODS); }

void ScriptModule_AddCutsceneCommands(lua_State* state)
{
    gCameraType = VScriptBinding_LinkType(state, CAMERA_TYPE);
    VScriptBinding_PushClassTable(state, *gCameraType);
    lua_newtable(state);
    luaL_register(state, nullptr, CAMERA_METHODS);
    lua_setfield(state, -2, "__index");
    lua_pop(state, 1);
    lua_pushcfunction(state, Command_AddFade);
    lua_setfield(state, -2, "cCutsceneCamera_AddFade");
    lua_pushcfunction(state, Command_UpdateFadeList);
    lua_setfield(state, -2, "cCutsceneCamera_UpdateFadeList");
    lua_pushcfunction(state, Command_Cast);
    lua_setfield(state, -2, "cCutsceneCamera_Cast");
}
