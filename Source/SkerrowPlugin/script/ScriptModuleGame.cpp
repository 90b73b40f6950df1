/*
 * Builds the Lua module "game" and the checked path from a script call to the native mission. A
 * call enters through InvokeMethod or a ScriptModule_Call function, which picks a variant by its
 * kinds string, converts the arguments into cArgs with CheckArgs, asks the observer about mission
 * calls, and then runs the operation. Error messages go into plain buffers and are raised last.
 * ScriptModule_OpenGame joins metatable, module table and globals, and makes the field tables
 * before a script can touch a mission. The camera type and observer are shared globals that may be
 * null.
 */
#include "script/ScriptModuleGame.h"

#include "script/ScriptConstants.h"
#include "script/ScriptEntityReference.h"
#include "script/ScriptModuleMenu.h"
#include "ui/cTextIds.h"

#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "mission/cObjective.h"
#include "Vision/VColorRef.h"
#include "Vision/VScriptBinding.h"
#include "Vision/VScriptManager.h"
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

// Lua raises errors by longjmp: a wrapper checks and converts into plain values first,
// and raises only from a frame that owns no C++ object.
namespace
{
// Self counts as one of them. Argument n uses slot n - 1 of the arrays in cArgs, so a kinds string
// given to CheckArgs must not be longer than this.
constexpr int MAX_ARGS = 16;   // the path-flight commands take up to 14
// Registry key of the table that holds the fields scripts set on mission objects; MissionIndex and
// MissionNewIndex both go through it.
constexpr const char* FIELDS_KEY = "valdrake.fields";

using cScriptType = VScriptType;
// The address of this constant is the identity of the type: IsMission and MissionCast compare
// pointers, not names, so a mission userdata must carry exactly this address.
const cScriptType MISSION_TYPE = {"cMission *", "cMission", "_p_cMission"};

// A wrapped object: what a script holds for a native one.
using cScriptObject = VScriptObject;

// One argument's kind, by letter: 'M' the mission (self), 's' "char const *", 'c' "char",
// 'i' "int const", 'I' "int", 'u' "unsigned int const", 'f' "float const", 'F' "float",
// 'b' "bool const", 'B' "bool", 't' "eText const", 'o' "eObjectiveState const",
// 'V' "VisVector_cl const &", 'v' "VisVector_cl" (by value); the enumerations and the
// other classes as KindText names them.
struct cArgs
{
    cMission* mSelf = nullptr;
    // Borrowed pointers: into Lua strings that stay valid while the arguments are on the stack,
    // into mColorText, or to literals. An operation must not keep them past the call.
    const char* mText[MAX_ARGS] = {};
    int mInt[MAX_ARGS] = {};
    float mFloat[MAX_ARGS] = {};
    bool mBool[MAX_ARGS] = {};
    char mChar[MAX_ARGS] = {};
    VisVector_cl mVector[MAX_ARGS] = {};
    VisBaseEntity_cl* mEntity[MAX_ARGS] = {};
    cCutsceneCamera* mCamera[MAX_ARGS] = {};
    // Lives in the caller's frame, so a message can be built in CheckArgs and raised after it has
    // returned.
    char mErrorText[256] = {};
    // Four channels of at most 255 with three commas take 15 characters and a terminator, which
    // fits in 20.
    char mColorText[MAX_ARGS][20] = {};   // a Vision colour, as the "r,g,b,a" text colours also take
};

// The text appears in error messages and prototype lists only; how a letter is tested and
// converted is decided in PassesTest and CheckArgs. A new letter has to be added in all three
// places, and a numeric one in IsNumberKind too.
const char* KindText(char kind)
{
    switch (kind)
    {
    case 'M': return "cMission *";
    case 's': return "char const *";
    case 'c': return "char";
    case 'i': return "int const";
    case 'I': return "int";
    case 'u': return "unsigned int const";
    case 'f': return "float const";
    case 'F': return "float";
    case 'b': return "bool const";
    case 'B': return "bool";
    case 't': return "eText const";
    case 'o': return "eObjectiveState const";
    case 'V': return "VisVector_cl const &";
    case 'v': return "VisVector_cl";
    case 'h': return "eHintType const";
    case 'e': return "eFade const";
    case 'C': return "VColorRef const";
    case 'K': return "cMission const *";
    case 'm': return "eMaterial const";
    case 'a': return "eAiActorTeam const";
    case 'r': return "eAiBehaviour const";
    case 'k': return "eUnitMarkerType const";
    case 'p': return "ePickupType const";
    case 'y': return "eObjectiveType";
    case 'T': return "eTransportMode";
    case 'l': return "eLightType const";
    case 'n': return "eAnimState const";
    case 'N': return "eManeuver";
    case 'd': return "eLuaDestructionMode const";
    case 'O': return "VisObject3D_cl *";
    case 'P': return "cCutsceneCamera *";
    default: return "void*";
    }
}

bool IsNumberKind(char kind) { return std::strchr("iIufFtohemarkpyTlnNd", kind) != nullptr; }
bool IsSelfKind(char kind) { return kind == 'M' || kind == 'K'; }

const cScriptObject* AsObject(lua_State* state, int index) { return VScriptBinding_ToObject(state, index); }

const char* TypeName(lua_State* state, int index) { return VScriptBinding_TypeName(state, index); }

bool IsVectorKind(char kind) { return kind == 'V' || kind == 'v'; }

// Null until ScriptModule_SetCameraType is called. Until then IsCamera is false for everything and
// a 'P' parameter accepts nothing but nil.
const cScriptType* gCameraType = nullptr;

bool IsCamera(lua_State* state, int arg)
{
    const cScriptObject* object = AsObject(state, arg);
    return object && gCameraType && object->mType == gCameraType && object->mPointer;
}

// Whose method is checked. The mission's messages name the bare method, its conversions
// "cMission_<method>"; a script class's name "<class>_<method>" throughout, and its self
// (kind 'P' first) must be one of its objects.
struct cOwner
{
    const char* mClassName;
    // True for a script class other than the mission. It qualifies the method name in all
    // messages, makes a nil self an error at the kind test, and keeps the call from the observer.
    bool mClassCall;
};
constexpr cOwner MISSION_OWNER = {"cMission", false};

// PassesTest lets nil through for kind 'P', which is right for a camera parameter but not for
// self. Callers use this to pick out the one position where nil must be refused.
bool IsClassSelf(const cOwner& owner, const char* kinds, int arg)
{
    return owner.mClassCall && arg == 1 && kinds[0] == 'P';
}
}

