// Module "game": the mission's presentation and HUD methods.
#include "script/ScriptModuleGame.h"

#include "mission/cMission.h"

#include "Vision/VString.h"

#include <cstdio>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// A call owns no C++ object when it raises: the arguments arrive checked and converted,
// and the error text is copied into a plain buffer first.
namespace
{
// Lets Lua scripts drive what the player sees and feels: radio messages, subtitles, hints, HUD
// bars, fades, scores, camera shake, tone mapping and rumble. Each wrapper states the argument
// kinds, the shared checker converts the arguments into typed slots, and the Call_ handler
// forwards them to the mission. Slot 0 is the mission, and the argument count includes it. No
// handler returns a value to the script, but Hint, HealthIndicator and FadeColor can raise a Lua
// error when their input is refused. ScriptModule_AddPresentationMethods registers the wrappers.
int Call_RadioMessage(lua_State*, const cScriptCallArgs& a) { a.mSelf->RadioMessage(a.mText[1]); return 0; }
int Call_RadioMessage_Objective(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->RadioMessage_Objective(a.mText[1]);
    return 0;
}
int Call_StartPathWalkerCamera(lua_State*, const cScriptCallArgs& a)
{
    // The flag is the fifth argument counting the mission, so a count below 5 means it was left
    // out and true is used.
    a.mSelf->StartPathWalkerCamera(a.mText[1], a.mText[2], a.mFloat[3], a.mCount >= 5 ? a.mBool[4] : true);
    return 0;
}
// The first argument has kind 't' in the wrapper and arrives as an integer, not as text.
int Call_Subtitle(lua_State*, const cScriptCallArgs& a) { a.mSelf->Subtitle(a.mInt[1], a.mFloat[2]); return 0; }
int Call_Hint(lua_State* state, const cScriptCallArgs& a)
{
    // Starts out empty, and empty means success. The message always begins with fixed text, so a
    // refusal leaves the first character set even if the mission gives no reason. Long reasons are
    // cut to fit.
    char failure[320] = {};
    {
        // The inner block ends the string's life before the error is raised. A Lua error leaves by
        // longjmp, which would skip its destructor.
        VString error;
        // The optional arguments are tested one by one, as they can only be left out from the end.
        // With just a text and a time the count is 3, giving true, null and 0; a count of 5 takes
        // the flag and the command, while the type stays 0.
        const bool autoHide = a.mCount >= 4 ? a.mBool[3] : true;
        const char* command = a.mCount >= 5 ? a.mText[4] : nullptr;
        const int type = a.mCount >= 6 ? a.mInt[5] : 0;
        if (!a.mSelf->Hint(a.mInt[1], a.mFloat[2], autoHide, command, type, error))
            std::snprintf(failure, sizeof(failure), "Hint: the command is refused: %s", error.AsChar());
    }
    // By now only the plain buffer is left in this frame, so raising from here skips no cleanup.
    return failure[0] ? ScriptModule_FailWhere(state, failure) : 0;
}
int Call_HideHint(lua_State*, const cScriptCallArgs& a) { a.mSelf->HideHint(); return 0; }
int Call_RemoveAllHints(lua_State*, const cScriptCallArgs& a) { a.mSelf->RemoveAllHints(); return 0; }
int Call_Awesome(lua_State*, const cScriptCallArgs& a)
{
    // The second integer falls back to 0 when the count shows only the mission and the first
    // argument.
    a.mSelf->Awesome(a.mInt[1], a.mCount >= 3 ? a.mInt[2] : 0);
    return 0;
}
int Call_GuiSetBar2Visible(lua_State*, const cScriptCallArgs& a) { a.mSelf->GuiSetBar2Visible(a.mInt[1]); return 0; }
int Call_GuiSetBar2Text(lua_State*, const cScriptCallArgs& a) { a.mSelf->GuiSetBar2Text(a.mInt[1]); return 0; }
int Call_GuiSetBar2Value(lua_State*, const cScriptCallArgs& a) { a.mSelf->GuiSetBar2Value(a.mFloat[1]); return 0; }
int Call_SetShowObjectives(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetShowObjectives(a.mBool[1]); return 0; }
int Call_HealthIndicator(lua_State* state, const cScriptCallArgs& a)
{
    // Uses the same pattern as Hint: the reason is copied out of the string object inside the
    // block, and the error is raised after it.
    char failure[320] = {};
    {
        VString error;
        // Slots 3 and 4 are read without a count test, unlike in Hint, so this handler relies on
        // the defaults in its form, which give 1 for slot 4.
        if (!a.mSelf->HealthIndicator(a.mText[1], a.mInt[2], a.mText[3], a.mInt[4], error))
            std::snprintf(failure, sizeof(failure), "HealthIndicator: the command is refused: %s", error.AsChar());
    }
    return failure[0] ? ScriptModule_FailWhere(state, failure) : 0;
}
int Call_DisableHealthIndicator(lua_State*, const cScriptCallArgs& a) { a.mSelf->DisableHealthIndicator(); return 0; }
int Call_Fade(lua_State*, const cScriptCallArgs& a)
{
    // The last float is optional and becomes 0 when the count is below 4.
    a.mSelf->Fade(a.mInt[1], a.mFloat[2], a.mCount >= 4 ? a.mFloat[3] : 0.0f);
    return 0;
}
int Call_FadeColor(lua_State* state, const cScriptCallArgs& a)
{
    VColorRef colour;
    // The colour arrives as text and is parsed before the mission is called, so a text that does
    // not parse raises an error and no fade starts. The message is a literal and needs no buffer.
    if (!VColorRef::ParseText(a.mText[4], colour))
        return ScriptModule_FailWhere(state, "FadeColor: the colour is \"red,green,blue[,alpha]\", each 0 to 255");
    a.mSelf->FadeColor(a.mInt[1], a.mFloat[2], a.mFloat[3], colour);
    return 0;
}
int Call_DebugPrint(lua_State*, const cScriptCallArgs& a) { a.mSelf->DebugPrint(a.mText[1], a.mInt[2]); return 0; }
int Call_ShowAchievement(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->ShowAchievement(a.mText[1], a.mFloat[2]);
    return 0;
}
int Call_AddScore(lua_State*, const cScriptCallArgs& a) { a.mSelf->AddScore(a.mInt[1], a.mInt[2]); return 0; }
int Call_AddScoreValue(lua_State*, const cScriptCallArgs& a) { a.mSelf->AddScoreValue(a.mFloat[1]); return 0; }
int Call_SetUnitMarkerDistance(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetUnitMarkerDistance(a.mFloat[1], a.mFloat[2]);
    return 0;
}
int Call_SetGuiDistortion(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetGuiDistortion(a.mBool[1]); return 0; }
int Call_AddCameraShake(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->AddCameraShake(a.mFloat[1], a.mFloat[2], a.mInt[3], a.mInt[4]);
    return 0;
}
int Call_SetEnableFlir(lua_State*, const cScriptCallArgs& a)
{
    // The third argument is an integer in the wrapper, while the mission takes a yes or no: 0
    // gives false, and 1 or any other value gives true.
    a.mSelf->SetEnableFlir(a.mInt[1], a.mInt[2], a.mInt[3] != 0);
    return 0;
}
int Call_SetFlirType(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetFlirType(a.mInt[1], a.mInt[2]); return 0; }
int Call_SetToneMapping(lua_State*, const cScriptCallArgs& a)
{
    // Six floats passed purely by position, without defaults, so their order must match the
    // mission's parameters.
    a.mSelf->SetToneMapping(a.mFloat[1], a.mFloat[2], a.mFloat[3], a.mFloat[4], a.mFloat[5], a.mFloat[6]);
    return 0;
}
int Call_SetToneMappingDefault(lua_State*, const cScriptCallArgs& a) { a.mSelf->SetToneMappingDefault(); return 0; }
int Call_AddRumble(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->AddRumble(a.mInt[1], a.mInt[2], a.mFloat[3]);
    return 0;
}
int Call_StopAllRumbles(lua_State*, const cScriptCallArgs& a) { a.mSelf->StopAllRumbles(); return 0; }

// The wrapper, the handler and the method name given to the checker all come from Name, so a
// handler must be called Call_ followed by the script's name for it.
#define WRAP(Name, Kinds) \
    int Wrap_##Name(lua_State* state) { return ScriptModule_CallChecked(state, #Name, Kinds, &Call_##Name); }
#define WRAP_FAMILY(Name, ...)                                                                       \
    int Wrap_##Name(lua_State* state)                                                                \
    {                                                                                                \
        static const char* const variants[] = {__VA_ARGS__};                                        \
        return ScriptModule_CallOverloads(state, #Name, variants, sizeof(variants) / sizeof(variants[0]), \
                                          &Call_##Name);                                             \
    }

// Kinds are matched to slots by position, with the mission first. Where a handler has its own
// fallback, the default in the form repeats it: Hint's "true null 0" mirrors the true, null and 0
// in Call_Hint. Change both together.
WRAP(RadioMessage, "Ms")
WRAP(RadioMessage_Objective, "Ms")
SCRIPT_MODULE_FORMS(StartPathWalkerCamera, "Mssfb", "true")
WRAP(Subtitle, "Mtf")
SCRIPT_MODULE_FORMS(Hint, "Mtfbsh", "true null 0")
WRAP(HideHint, "M")
WRAP(RemoveAllHints, "M")
SCRIPT_MODULE_FORMS(Awesome, "MtI", "0")
WRAP(GuiSetBar2Visible, "Mi")
WRAP(GuiSetBar2Text, "Mt")
WRAP(GuiSetBar2Value, "Mf")
WRAP(SetShowObjectives, "Mb")
SCRIPT_MODULE_FORMS(HealthIndicator, "Mstsi", "\"\" 1")
WRAP(DisableHealthIndicator, "M")
SCRIPT_MODULE_FORMS(Fade, "Meff", "0.0")
WRAP(FadeColor, "MeffC")
SCRIPT_MODULE_FORMS(DebugPrint, "Msu", "0")
WRAP(ShowAchievement, "Msf")
WRAP(AddScore, "Mui")
WRAP(AddScoreValue, "Mf")
WRAP(SetUnitMarkerDistance, "Mff")
WRAP(SetGuiDistortion, "Mb")
WRAP(AddCameraShake, "Mffii")
WRAP(SetEnableFlir, "Miii")
WRAP(SetFlirType, "Mii")
WRAP(SetToneMapping, "Mffffff")
WRAP(SetToneMappingDefault, "M")
WRAP(AddRumble, "Miif")
WRAP(StopAllRumbles, "M")

#undef WRAP
#undef WRAP_FAMILY

#define ENTRY(Name) {#Name, Wrap_##Name}
const luaL_Reg PRESENTATION_METHODS[] = {
    ENTRY(RadioMessage),
    ENTRY(RadioMessage_Objective),
    ENTRY(StartPathWalkerCamera),
    ENTRY(Subtitle),
    ENTRY(Hint),
    ENTRY(HideHint),
    ENTRY(RemoveAllHints),
    ENTRY(Awesome),
    ENTRY(GuiSetBar2Visible),
    ENTRY(GuiSetBar2Text),
    ENTRY(GuiSetBar2Value),
    ENTRY(SetShowObjectives),
    ENTRY(HealthIndicator),
    ENTRY(DisableHealthIndicator),
    ENTRY(Fade),
    ENTRY(FadeColor),
    ENTRY(DebugPrint),
    ENTRY(ShowAchievement),
    ENTRY(AddScore),
    ENTRY(AddScoreValue),
    ENTRY(SetUnitMarkerDistance),
    ENTRY(SetGuiDistortion),
    ENTRY(AddCameraShake),
    ENTRY(SetEnableFlir),
    ENTRY(SetFlirType),
    ENTRY(SetToneMapping),
    ENTRY(SetToneMappingDefault),
    ENTRY(AddRumble),
    ENTRY(StopAllRumbles),
    {nullptr, nullptr},
};
#undef ENTRY
}

// The caller must have the method table on top of the stack; the null library name makes
// luaL_register add to it and leave it in place.
void ScriptModule_AddPresentationMethods(lua_State* state) { luaL_register(state, nullptr, PRESENTATION_METHODS); }