// Truncates toward zero and saturates, since a plain cast of an out-of-range double is undefined
// in C++. So 2.9 gives 2, -2.9 gives -2, 3e9 gives INT_MAX and NaN gives 0.
int ScriptModule_ToInt(double number)
{
    if (std::isnan(number))
        return 0;
    const double truncated = std::trunc(number);
    if (truncated <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (truncated >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(truncated);
}

// Keeps the result finite: 1e300 and positive infinity both become the largest float, their
// negatives the lowest, and NaN becomes 0. Game code therefore receives no infinities or NaN from
// number arguments.
float ScriptModule_ToFloat(double number)
{
    if (std::isnan(number))
        return 0.0f;
    if (number > 3.4028234663852886e38)
        return 3.4028234663852886e38f;
    if (number < -3.4028234663852886e38)
        return -3.4028234663852886e38f;
    return static_cast<float>(number);
}

namespace
{
int ToInt(double number) { return ScriptModule_ToInt(number); }
float ToFloat(double number) { return ScriptModule_ToFloat(number); }

// The Lua test of a kind. A dispatcher choosing a variant also wants a "char" to be a
// string of exactly one character.
bool PassesTest(lua_State* state, int arg, char kind, bool choosing)
{
    // lua_isnumber also accepts a string that reads as a number, so "12" passes for any numeric
    // kind.
    if (IsNumberKind(kind))
        return lua_isnumber(state, arg) != 0;
    switch (kind)
    {
    case 'M': case 'K': case 'O': return lua_isuserdata(state, arg) || lua_isnil(state, arg);
    case 'P': return IsCamera(state, arg) || lua_isnil(state, arg);
    // lua_isstring is true for numbers as well, so a number passes as text and is converted later.
    case 's': return lua_isstring(state, arg) || lua_isnil(state, arg);
    case 'c':
        // When choosing, "A" fits while "AB", the number 65 and nil do not. Once a variant is
        // fixed, the looser test below applies and the first character is taken.
        if (choosing)
            return lua_type(state, arg) == LUA_TSTRING && lua_objlen(state, arg) == 1;
        return lua_isstring(state, arg) || lua_isnil(state, arg);
    case 'b': case 'B': return lua_isboolean(state, arg);
    case 'V': case 'v': return lua_isuserdata(state, arg) != 0;
    // Tests the exact Lua type, so unlike kind 's' a plain number is refused as a colour.
    case 'C': return lua_type(state, arg) == LUA_TSTRING || VScriptVision::ToColor(state, arg) != nullptr;
    default: return false;
    }
}

// The pointer test also refuses an object that CollectMission has already emptied.
bool IsMission(lua_State* state, int arg)
{
    const cScriptObject* object = AsObject(state, arg);
    return object && object->mType == &MISSION_TYPE && object->mPointer;
}

// Checks and converts exactly `kinds`. False with the message in args.mErrorText.
bool CheckArgs(lua_State* state, const char* bareMethod, const char* kinds, cArgs& args,
               const cOwner& owner = MISSION_OWNER)
{
    // "<class>_<method>", written only when a message or a class call needs it.
    char qualifiedText[128] = {};
    // Written on first use and reused afterwards; the empty first character marks the buffer as
    // not yet filled.
    const auto qualified = [&]() -> const char* {
        if (!qualifiedText[0])
            std::snprintf(qualifiedText, sizeof(qualifiedText), "%s_%s", owner.mClassName, bareMethod);
        return qualifiedText;
    };
    const char* method = owner.mClassCall ? qualified() : bareMethod;
    // The order of the checks decides which error a script sees when several things are wrong:
    // count, kind of each argument, self, vectors, entities, and finally the values.
    const int expected = static_cast<int>(std::strlen(kinds));
    const int count = lua_gettop(state);
    if (count != expected)
    {
        std::snprintf(args.mErrorText, sizeof(args.mErrorText), "Error in %s expected %d..%d args, got %d", method,
                      expected, expected, count);
        return false;
    }
    // The second condition refuses a nil self of a script class, which the kind test alone would
    // accept.
    for (int arg = 1; arg <= count; ++arg)
        if (!PassesTest(state, arg, kinds[arg - 1], false) || (IsClassSelf(owner, kinds, arg) && lua_isnil(state, arg)))
        {
            std::snprintf(args.mErrorText, sizeof(args.mErrorText), "Error in %s (arg %d), expected '%s' got '%s'",
                          method, arg, KindText(kinds[arg - 1]), TypeName(state, arg));
            return false;
        }
    // Pointer conversions: a nil or foreign self is refused.
    if (IsSelfKind(kinds[0]))
    {
        if (!IsMission(state, 1))
        {
            std::snprintf(args.mErrorText, sizeof(args.mErrorText), "Error in %s (arg %d), expected '%s' got '%s'",
                          qualified(), 1, "cMission *", TypeName(state, 1));
            return false;
        }
        args.mSelf = static_cast<cMission*>(AsObject(state, 1)->mPointer);
    }
    for (int arg = 1; arg <= count; ++arg)
    {
        if (!IsVectorKind(kinds[arg - 1]))
            continue;
        const VisVector_cl* vector = VScriptVision::ToVector(state, arg);
        if (!vector)
        {
            std::snprintf(args.mErrorText, sizeof(args.mErrorText), "Error in %s (arg %d), expected '%s' got '%s'",
                          qualified(), arg, VScriptVision::VectorType().mText, TypeName(state, arg));
            return false;
        }
        // Copied by value, so the operation does not depend on the script's vector object.
        args.mVector[arg - 1] = *vector;
    }
    // Entities: nil, or a reference whose entity may be gone (then null).
    for (int arg = 1; arg <= count; ++arg)
    {
        if (kinds[arg - 1] != 'O' || lua_isnil(state, arg))
            continue;
        if (!ScriptEntityReference_Is(state, arg))
        {
            std::snprintf(args.mErrorText, sizeof(args.mErrorText), "Error in %s (arg %d), expected '%s' got '%s'",
                          qualified(), arg, KindText('O'), TypeName(state, arg));
            return false;
        }
        args.mEntity[arg - 1] = ScriptEntityReference_Get(state, arg);
    }
    // All kinds are known to fit by now, so plain conversions follow. Kind 'u' is the one case
    // that can still fail here.
    for (int arg = 1; arg <= count; ++arg)
    {
        const int slot = arg - 1;
        switch (kinds[slot])
        {
        // Nil becomes an empty string, so operations get a real pointer for a passed argument. For
        // a number lua_tostring changes the stack value itself into a string, which keeps the
        // pointer valid.
        case 's': args.mText[slot] = lua_isnil(state, arg) ? "" : lua_tostring(state, arg); break;
        // Both nil and an empty string give '\0'; a longer string gives its first character.
        case 'c': args.mChar[slot] = lua_isnil(state, arg) ? '\0' : lua_tostring(state, arg)[0]; break;
        case 'i': case 'I': case 't': case 'o': case 'h': case 'e': case 'm': case 'a': case 'r': case 'k': case 'p':
        case 'y': case 'T': case 'l': case 'n': case 'N': case 'd': args.mInt[slot] = ToInt(lua_tonumber(state, arg)); break;
        case 'C':
            if (const VColorRef* colour = VScriptVision::ToColor(state, arg))
            {
                // A colour object is rewritten as text such as "255,0,0,255", so the operation
                // handles one form whichever the script passed.
                std::snprintf(args.mColorText[slot], sizeof(args.mColorText[slot]), "%u,%u,%u,%u",
                              unsigned(colour->GetRed()), unsigned(colour->GetGreen()), unsigned(colour->GetBlue()),
                              unsigned(colour->GetAlpha()));
                args.mText[slot] = args.mColorText[slot];
            }
            else
                args.mText[slot] = lua_tostring(state, arg);
            break;
        case 'u':
            // Tested on the original number, before truncation: -0.5 is refused although it would
            // truncate to 0.
            if (lua_tonumber(state, arg) < 0)
            {
                std::snprintf(args.mErrorText, sizeof(args.mErrorText), "number must not be negative");
                return false;
            }
            // Stored in a signed slot, so a value above INT_MAX is capped at it: 3000000000
            // arrives as 2147483647.
            args.mInt[slot] = ToInt(lua_tonumber(state, arg));
            break;
        case 'f': case 'F': args.mFloat[slot] = ToFloat(lua_tonumber(state, arg)); break;
        case 'b': case 'B': args.mBool[slot] = lua_toboolean(state, arg) != 0; break;
        case 'P':
            // Nil is allowed for a camera and arrives as a null pointer; the operation has to deal
            // with it.
            args.mCamera[slot] = IsCamera(state, arg) ? static_cast<cCutsceneCamera*>(AsObject(state, arg)->mPointer) : nullptr;
            break;
        default: break;
        }
    }
    return true;
}

// Raises the checked arguments' error; the frame owns nothing but plain values.
int Fail(lua_State* state, const char* text)
{
    // lua_pushstring copies the text, so it may sit in a caller's buffer that the jump out of
    // lua_error abandons. lua_error does not return; the int result just lets callers write
    // "return Fail(...)".
    lua_pushstring(state, text);
    return lua_error(state);
}

int FailWhere(lua_State* state, const char* text)
{
    // Level 1 is the function that called the running C function, so the message starts with the
    // script's own chunk and line when Lua knows them.
    luaL_where(state, 1);
    lua_pushstring(state, text);
    lua_concat(state, 2);
    return lua_error(state);
}

// A method: its variants in the order its dispatcher tries them (fewest arguments first;
// of two with one count, the one with a number first). One variant needs no dispatcher.
struct cVariant
{
    // Null marks an unused entry. InvokeMethod relies on this to tell single methods from
    // overloaded ones.
    const char* mKinds;
    int (*mCall)(lua_State*, cArgs&);
};
struct cMethod
{
    const char* mName;
    // Entries left out of an initialiser are zeroed, which gives them the null mKinds that ends
    // the choice.
    cVariant mVariants[3];
};

tScriptCallObserver gCallObserver = nullptr;

// False when the observer keeps the game function from running.
bool Observe(const char* method, const char* kinds, int count, const cArgs& args)
{
    // The record points into the caller's cArgs, so an observer may read it during the call but
    // must copy whatever it wants to keep.
    if (!gCallObserver)
        return true;
    const cScriptCallRecord record{method, kinds, count, args.mText, args.mInt, args.mFloat, args.mBool, args.mVector};
    return gCallObserver(record);
}

int RunVariant(lua_State* state, const cMethod& method, const cVariant& variant)
{
    cArgs args;
    if (!CheckArgs(state, method.mName, variant.mKinds, args))
        return Fail(state, args.mErrorText);
    // A suppressed call returns no values, so a getter such as GetLivingCount then yields nothing
    // to the script.
    if (!Observe(method.mName, variant.mKinds, lua_gettop(state), args))
        return 0;
    return variant.mCall(state, args);
}

// A dry run of CheckArgs that builds no message and converts nothing. It is used to choose between
// variants; the chosen one still goes through CheckArgs for the conversions and the remaining
// tests.
bool VariantFits(lua_State* state, const char* kinds, const cOwner& owner = MISSION_OWNER)
{
    const int count = lua_gettop(state);
    if (static_cast<int>(std::strlen(kinds)) != count)
        return false;
    for (int arg = 1; arg <= count; ++arg)
    {
        if (!PassesTest(state, arg, kinds[arg - 1], true))
            return false;
        if (IsClassSelf(owner, kinds, arg) && lua_isnil(state, arg))
            return false;
        // A nil self is let through on purpose of the message: the variant fits, and CheckArgs
        // then reports argument 1 instead of a list of prototypes. A foreign userdata does not
        // fit.
        if (IsSelfKind(kinds[arg - 1]) && !lua_isnil(state, arg) && !IsMission(state, arg))
            return false;
        if (IsVectorKind(kinds[arg - 1]) && !VScriptVision::ToVector(state, arg))
            return false;
        if (kinds[arg - 1] == 'O' && !lua_isnil(state, arg) && !ScriptEntityReference_Is(state, arg))
            return false;
    }
    return true;
}

// Every method's entry: the method record rides along as the closure's upvalue.
int InvokeMethod(lua_State* state)
{
    // The upvalue is a bare pointer to an element of MISSION_METHODS, which has static storage and
    // so outlives the Lua state.
    const cMethod& method = *static_cast<const cMethod*>(lua_touserdata(state, lua_upvalueindex(1)));
    // With one variant there is nothing to choose, and CheckArgs can say exactly which argument is
    // wrong.
    if (!method.mVariants[1].mKinds)
        return RunVariant(state, method, method.mVariants[0]);
    for (const cVariant& variant : method.mVariants)
        if (variant.mKinds && VariantFits(state, variant.mKinds))
            return RunVariant(state, method, variant);
    char text[512];
    int used = std::snprintf(text, sizeof(text),
                             "Wrong arguments for overloaded function 'cMission_%s'\n  Possible C/C++ prototypes are:\n",
                             method.mName);
    // The prototype lines run from the longest form to the shortest; forms of one length
    // keep their order.
    const cVariant* ordered[3] = {};
    int forms = 0;
    // Sorts by scanning the lengths downward; variants of equal length are met in table order,
    // which keeps that order stable.
    for (int length = MAX_ARGS; length >= 0; --length)
        for (const cVariant& variant : method.mVariants)
            if (variant.mKinds && static_cast<int>(std::strlen(variant.mKinds)) == length)
                ordered[forms++] = &variant;
    for (int form = 0; form < forms; ++form)
    {
        const cVariant& variant = *ordered[form];
        // snprintf returns the length it wanted to write, so used can pass the buffer size.
        // Without this test and those below, the remaining size would wrap to a huge unsigned
        // value.
        if (used < 0 || used >= static_cast<int>(sizeof(text)))
            continue;
        used += std::snprintf(text + used, sizeof(text) - used, "    %s(", method.mName);
        for (const char* kind = variant.mKinds; *kind && used < static_cast<int>(sizeof(text)); ++kind)
            used += std::snprintf(text + used, sizeof(text) - used, "%s%s", kind == variant.mKinds ? "" : ",",
                                  KindText(*kind));
        if (used < static_cast<int>(sizeof(text)))
            used += std::snprintf(text + used, sizeof(text) - used, ")\n");
    }
    return Fail(state, text);
}


// ---- The operations behind the variants: slot n is argument n + 1 (slot 0 is self).

int StartTimer(lua_State*, cArgs& a) { a.mSelf->StartTimer(a.mText[1], a.mFloat[2]); return 0; }
int ResetTimer(lua_State*, cArgs& a) { a.mSelf->ResetTimer(a.mText[1]); return 0; }
int DelayedCall(lua_State* state, const cScriptCallArgs& a)
{
    // The script position of the caller goes along with the code text, because the call runs
    // later, when the script's stack is gone.
    char where[160];
    VScriptManager::DescribeCaller(state, where, sizeof(where));
    a.mSelf->DelayedCall(a.mFloat[1], a.mText[2], a.mBool[3], where);
    return 0;
}
int RemoveAllDelayedCalls(lua_State*, cArgs& a) { a.mSelf->RemoveAllDelayedCalls(); return 0; }
int RemoteCall(lua_State* state, cArgs& a)
{
    // The inner block destroys the VString before FailWhere raises. lua_error leaves by longjmp,
    // which would skip its destructor; the message therefore moves to the plain buffer first.
    bool sent = false;
    {
        VString error;
        sent = a.mSelf->RemoteCall(a.mFloat[1], a.mText[2], error);
        if (!sent)
            std::snprintf(a.mErrorText, sizeof(a.mErrorText), "RemoteCall: %s", error.AsChar());
    }
    return sent ? 0 : FailWhere(state, a.mErrorText);
}
// Reached through ScriptModule_CallForms: with the last argument left out, slot 4 already holds
// the default false, so the operation has no missing value to consider.
int CheckUnitKilled(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->CheckUnitKilled(a.mText[1], a.mText[2], a.mInt[3], a.mBool[4]);
    return 0;
}
int UncheckUnitKilled(lua_State*, cArgs& a) { a.mSelf->UncheckUnitKilled(a.mText[1], a.mText[2], a.mInt[3]); return 0; }
int DebugKeyPressWith(lua_State* state, cMission& mission, int trigger, const char* code)
{
    char where[160];
    VScriptManager::DescribeCaller(state, where, sizeof(where));
    // A negative trigger stands for a key that could not be mapped and raises the same error as
    // one the mission refuses.
    if (trigger < 0 || !mission.DebugKeyPress(trigger, code, where))
        return FailWhere(state, "DebugKeyPress: the key is '0'-'8', 'A'-'Y' or a trigger 0-36");
    return 0;
}
int DebugKeyPressNumber(lua_State* state, cArgs& a)
{
    // The range is checked here and anything outside becomes -1, so number and character forms
    // share one error path.
    const int trigger = a.mInt[1] >= 0 && a.mInt[1] < cMission::KEY_TRIGGERS ? a.mInt[1] : -1;
    return DebugKeyPressWith(state, *a.mSelf, trigger, a.mText[2]);
}
int DebugKeyPressChar(lua_State* state, cArgs& a)
{
    return DebugKeyPressWith(state, *a.mSelf, cMission::DebugKeyTrigger(a.mChar[1]), a.mText[2]);
}
int PlayerKeyPress(lua_State* state, cArgs& a)
{
    char where[160];
    VScriptManager::DescribeCaller(state, where, sizeof(where));
    if (!a.mSelf->PlayerKeyPress(a.mText[1], a.mText[2], where))
        return FailWhere(state, "PlayerKeyPress: no control of the player's input map has that name");
    return 0;
}
int GetLivingCount(lua_State* state, cArgs& a)
{
    // The count goes out as a Lua number, and the returned 1 tells Lua how many results lie on the
    // stack.
    lua_pushnumber(state, a.mSelf->GetLivingCount(a.mText[1]));
    return 1;
}
int SetHealth(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetHealth(a.mText[1], a.mInt[2], a.mBool[3]);
    return 0;
}
int SetMissionSuccessful(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetMissionSuccessful(a.mFloat[1], a.mBool[2]);
    return 0;
}
int SetMissionFailed(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetMissionFailed(a.mFloat[1], a.mBool[2]);
    return 0;
}
int RegisterObjective(lua_State*, const cScriptCallArgs& a)
{
    // Slots follow "MsttBI": a string, two text ids, a bool and an int. The last falls back to 0
    // when left out.
    a.mSelf->RegisterObjective(a.mText[1], a.mInt[2], a.mInt[3], a.mBool[4], a.mInt[5]);
    return 0;
}
int SetObjectiveState(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetObjectiveState(a.mText[1], a.mInt[2], a.mBool[3]);
    return 0;
}
int OverrideObjectiveState(lua_State*, cArgs& a) { a.mSelf->OverrideObjectiveState(a.mText[1], a.mInt[2]); return 0; }
int SetObjectiveParent(lua_State*, cArgs& a) { a.mSelf->SetObjectiveParent(a.mText[1], a.mText[2]); return 0; }
int CancelAllObjectives(lua_State*, cArgs& a) { a.mSelf->CancelAllObjectives(); return 0; }
int GetObjectiveState(lua_State* state, cArgs& a)
{
    // The kind 'K' of this method differs from 'M' in the message text alone; CheckArgs fills
    // mSelf for both.
    lua_pushnumber(state, a.mSelf->GetObjectiveState(a.mText[1]));
    return 1;
}
int SetExclusiveRootObjective(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->SetExclusiveRootObjective(a.mText[1], a.mBool[2]);
    return 0;
}
int CheckAreaEnter(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->CheckAreaEnter(a.mText[1], a.mText[2], a.mBool[3]);
    return 0;
}
int CheckAreaLeave(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->CheckAreaLeave(a.mText[1], a.mText[2], a.mBool[3]);
    return 0;
}
int UncheckAreaEnter(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->UncheckAreaEnter(a.mText[1], a.mText[2], a.mBool[3]);
    return 0;
}
int UncheckAreaLeave(lua_State*, cArgs& a) { a.mSelf->UncheckAreaLeave(a.mText[1], a.mText[2]); return 0; }
int CheckUnitHealth(lua_State*, cArgs& a) { a.mSelf->CheckUnitHealth(a.mText[1], a.mText[2], a.mFloat[3]); return 0; }
int CheckPlayerArrive(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->CheckPlayerArrive(a.mText[1], a.mText[2], a.mFloat[3], a.mBool[4]);
    return 0;
}
int CheckPlayerLeave(lua_State*, cArgs& a) { a.mSelf->CheckPlayerLeave(a.mText[1], a.mText[2], a.mFloat[3]); return 0; }
int CountDownTimer(lua_State*, const cScriptCallArgs& a)
{
    a.mSelf->CountDownTimer(a.mInt[1], a.mInt[2], a.mText[3], a.mBool[4], a.mInt[5]);
    return 0;
}
int DisableCountDownTimer(lua_State*, cArgs& a) { a.mSelf->DisableCountDownTimer(); return 0; }

// Order inside an entry matters. DebugKeyPress tries the number form first, and lua_isnumber
// accepts "5", so the string "5" runs as trigger 5 while "A" falls to the character form.
const cMethod MISSION_METHODS[] = {
    {"StartTimer", {{"Msf", StartTimer}}},
    {"ResetTimer", {{"Ms", ResetTimer}}},
    {"RemoveAllDelayedCalls", {{"M", RemoveAllDelayedCalls}}},
    {"RemoteCall", {{"Mfs", RemoteCall}}},
    {"UncheckUnitKilled", {{"Mssu", UncheckUnitKilled}}},
    {"DebugKeyPress", {{"MIs", DebugKeyPressNumber}, {"Mcs", DebugKeyPressChar}}},
    {"PlayerKeyPress", {{"Mss", PlayerKeyPress}}},
    {"GetLivingCount", {{"Ms", GetLivingCount}}},
    {"OverrideObjectiveState", {{"Mso", OverrideObjectiveState}}},
    {"SetObjectiveParent", {{"Mss", SetObjectiveParent}}},
    {"CancelAllObjectives", {{"M", CancelAllObjectives}}},
    {"GetObjectiveState", {{"Ks", GetObjectiveState}}},
    {"UncheckAreaLeave", {{"Mss", UncheckAreaLeave}}},
    {"CheckUnitHealth", {{"Mssf", CheckUnitHealth}}},
    {"CheckPlayerLeave", {{"Mssf", CheckPlayerLeave}}},
    {"DisableCountDownTimer", {{"M", DisableCountDownTimer}}},
};

// The methods whose last parameters have defaults.
#define FORMS(Name, Kinds, Defaults) \
    int Forms_##Name(lua_State* state) { return ScriptModule_CallForms(state, #Name, Kinds, Defaults, &Name); }
// Each line defines a Lua function Forms_<name> that passes on its kinds and space-separated
// defaults. DelayedCall, for example, takes three or four arguments counting self, and slot 3 is
// false with three. Each function must also be listed in MISSION_FORMS to reach scripts.
FORMS(DelayedCall, "MFsb", "false")
FORMS(CheckUnitKilled, "Mssub", "false")
FORMS(SetHealth, "Msib", "false")
FORMS(SetMissionSuccessful, "Mfb", "true")
FORMS(SetMissionFailed, "Mfb", "true")
FORMS(RegisterObjective, "MsttBI", "0")
FORMS(SetObjectiveState, "MsoB", "true")
FORMS(SetExclusiveRootObjective, "Msb", "true")
FORMS(CheckAreaEnter, "Mssb", "false")
FORMS(CheckAreaLeave, "Mssb", "false")
FORMS(UncheckAreaEnter, "MssB", "false")
FORMS(CheckPlayerArrive, "Mssfb", "false")
FORMS(CountDownTimer, "Miisbi", "0")
#undef FORMS

const luaL_Reg MISSION_FORMS[] = {
    {"DelayedCall", Forms_DelayedCall},
    {"CheckUnitKilled", Forms_CheckUnitKilled},
    {"SetHealth", Forms_SetHealth},
    {"SetMissionSuccessful", Forms_SetMissionSuccessful},
    {"SetMissionFailed", Forms_SetMissionFailed},
    {"RegisterObjective", Forms_RegisterObjective},
    {"SetObjectiveState", Forms_SetObjectiveState},
    {"SetExclusiveRootObjective", Forms_SetExclusiveRootObjective},
    {"CheckAreaEnter", Forms_CheckAreaEnter},
    {"CheckAreaLeave", Forms_CheckAreaLeave},
    {"UncheckAreaEnter", Forms_UncheckAreaEnter},
    {"CheckPlayerArrive", Forms_CheckPlayerArrive},
    {"CountDownTimer", Forms_CountDownTimer},
    {nullptr, nullptr},
};

// Looks in the methods first and in the object's own fields second, so a field with a method's
// name is stored but not found by a read. An unknown name gives nil.
int MissionIndex(lua_State* state)
{
    lua_getmetatable(state, 1);
    lua_getfield(state, -1, "methods");
    lua_pushvalue(state, 2);
    lua_rawget(state, -2);
    if (!lua_isnil(state, -1))
        return 1;
    // Drops the nil, the methods table and the metatable, leaving the two arguments as they came.
    lua_pop(state, 3);
    // Reading must not create a field table, so an object without fields gives nil, which is
    // returned as the answer.
    ScriptModule_PushFieldTable(state, FIELDS_KEY, 1, false);
    if (lua_isnil(state, -1))
        return 1;
    lua_pushvalue(state, 2);
    lua_rawget(state, -2);
    return 1;
}

int MissionNewIndex(lua_State* state)
{
    // The table is created on the first write. Its key is the userdata, so two references to one
    // mission have separate fields.
    ScriptModule_PushFieldTable(state, FIELDS_KEY, 1, true);
    lua_pushvalue(state, 2);
    lua_pushvalue(state, 3);
    lua_rawset(state, -3);
    return 0;
}

int SwigType(lua_State* state)
{
    lua_pushstring(state, TypeName(state, 1));
    return 1;
}

int SwigEquals(lua_State* state)
{
    // Without two userdata no value is returned at all, not false.
    if (lua_type(state, 1) != LUA_TUSERDATA || lua_type(state, 2) != LUA_TUSERDATA)
        return 0;
    const cScriptObject* first = AsObject(state, 1);
    const cScriptObject* second = AsObject(state, 2);
    // Compares the native pointers, so separate userdata for one object are equal. Two emptied
    // objects with null pointers also compare equal.
    lua_pushboolean(state, first && second && first->mPointer == second->mPointer);
    return 1;
}

void PushMissionObject(lua_State* state, void* mission);

// cMission_Cast: the object when it is the mission, else nil. Anything but one engine
// object (or nil) is refused as every wrapper refuses it.
int MissionCast(lua_State* state)
{
    char text[160];
    // True means that the check failed and text holds the message.
    if (ScriptModule_CheckCast(state, "cMission::Cast", text, sizeof(text)))
        return Fail(state, text);
    const cScriptObject* object = AsObject(state, 1);
    if (!object || object->mType != &MISSION_TYPE)
    {
        // A plain engine-object reference becomes the mission when it is one.
        auto* mission = dynamic_cast<cMission*>(VScriptBinding_ToEngineObject(state, 1));
        if (mission)
            PushMissionObject(state, mission);
        else
            lua_pushnil(state);
        return 1;
    }
    // Returns the same userdata rather than a new one, so the fields the script has set on it stay
    // reachable.
    lua_pushvalue(state, 1);
    return 1;
}

// The count message of a function that takes no arguments.
int FailArguments(lua_State* state, const char* name, int count)
{
    char text[96];
    std::snprintf(text, sizeof(text), "Error in %s expected 0..0 args, got %d", name, count);
    return Fail(state, text);
}

// DebugBreak: a place for a script author's breakpoint; the game does nothing.
int DebugBreak(lua_State* state)
{
    if (const int count = lua_gettop(state); count != 0)
        return FailArguments(state, "DebugBreak", count);
    return 0;
}

// The header is filled before the metatable is attached, so CollectMission cannot run on
// uninitialised memory. The owned flag alone decides whether collection deletes the mission.
cScriptObject* PushMissionUserdata(lua_State* state, void* mission, bool owned)
{
    cScriptObject* object = static_cast<cScriptObject*>(lua_newuserdata(state, sizeof(cScriptObject)));
    object->mType = &MISSION_TYPE;
    object->mOwn = owned ? 1 : 0;
    object->mPointer = mission;
    luaL_getmetatable(state, MISSION_TYPE.mClassName);
    lua_setmetatable(state, -2);
    return object;
}

// cMission(): a mission object of the script's own, a new one on every call, deleted when
// the script lets go of it. The game's mission is never one of these.
int NewMission(lua_State* state)
{
    if (const int count = lua_gettop(state); count != 0)
        return FailArguments(state, "cMission::cMission", count);
    // Owned but still null for a moment; CollectMission skips the delete for a null pointer, so a
    // collection at this point does no harm.
    cScriptObject* object = PushMissionUserdata(state, nullptr, true);
    // Made last: nothing after it can raise a Lua error and leave it unowned.
    object->mPointer = new cMission();
    return 1;
}

void PushMissionObject(lua_State* state, void* mission) { (void)PushMissionUserdata(state, mission, false); }

int CollectMission(lua_State* state)
{
    auto* object = static_cast<cScriptObject*>(lua_touserdata(state, 1));
    // Deletes just the missions made by NewMission; the game's own are pushed with mOwn 0.
    // Clearing the pointer afterwards makes a second call harmless and lets IsMission refuse the
    // object.
    if (object && object->mOwn && object->mPointer)
        delete static_cast<cMission*>(object->mPointer);
    if (object)
        object->mPointer = nullptr;
    return 0;
}

// The text ids as constants of a module table on the top of the stack: text_min, every
// named id, the rows' own names, text_max.
void SetTextIdConstants(lua_State* state)
{
    // Expects the target table on top and leaves it there, since lua_setfield pops the value. If a
    // name occurs twice, the later assignment wins.
    lua_pushnumber(state, cTextIds::TEXT_MIN);
    lua_setfield(state, -2, "text_min");
    int count = 0;
    const cTextIds::cEntry* ids = cTextIds::GetTable(count);
    for (int i = 0; i < count; ++i)
    {
        lua_pushnumber(state, ids[i].mValue);
        lua_setfield(state, -2, ids[i].mName);
    }
    // Reuses count, which now holds the number of rows in the second table.
    const cTextIds::cEntry* own = cTextIds::GetOwnRowNames(count);
    for (int i = 0; i < count; ++i)
    {
        lua_pushnumber(state, own[i].mValue);
        lua_setfield(state, -2, own[i].mName);
    }
    lua_pushnumber(state, cTextIds::TEXT_MAX);
    lua_setfield(state, -2, "text_max");
}
}

int ScriptModule_OpenGame(lua_State* state)
{
    if (!state)
        return 1;
    // Remembered so that the stack can be put back at the end whatever the steps between leave on
    // it.
    const int top = lua_gettop(state);
    ScriptModule_MakeFieldTables(state, FIELDS_KEY);

    (void)VScriptBinding_LinkType(state, MISSION_TYPE);
    VScriptBinding_PushClassTable(state, MISSION_TYPE);
    // The methods table stays on top through all the Add calls, so each of them must leave the
    // stack as it found it. A later entry with the same name replaces an earlier one.
    lua_newtable(state);
    ScriptModule_AddUnitMethods(state);
    ScriptModule_AddHeliPathMethods(state);
    ScriptModule_AddFlowMethods(state);
    ScriptModule_AddRefuelMethods(state);
    ScriptModule_AddHeliMethods(state);
    ScriptModule_AddUnitOrderMethods(state);
    ScriptModule_AddUnitCommandMethods(state);
    ScriptModule_AddPresentationMethods(state);
    ScriptModule_AddControllerMethods(state);
    ScriptModule_AddCheckMethods(state);
    ScriptModule_AddCutsceneMethods(state);
    ScriptModule_AddUnitControlMethods(state);
    ScriptModule_AddEffectsMethods(state);
    for (const cMethod& method : MISSION_METHODS)
    {
        // Only the address is stored. The const_cast serves the Lua signature, and InvokeMethod
        // reads the record back as const.
        lua_pushlightuserdata(state, const_cast<cMethod*>(&method));
        lua_pushcclosure(state, InvokeMethod, 1);
        lua_setfield(state, -2, method.mName);
    }
    luaL_register(state, nullptr, MISSION_FORMS);
    // Stored under the key that MissionIndex looks up in the metatable; the two names have to
    // agree.
    lua_setfield(state, -2, "methods");
    lua_pushcfunction(state, MissionIndex);
    lua_setfield(state, -2, "__index");
    lua_pushcfunction(state, MissionNewIndex);
    lua_setfield(state, -2, "__newindex");
    // Lua calls this when a mission userdata is collected, both owned and borrowed ones.
    lua_pushcfunction(state, CollectMission);
    lua_setfield(state, -2, "__gc");
    lua_pop(state, 1);

    // Becomes the global "game". Functions go in first and constants after them, so a constant
    // would replace a function of the same name.
    lua_newtable(state);
    lua_pushcfunction(state, MissionCast);
    lua_setfield(state, -2, "cMission_Cast");
    lua_pushcfunction(state, NewMission);
    lua_setfield(state, -2, "cMission");
    lua_pushcfunction(state, DebugBreak);
    lua_setfield(state, -2, "DebugBreak");
    ScriptModule_AddControllerCommands(state);
    ScriptModule_AddCutsceneCommands(state);
    ScriptModule_AddEffectsCommands(state);
    ScriptModule_AddRefuelCommands(state);
    ScriptModule_AddMenuClasses(state);
    int count = 0;
    const cScriptConstant* constants = ScriptConstants_GetGame(count);
    for (int i = 0; i < count; ++i)
    {
        lua_pushnumber(state, constants[i].mValue);
        lua_setfield(state, -2, constants[i].mName);
    }
    SetTextIdConstants(state);
    lua_setglobal(state, "game");
    lua_pushcfunction(state, SwigType);
    lua_setglobal(state, "swig_type");
    lua_pushcfunction(state, SwigEquals);
    lua_setglobal(state, "swig_equals");
    lua_settop(state, top);
    // Gives the mission script the way to push its mission as a borrowed object, without ownership
    // passing to Lua.
    cMissionScript::sOwnerPusher = &PushMissionObject;
    return 1;
}

int ScriptModule_OpenText(lua_State* state)
{
    if (!state)
        return 1;
    const int top = lua_gettop(state);
    lua_newtable(state);
    // The same ids as in "game", offered again under the global "Text".
    SetTextIdConstants(state);
    lua_setglobal(state, "Text");
    lua_settop(state, top);
    return 1;
}

namespace
{
// Common path of mission and class calls. For "Msi|f" head is 3, shortKinds becomes "Msi" and
// longKinds "Msif"; without a bar both are the same and no choice is made.
int CallCheckedAs(lua_State* state, const cOwner& owner, const char* method, const char* kinds, tScriptCall call)
{
    // "Msi|f": an optional trailing argument makes two variants, dispatched as every
    // overloaded method is.
    char shortKinds[MAX_ARGS + 1] = {};
    char longKinds[MAX_ARGS + 1] = {};
    const char* bar = std::strchr(kinds, '|');
    const size_t head = bar ? static_cast<size_t>(bar - kinds) : std::strlen(kinds);
    // Checked before the copies, as the buffers hold MAX_ARGS letters and a terminator.
    if (head > MAX_ARGS || (bar && head + std::strlen(bar + 1) > MAX_ARGS))
        return Fail(state, "bad method kinds");
    std::memcpy(shortKinds, kinds, head);
    std::snprintf(longKinds, sizeof(longKinds), "%s%s", shortKinds, bar ? bar + 1 : "");
    const char* chosen = shortKinds;
    if (bar)
    {
        // The two forms differ in length, so at most one matches the argument count.
        chosen = VariantFits(state, shortKinds, owner)  ? shortKinds
                 : VariantFits(state, longKinds, owner) ? longKinds
                                                        : nullptr;
        if (!chosen)
        {
            char text[512];
            std::snprintf(text, sizeof(text),
                          "Wrong arguments for overloaded function '%s_%s'\n  Possible C/C++ prototypes are:\n",
                          owner.mClassName, method);
            for (const char* variant : {longKinds, shortKinds})
            {
                // Measuring the text again after each piece keeps used below the buffer size even
                // when snprintf has cut a piece short.
                size_t used = std::strlen(text);
                std::snprintf(text + used, sizeof(text) - used, "    %s(", method);
                for (const char* kind = variant; *kind; ++kind)
                {
                    used = std::strlen(text);
                    std::snprintf(text + used, sizeof(text) - used, "%s%s", kind == variant ? "" : ",", KindText(*kind));
                }
                used = std::strlen(text);
                std::snprintf(text + used, sizeof(text) - used, ")\n");
            }
            return Fail(state, text);
        }
    }
    cArgs args;
    if (!CheckArgs(state, method, chosen, args, owner))
        return Fail(state, args.mErrorText);
    // Class calls are not shown to the observer, so it cannot suppress them.
    if (!owner.mClassCall && !Observe(method, chosen, lua_gettop(state), args))
        return 0;
    // The view borrows the arrays of args and is good until call returns.
    const cScriptCallArgs view{args.mSelf, args.mText,  args.mInt,    args.mFloat, args.mBool,
                               lua_gettop(state), args.mVector, args.mEntity, args.mCamera};
    return call(state, view);
}
}

int ScriptModule_CallChecked(lua_State* state, const char* method, const char* kinds, tScriptCall call)
{
    return CallCheckedAs(state, MISSION_OWNER, method, kinds, call);
}

int ScriptModule_CallClassChecked(lua_State* state, const char* className, const char* method, const char* kinds,
                                  tScriptCall call)
{
    return CallCheckedAs(state, cOwner{className, true}, method, kinds, call);
}

void ScriptModule_SetCameraType(const VScriptType* type) { gCameraType = type; }

namespace
{
// One "    Method(type,type)" line of an overload message: the first `count` kinds.
void AppendPrototype(char* text, size_t size, const char* method, const char* kinds, int count)
{
    // Appends at the current end of text, which must already be terminated. A full buffer cuts the
    // list short instead of overflowing.
    size_t used = std::strlen(text);
    std::snprintf(text + used, size - used, "    %s(", method);
    for (int i = 0; i < count; ++i)
    {
        used = std::strlen(text);
        std::snprintf(text + used, size - used, "%s%s", i == 0 ? "" : ",", KindText(kinds[i]));
    }
    used = std::strlen(text);
    std::snprintf(text + used, size - used, ")\n");
}
}  // namespace

int ScriptModule_CallOverloads(lua_State* state, const char* method, const char* const* variants, int variantCount,
                               tScriptCall call)
{
    // Chosen by the argument count alone; the variants run from the shortest to the longest.
    const int count = lua_gettop(state);
    // The kinds have to fit as well as the count. The loop does not stop at a match, so of two
    // fitting variants with one length the later is taken.
    const char* chosen = nullptr;
    for (int i = 0; i < variantCount; ++i)
        if (static_cast<int>(std::strlen(variants[i])) == count && VariantFits(state, variants[i]))
            chosen = variants[i];
    if (!chosen)
    {
        char text[768];
        std::snprintf(text, sizeof(text),
                      "Wrong arguments for overloaded function 'cMission_%s'\n  Possible C/C++ prototypes are:\n", method);
        for (int i = variantCount - 1; i >= 0; --i)
            AppendPrototype(text, sizeof(text), method, variants[i], static_cast<int>(std::strlen(variants[i])));
        return Fail(state, text);
    }
    cArgs args;
    // Still needed after VariantFits: it converts the values and catches a nil self or a negative
    // 'u', which the choice lets through.
    if (!CheckArgs(state, method, chosen, args))
        return Fail(state, args.mErrorText);
    if (!Observe(method, chosen, count, args))
        return 0;
    const cScriptCallArgs view{args.mSelf, args.mText, args.mInt, args.mFloat, args.mBool, count, args.mVector, args.mEntity,
                               args.mCamera};
    return call(state, view);
}

int ScriptModule_Fail(lua_State* state, const char* text) { return Fail(state, text); }
int ScriptModule_FailWhere(lua_State* state, const char* text) { return FailWhere(state, text); }

// ---- Forms with defaults and the call observer.

namespace
{
// One default, by the kind of its slot: "null" no string, "" (two quotes) the empty
// string, "(x,y,z)" a vector, true/false, else a number.
bool SetDefault(char kind, const char* text, size_t length, int slot, cArgs& args)
{
    // Zeroed and one longer than the text it accepts, so the copy is terminated; a default may
    // have at most 31 characters.
    char value[32] = {};
    if (length >= sizeof(value))
        return false;
    std::memcpy(value, text, length);
    if (kind == 's')
    {
        // Null and the empty string are kept apart, so an operation can tell "no string" from "".
        // The result reports whether the text was one of the two spellings.
        args.mText[slot] = std::strcmp(value, "null") == 0 ? nullptr : std::strcmp(value, "\"\"") == 0 ? "" : nullptr;
        return std::strcmp(value, "null") == 0 || std::strcmp(value, "\"\"") == 0;
    }
    if (kind == 'b' || kind == 'B')
    {
        args.mBool[slot] = std::strcmp(value, "true") == 0;
        return args.mBool[slot] || std::strcmp(value, "false") == 0;
    }
    if (IsVectorKind(kind))
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        // Vector defaults are written without spaces, as in "(0,0,1)", because a space separates
        // one default from the next.
        if (std::sscanf(value, "(%f,%f,%f)", &x, &y, &z) != 3)
            return false;
        args.mVector[slot] = VisVector_cl(x, y, z);
        return true;
    }
    char* end = nullptr;
    const double number = std::strtod(value, &end);
    // The number must use up the whole text, so a default with stray characters is refused rather
    // than half read.
    if (end != value + length)
        return false;
    if (kind == 'f' || kind == 'F')
        args.mFloat[slot] = static_cast<float>(number);
    else
        args.mInt[slot] = ToInt(number);
    return true;
}
}

int ScriptModule_CallForms(lua_State* state, const char* method, const char* kinds, const char* defaults,
                           tScriptCall call)
{
    // The trailing parameters that have defaults: one form for every count from the
    // required ones to all of them.
    const int length = static_cast<int>(std::strlen(kinds));
    // Counts the space-separated words. For "MsttBI" with "0" the length is 6 and optional is 1,
    // so calls with 5 or 6 arguments are accepted.
    int optional = 0;
    for (const char* d = defaults; *d; ++optional)
    {
        while (*d == ' ')
            ++d;
        if (!*d)
            break;
        while (*d && *d != ' ')
            ++d;
    }
    // At least one parameter, self, has to stay without a default.
    if (length > MAX_ARGS || optional > length - 1)
        return Fail(state, "bad method kinds");
    const int count = lua_gettop(state);
    char given[MAX_ARGS + 1] = {};
    const bool fits = count >= length - optional && count <= length;
    // The form given is a prefix of the full kinds: five arguments to "MsttBI" are checked as
    // "MsttB". The copy waits for the range test, which keeps count within the buffer.
    if (fits)
        std::memcpy(given, kinds, static_cast<size_t>(count));
    if (!fits || !VariantFits(state, given))
    {
        char text[1536];
        std::snprintf(text, sizeof(text),
                      "Wrong arguments for overloaded function 'cMission_%s'\n  Possible C/C++ prototypes are:\n", method);
        for (int form = length; form >= length - optional; --form)
            AppendPrototype(text, sizeof(text), method, kinds, form);
        return Fail(state, text);
    }
    cArgs args;
    if (!CheckArgs(state, method, given, args))
        return Fail(state, args.mErrorText);
    // The defaults of the forms left out fill their slots, so the game function always
    // receives the whole list.
    const char* d = defaults;
    // Walks all defaults in step with their slots, even those whose argument was passed, so that d
    // stands at the right word when a missing slot is reached.
    for (int slot = length - optional; slot < length; ++slot)
    {
        while (*d == ' ')
            ++d;
        const char* end = d;
        while (*end && *end != ' ')
            ++end;
        // Slots below count keep the script's value. A default that does not parse raises an error
        // on the first call that needs it.
        if (slot >= count && !SetDefault(kinds[slot], d, static_cast<size_t>(end - d), slot, args))
            return Fail(state, "bad method default");
        d = end;
    }
    // The observer sees the full kinds and length, defaults included, so a short call and one that
    // spells out the defaults look alike to it.
    if (!Observe(method, kinds, length, args))
        return 0;
    const cScriptCallArgs view{args.mSelf, args.mText, args.mInt, args.mFloat, args.mBool, length, args.mVector, args.mEntity,
                               args.mCamera};
    return call(state, view);
}

// Null removes the observer, after which mission calls run unasked.
void ScriptModule_SetCallObserver(tScriptCallObserver observer) { gCallObserver = observer; }

// Returns true when the argument is wrong, with the message in text; nothing is raised here, so
// the caller picks the moment. Nil passes.
bool ScriptModule_CheckCast(lua_State* state, const char* reported, char* text, size_t size)
{
    const int count = lua_gettop(state);
    if (count != 1)
    {
        std::snprintf(text, size, "Error in %s expected 1..1 args, got %d", reported, count);
        return true;
    }
    if (!lua_isuserdata(state, 1) && !lua_isnil(state, 1))
    {
        std::snprintf(text, size, "Error in %s (arg 1), expected 'VisTypedEngineObject_cl *' got '%s'", reported,
                      TypeName(state, 1));
        return true;
    }
    return false;
}

void ScriptModule_MakeFieldTables(lua_State* state, const char* key)
{
    lua_newtable(state);
    lua_newtable(state);
    // Weak keys: an entry does not keep its object alive and goes once the object is collected.
    // Calling this again for a key replaces the table and drops the fields stored so far.
    lua_pushstring(state, "k");
    lua_setfield(state, -2, "__mode");
    lua_setmetatable(state, -2);
    lua_setfield(state, LUA_REGISTRYINDEX, key);
}

// Leaves exactly one value, the object's field table or nil. The object must be given by a
// positive index, because the registry table is pushed before the index is used and would shift a
// negative one.
void ScriptModule_PushFieldTable(lua_State* state, const char* key, int object, bool create)
{
    lua_getfield(state, LUA_REGISTRYINDEX, key);
    lua_pushvalue(state, object);
    lua_rawget(state, -2);
    if (lua_isnil(state, -1) && create)
    {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushvalue(state, object);
        lua_pushvalue(state, -2);
        // The stack holds the registry table, the new fields, the object and the fields again; -4
        // is the registry table, and the fields stay on top after the store.
        lua_rawset(state, -4);
    }
    lua_remove(state, -2);
}
