/*
 * Binds the menu classes to Lua as userdata handles and runs their calls from a table of rows.
 * Registration gives each class tables of closures that carry a row index; indexing a handle finds
 * the closure, and InvokeRow checks the arguments, converts them into a cMenuCall, runs the row's
 * operation and pushes its cMenuResult. The rows' type texts are parsed once, on first use, and
 * shared by later calls. Controls and scenes are looked up again by serial at each use, while
 * systems and lobbies are reached through the stored pointer. Registration has to come before
 * handles are used, since it makes their metatables and field tables.
 */
#include "script/ScriptModuleMenu.h"

#include "script/ScriptModuleGame.h"

#include "net/cLobbyInfo.h"
#include "ui/cMenuControl.h"
#include "ui/cMenuScene.h"
#include "ui/cMenuSystem.h"

#include "Vision/VScriptBinding.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// Lua raises errors by longjmp: every wrapper checks and converts into plain values held
// in trivially destructible records, and raises only from a frame that owns no C++ object.
namespace
{
// Names the tables that hold fields a script assigns to handles; registration makes them under
// this key and the index functions look them up under it.
constexpr const char* FIELDS_KEY = "valdrake.menufields";
// Includes the terminator, so a type text keeps 31 characters. A longer one would be cut and could
// lose the final '*' by which KindOf knows an object.
constexpr int TYPE_CHARS = 32;

// How a class's handle reaches its object: widgets and scenes through their serial, so a
// destroyed one no longer converts.
enum class eHeld
{
    SYSTEM,
    SCENE,
    CONTROL,
    LOBBY
};

struct cMenuClass
{
    // Matched against a row's class, its result and the first word of its type texts, so the
    // spelling has to be the same in all of them.
    const char* mName;
    // The direct base by name, null at a root; IsA and RegisterClass follow it upwards.
    const char* mBase;
    // Its address is the class's identity: a handle points here and HandleClass compares pointers,
    // not texts.
    VScriptType mType;
    eHeld mHeld;
};

// The position in this array is the class index used by parsed rows, handles and registration.
// Bases are found by name, so the order of entries is free.
const cMenuClass CLASSES[] = {
    {"cMenuSystem", nullptr, {"cMenuSystem *", "cMenuSystem", "_p_cMenuSystem"}, eHeld::SYSTEM},
    {"cMenuScene", nullptr, {"cMenuScene *", "cMenuScene", "_p_cMenuScene"}, eHeld::SCENE},
    {"cMenuControl", nullptr, {"cMenuControl *", "cMenuControl", "_p_cMenuControl"}, eHeld::CONTROL},
    {"cMenuValue", "cMenuControl", {"cMenuValue *", "cMenuValue", "_p_cMenuValue"}, eHeld::CONTROL},
    {"cMenuObject", "cMenuControl", {"cMenuObject *", "cMenuObject", "_p_cMenuObject"}, eHeld::CONTROL},
    {"cMenuText", "cMenuObject", {"cMenuText *", "cMenuText", "_p_cMenuText"}, eHeld::CONTROL},
    {"cMenuImage", "cMenuObject", {"cMenuImage *", "cMenuImage", "_p_cMenuImage"}, eHeld::CONTROL},
    {"cMenuGroup", "cMenuObject", {"cMenuGroup *", "cMenuGroup", "_p_cMenuGroup"}, eHeld::CONTROL},
    {"cMenuSubSignin", "cMenuObject", {"cMenuSubSignin *", "cMenuSubSignin", "_p_cMenuSubSignin"}, eHeld::CONTROL},
    {"cLobbyInfo", nullptr, {"cLobbyInfo *", "cLobbyInfo", "_p_cLobbyInfo"}, eHeld::LOBBY},
};
constexpr int CLASS_COUNT = static_cast<int>(sizeof(CLASSES) / sizeof(CLASSES[0]));

// The userdata of a handle: the shared header, then the serial it resolves through.
struct cHandle
{
    // Has to stay first: the binding returns a pointer to this header, and it is cast back to the
    // whole cHandle.
    VScriptObject mHead;
    // Stays 0 for systems and lobbies, which Resolve reaches without it.
    uint32_t mSerial;
};

int FindClass(const char* name, size_t length)
{
    // The length is compared first because the name may be the front part of a longer text, and so
    // that "cMenu" does not match "cMenuText".
    for (int i = 0; i < CLASS_COUNT; ++i)
        if (std::strlen(CLASSES[i].mName) == length && std::strncmp(CLASSES[i].mName, name, length) == 0)
            return i;
    return -1;
}

// Null gives -1, which is what ends a walk along the bases at a root class.
int FindClass(const char* name) { return name ? FindClass(name, std::strlen(name)) : -1; }

// True when a handle pushed as `pushed` converts to `declared`.
bool IsA(int pushed, int declared)
{
    // For a cMenuText handle the walk visits cMenuText, cMenuObject and cMenuControl, so it passes
    // where a control is declared; a cMenuControl handle does not pass where a text is declared.
    for (int at = pushed; at >= 0; at = FindClass(CLASSES[at].mBase))
        if (at == declared)
            return true;
    return false;
}

enum class eKind
{
    OBJECT,
    INT,
    SHORT,
    LONG,
    UNSIGNED,
    REAL,
    TEXT,
    BOOL
};

// A row's type texts taken apart once.
struct cParsed
{
    int mCount = 0;
    eKind mKind[MENU_MAX_ARGS] = {};
    char mText[MENU_MAX_ARGS][TYPE_CHARS] = {};
    // The class index of an object slot, -1 for other kinds and for unknown class names.
    int mClass[MENU_MAX_ARGS] = {};
    char mDefault[MENU_MAX_ARGS][TYPE_CHARS] = {};   // by slot
    // Stays -1 for results such as "none" or "number", which name no class.
    int mResultClass = -1;
};

eKind KindOf(const char* text)
{
    // Tested before the '*' rule below, since "char const *" ends in a star too and would
    // otherwise count as an object.
    if (!std::strcmp(text, "char const *") || !std::strcmp(text, "char [64]"))
        return eKind::TEXT;
    if (!std::strcmp(text, "bool"))
        return eKind::BOOL;
    if (!std::strcmp(text, "float") || !std::strcmp(text, "float const"))
        return eKind::REAL;
    // The test for an empty text comes first, as the index of the last character would wrap around
    // at length 0.
    if (text[0] && text[std::strlen(text) - 1] == '*')
        return eKind::OBJECT;
    if (!std::strcmp(text, "short"))
        return eKind::SHORT;
    if (!std::strcmp(text, "long long"))
        return eKind::LONG;
    if (!std::strcmp(text, "unsigned int const"))
        return eKind::UNSIGNED;
    // Catches "int", "int const" and the enumeration texts such as "eAlign", which scripts pass as
    // plain numbers.
    return eKind::INT;
}

void Parse(const cMenuRow& row, cParsed& parsed)
{
    const char* at = row.mTypes;
    while (at && *at && parsed.mCount < MENU_MAX_ARGS)
    {
        // "cMenuSystem *, float" is split into slot 0 with "cMenuSystem *", an object, and slot 1
        // with "float", a real.
        const char* end = std::strstr(at, ", ");
        const size_t length = end ? static_cast<size_t>(end - at) : std::strlen(at);
        const int slot = parsed.mCount++;
        std::snprintf(parsed.mText[slot], TYPE_CHARS, "%.*s", static_cast<int>(length), at);
        parsed.mKind[slot] = KindOf(parsed.mText[slot]);
        parsed.mClass[slot] = -1;
        if (parsed.mKind[slot] == eKind::OBJECT)
        {
            // The class name ends at the first blank, so "cMenuSystem const *" and "cMenuSystem *"
            // give the same class.
            const char* space = std::strchr(parsed.mText[slot], ' ');
            parsed.mClass[slot] = FindClass(parsed.mText[slot], space ? static_cast<size_t>(space - parsed.mText[slot]) : 0);
        }
        at = end ? end + 2 : nullptr;
    }
    // Defaults name the parameters after the object (a command's from its first).
    const int first = row.mClass ? 1 : 0;
    // For SetOrder's "1000 0 null 0" slot 1 gets "1000", slot 2 "0", slot 3 "null" and slot 4 "0".
    // A command has no object, so its tokens begin at slot 0.
    const char* token = row.mDefaults;
    for (int slot = first; token && *token && slot < parsed.mCount; ++slot)
    {
        while (*token == ' ')
            ++token;
        const char* end = std::strchr(token, ' ');
        const size_t length = end ? static_cast<size_t>(end - token) : std::strlen(token);
        std::snprintf(parsed.mDefault[slot], TYPE_CHARS, "%.*s", static_cast<int>(length), token);
        // Leaves the token on the blank; the next round skips it. Null after the last token ends
        // the loop.
        token = end;
    }
    parsed.mResultClass = FindClass(row.mResult);
}

const cParsed& ParsedRow(int index)
{
    // Built by the first call and kept for the rest of the program, so the references handed out
    // stay valid.
    static cParsed* table = [] {
        int count = 0;
        const cMenuRow* rows = ScriptModuleMenu_GetRows(count);
        auto* parsed = new cParsed[count];
        for (int i = 0; i < count; ++i)
            Parse(rows[i], parsed[i]);
        return parsed;
    }();
    return table[index];
}

// Gives names such as "cMenuObject_SetFlag" or, for an attribute, "cLobbyInfo_mRole_get"; a module
// command keeps its bare name.
void FullName(const cMenuRow& row, char* out, size_t size)
{
    if (!row.mClass)
        std::snprintf(out, size, "%s", row.mName);
    else if (row.mFlags & (MENU_ROW_ATTRIBUTE_GET | MENU_ROW_ATTRIBUTE_SET))
        std::snprintf(out, size, "%s_%s_%s", row.mClass, row.mName, (row.mFlags & MENU_ROW_ATTRIBUTE_GET) ? "get" : "set");
    else
        std::snprintf(out, size, "%s_%s", row.mClass, row.mName);
}

const char* PlainName(const cMenuRow& row) { return row.mPlainName ? row.mPlainName : row.mName; }

tMenuCallObserver gObserver = nullptr;

// A userdata whose type descriptor is not one of CLASSES gives -1, even if its type text is equal.
int HandleClass(const VScriptObject* object)
{
    for (int i = 0; i < CLASS_COUNT; ++i)
        if (object->mType == &CLASSES[i].mType)
            return i;
    return -1;
}

// The live object behind a handle; null when it is gone.
void* Resolve(const cHandle& handle, int classIndex)
{
    switch (CLASSES[classIndex].mHeld)
    {
    case eHeld::CONTROL: return cMenuControl::FindBySerial(handle.mSerial);
    case eHeld::SCENE: return cMenuScene::FindBySerial(handle.mSerial);
    default: return handle.mHead.mPointer;
    }
}

// Step 3 for one argument: true with the pointer when it converts.
bool Convert(lua_State* state, int arg, int declared, void*& out)
{
    // Nil converts to a null pointer and counts as success; a caller that needs an object has to
    // refuse nil itself.
    out = nullptr;
    if (lua_isnil(state, arg))
        return true;
    const VScriptObject* object = VScriptBinding_ToObject(state, arg);
    const int pushed = object ? HandleClass(object) : -1;
    if (pushed < 0 || declared < 0 || !IsA(pushed, declared))
        return false;
    // The cast to cHandle is made only once the type descriptor has shown that the userdata is one
    // of these classes.
    out = Resolve(*reinterpret_cast<const cHandle*>(object), pushed);
    // A handle whose control or scene is gone fails here just like one of a wrong class.
    return out != nullptr;
}

// The coarse test before any conversion. By Lua's rules a number passes as text and a numeric
// string passes as a number; a boolean has to be a real boolean, and nil passes only for objects
// and texts.
bool PassesTest(lua_State* state, int arg, eKind kind)
{
    switch (kind)
    {
    case eKind::OBJECT: return lua_isuserdata(state, arg) || lua_isnil(state, arg);
    case eKind::TEXT: return lua_isstring(state, arg) || lua_isnil(state, arg);
    case eKind::BOOL: return lua_isboolean(state, arg);
    default: return lua_isnumber(state, arg) != 0;
    }
}

// Casting a double outside the range of long long is undefined in C++, so such values are clamped
// to the nearest limit and NaN becomes 0.
long long ToLong(double number)
{
    if (std::isnan(number))
        return 0;
    const double truncated = std::trunc(number);
    if (truncated <= -9.2233720368547758e18)
        return LLONG_MIN;
    if (truncated >= 9.2233720368547758e18)
        return LLONG_MAX;
    return static_cast<long long>(truncated);
}

void StoreNumber(cMenuCall& call, int slot, eKind kind, double number)
{
    switch (kind)
    {
    case eKind::REAL: call.mFloat[slot] = ScriptModule_ToFloat(number); break;
    case eKind::SHORT:
        // Keeps the low 16 bits and reads them as signed: 70000 becomes 4464 and 60000 becomes
        // -5536.
        call.mInt[slot] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long long>(ToLong(number)) & 0xFFFFu));
        break;
    case eKind::LONG: call.mInt[slot] = ToLong(number); break;
    // Only the upper end is clamped here; CheckAndConvert refuses negative arguments before this
    // runs.
    case eKind::UNSIGNED: call.mInt[slot] = std::min<long long>(ToLong(number), UINT_MAX); break;
    default: call.mInt[slot] = ScriptModule_ToInt(number); break;
    }
}

void StoreDefault(cMenuCall& call, int slot, eKind kind, const char* token)
{
    // The token "null" gives a null pointer and other tokens a non-null text. An object slot is
    // left as the null it was initialized to.
    if (kind == eKind::TEXT)
        call.mText[slot] = std::strcmp(token, "null") == 0 ? nullptr : "";
    else if (kind == eKind::BOOL)
        call.mBool[slot] = std::strcmp(token, "true") == 0 || std::strcmp(token, "1") == 0;
    else if (kind != eKind::OBJECT)
        StoreNumber(call, slot, kind, std::strtod(token, nullptr));
}

// Whether the form of this count takes the arguments (the dispatcher's test).
bool FormFits(lua_State* state, const cParsed& parsed, int count)
{
    for (int arg = 1; arg <= count; ++arg)
    {
        const int slot = arg - 1;
        if (!PassesTest(state, arg, parsed.mKind[slot]))
            return false;
        void* object = nullptr;
        // Converting already here makes a handle of the wrong class or of a destroyed object fail
        // as an overload error. The pointer is dropped, as CheckAndConvert converts again.
        if (parsed.mKind[slot] == eKind::OBJECT && !Convert(state, arg, parsed.mClass[slot], object))
            return false;
    }
    return true;
}

// Steps 1 to 4 of a form of `expected` arguments. False with the message.
bool CheckAndConvert(lua_State* state, const cMenuRow& row, const cParsed& parsed, int expected, cMenuCall& call,
                     char* error, size_t size)
{
    // The order decides which message a script sees: count, coarse types, objects, negative
    // numbers. Values other than objects are stored only after all checks have passed.
    const int count = lua_gettop(state);
    const char* plain = PlainName(row);
    if (count != expected)
    {
        std::snprintf(error, size, "Error in %s expected %d..%d args, got %d", plain, expected, expected, count);
        return false;
    }
    for (int arg = 1; arg <= count; ++arg)
        if (!PassesTest(state, arg, parsed.mKind[arg - 1]))
        {
            std::snprintf(error, size, "Error in %s (arg %d), expected '%s' got '%s'", plain, arg, parsed.mText[arg - 1],
                          VScriptBinding_TypeName(state, arg));
            return false;
        }
    const bool usesObject = row.mClass && !(row.mFlags & MENU_ROW_NO_OBJECT);
    for (int arg = 1; arg <= count; ++arg)
    {
        const int slot = arg - 1;
        if (parsed.mKind[slot] != eKind::OBJECT)
            continue;
        // Nil is refused only as the object of a method that uses it. In a later slot it goes
        // through as null, so a script can pass nil to SetScene.
        const bool nilRefused = arg == 1 && usesObject && lua_isnil(state, arg);
        if (nilRefused || !Convert(state, arg, parsed.mClass[slot], call.mObject[slot]))
        {
            char full[96];
            FullName(row, full, sizeof(full));
            const int declared = parsed.mClass[slot];
            // Takes the text from the class table, so a parameter declared "cMenuSystem const *"
            // is reported as "cMenuSystem *".
            std::snprintf(error, size, "Error in %s (arg %d), expected '%s' got '%s'", full, arg,
                          declared >= 0 ? CLASSES[declared].mType.mText : "void*", VScriptBinding_TypeName(state, arg));
            return false;
        }
    }
    for (int arg = 1; arg <= count; ++arg)
        if (parsed.mKind[arg - 1] == eKind::UNSIGNED && lua_tonumber(state, arg) < 0)
        {
            std::snprintf(error, size, "number must not be negative");
            return false;
        }
    call.mCount = count;
    for (int arg = 1; arg <= count; ++arg)
    {
        const int slot = arg - 1;
        switch (parsed.mKind[slot])
        {
        case eKind::OBJECT: break;
        case eKind::TEXT:
            // The length is kept because a Lua string may contain zero bytes. For a number
            // argument lua_tolstring turns the stack value itself into a string, and the pointer
            // holds while that value stays on the stack.
            if (!lua_isnil(state, arg))
                call.mText[slot] = lua_tolstring(state, arg, &call.mTextBytes[slot]);
            break;
        case eKind::BOOL: call.mBool[slot] = lua_toboolean(state, arg) != 0; break;
        default: StoreNumber(call, slot, parsed.mKind[slot], lua_tonumber(state, arg)); break;
        }
    }
    // Fills what a short form left out; a row with a single form has nothing left to fill.
    for (int slot = count; slot < parsed.mCount; ++slot)
        StoreDefault(call, slot, parsed.mKind[slot], parsed.mDefault[slot]);
    return true;
}

void OverloadMessage(const cMenuRow& row, const cParsed& parsed, char* out, size_t size)
{
    char full[96];
    FullName(row, full, sizeof(full));
    int used = std::snprintf(out, size, "Wrong arguments for overloaded function '%s'\n  Possible C/C++ prototypes are:\n",
                             full);
    if (row.mPrototypes)
    {
        std::snprintf(out + used, size - used, "%s", row.mPrototypes);
        return;
    }
    // Lists the longest form first. SetCameraPath, with three types and a minimum of two, gives
    // one line with the bool and one without. As snprintf returns the length it wanted, the size
    // is tested again before each further write.
    for (int forms = parsed.mCount; forms >= row.mMinCount && used >= 0 && used < static_cast<int>(size); --forms)
    {
        used += std::snprintf(out + used, size - used, "    %s(", row.mName);
        for (int slot = 0; slot < forms && used < static_cast<int>(size); ++slot)
            used += std::snprintf(out + used, size - used, "%s%s", slot ? "," : "", parsed.mText[slot]);
        if (used < static_cast<int>(size))
            used += std::snprintf(out + used, size - used, ")\n");
    }
}

// Lua copies the text before lua_error leaves the frame, so the caller's local buffer may be
// passed. No script position is added, unlike in RaiseWhere.
int Raise(lua_State* state, const char* text)
{
    lua_pushstring(state, text);
    return lua_error(state);
}

void PushHandle(lua_State* state, int classIndex, void* object, bool owned)
{
    if (!object || classIndex < 0)
    {
        lua_pushnil(state);
        return;
    }
    auto* handle = static_cast<cHandle*>(lua_newuserdata(state, sizeof(cHandle)));
    handle->mHead.mType = &CLASSES[classIndex].mType;
    handle->mHead.mOwn = owned ? 1 : 0;
    handle->mHead.mPointer = object;
    handle->mSerial = 0;
    // The pointer is read as the base class, so an operation has to hand over an address that is
    // valid as a cMenuControl or cMenuScene.
    if (CLASSES[classIndex].mHeld == eHeld::CONTROL)
        handle->mSerial = static_cast<cMenuControl*>(object)->GetSerial();
    else if (CLASSES[classIndex].mHeld == eHeld::SCENE)
        handle->mSerial = static_cast<cMenuScene*>(object)->GetSerial();
    // The metatable goes on last, so a collection cannot run HandleCollect on a handle whose
    // fields are not yet set.
    VScriptBinding_PushClassTable(state, CLASSES[classIndex].mType);
    lua_setmetatable(state, -2);
}

int PushResult(lua_State* state, const cMenuRow& row, const cParsed& parsed, const cMenuResult& result)
{
    if (!std::strcmp(row.mResult, "none"))
        return 0;
    if (!std::strcmp(row.mResult, "bool"))
        lua_pushboolean(state, result.mBool);
    else if (!std::strcmp(row.mResult, "number"))
        lua_pushnumber(state, static_cast<double>(ScriptModule_ToFloat(result.mNumber)));
    else if (!std::strcmp(row.mResult, "string"))
    {
        if (result.mText)
            lua_pushstring(state, result.mText);
        else
            lua_pushnil(state);
    }
    else
        PushHandle(state, parsed.mResultClass, result.mObject, (row.mFlags & MENU_ROW_CONSTRUCTOR) != 0);
    return 1;
}

// Statements the operation keeps remember who gave them; calls nest (a statement run
// inside may call the script again).
void RunOperation(const cMenuRow& row, const cMenuCall& call, cMenuResult& result)
{
    // The outer name is put back afterwards, so a method that runs another script call is again
    // named correctly for its remaining work.
    const char* const outer = cMenuSystem::GetScriptMethod();
    cMenuSystem::SetScriptMethod(row.mName);
    row.mOperation(call, result);
    cMenuSystem::SetScriptMethod(outer);
}

int RaiseWhere(lua_State* state, const char* text)
{
    // Level 1 is the function that called this one, so the message starts with the script's own
    // position.
    luaL_where(state, 1);
    lua_pushstring(state, text);
    lua_concat(state, 2);
    return lua_error(state);
}

int InvokeRow(lua_State* state)
{
    const int index = static_cast<int>(lua_tointeger(state, lua_upvalueindex(1)));
    int rowCount = 0;
    const cMenuRow& row = ScriptModuleMenu_GetRows(rowCount)[index];
    const cParsed& parsed = ParsedRow(index);
    char error[1024];
    cMenuCall call;
    cMenuResult result;
    const int count = lua_gettop(state);
    int expected = parsed.mCount;
    // A row whose shortest and longest counts differ acts as a dispatcher: a count in between that
    // fits becomes the expected one, and anything else gets the list of prototypes.
    if (row.mMinCount != parsed.mCount)
    {
        if (count < row.mMinCount || count > parsed.mCount || !FormFits(state, parsed, count))
        {
            OverloadMessage(row, parsed, error, sizeof(error));
            return Raise(state, error);
        }
        expected = count;
    }
    if (!CheckAndConvert(state, row, parsed, expected, call, error, sizeof(error)))
        return Raise(state, error);
    if (!gObserver || gObserver(row, call, result))
    {
        RunOperation(row, call, result);
        // Objects a script let go of may still hold their places until the collector runs.
        if (result.mError[0] && (row.mFlags & MENU_ROW_CONSTRUCTOR))
        {
            // A full collection runs HandleCollect on dropped handles and so can free room for one
            // second try. The result is reset first, or the old message would still be raised
            // after a success.
            lua_gc(state, LUA_GCCOLLECT, 0);
            result = cMenuResult();
            RunOperation(row, call, result);
        }
    }
    if (result.mError[0])
        return RaiseWhere(state, result.mError);
    return PushResult(state, row, parsed, result);
}

int HandleIndex(lua_State* state)
{
    // The metatable is the class table. Methods are looked up first, then getters, then the
    // script's own fields, so a field named like a method is stored but never read back.
    lua_getmetatable(state, 1);
    lua_getfield(state, -1, "methods");
    lua_pushvalue(state, 2);
    lua_rawget(state, -2);
    if (!lua_isnil(state, -1))
        return 1;
    lua_pop(state, 2);
    lua_getfield(state, -1, "getters");
    lua_pushvalue(state, 2);
    lua_rawget(state, -2);
    if (!lua_isnil(state, -1))
    {
        // An attribute is read by calling its getter with the handle as the only argument.
        lua_pushvalue(state, 1);
        lua_call(state, 1, 1);
        return 1;
    }
    lua_settop(state, 2);
    // The last argument is false for reading, so a handle without fields gives nil here;
    // HandleNewIndex passes true and writes into the table at once.
    ScriptModule_PushFieldTable(state, FIELDS_KEY, 1, false);
    if (lua_isnil(state, -1))
        return 1;
    lua_pushvalue(state, 2);
    lua_rawget(state, -2);
    return 1;
}

int HandleNewIndex(lua_State* state)
{
    lua_getmetatable(state, 1);
    lua_getfield(state, -1, "setters");
    lua_pushvalue(state, 2);
    lua_rawget(state, -2);
    if (!lua_isnil(state, -1))
    {
        lua_pushvalue(state, 1);
        lua_pushvalue(state, 3);
        lua_call(state, 2, 0);
        return 0;
    }
    lua_settop(state, 3);
    ScriptModule_PushFieldTable(state, FIELDS_KEY, 1, true);
    lua_pushvalue(state, 2);
    lua_pushvalue(state, 3);
    lua_rawset(state, -3);
    return 0;
}

// Releases what a constructor's handle owns; a widget already destroyed is left alone.
int HandleCollect(lua_State* state)
{
    const VScriptObject* object = VScriptBinding_ToObject(state, 1);
    const int classIndex = object ? HandleClass(object) : -1;
    if (classIndex < 0 || !object->mOwn)
        return 0;
    // Gives null for a control or scene that is already destroyed, and deleting null does nothing.
    void* target = Resolve(*reinterpret_cast<const cHandle*>(object), classIndex);
    switch (CLASSES[classIndex].mHeld)
    {
    case eHeld::CONTROL: delete static_cast<cMenuControl*>(target); break;
    case eHeld::SCENE: delete static_cast<cMenuScene*>(target); break;
    case eHeld::SYSTEM:
        // The game's main menu system is left alive even if the handle is marked as owned.
        if (target != cMenuSystem::MainMenu())
            delete static_cast<cMenuSystem*>(target);
        break;
    case eHeld::LOBBY: delete static_cast<cLobbyInfo*>(target); break;
    }
    return 0;
}

void PushRowFunction(lua_State* state, int index)
{
    lua_pushinteger(state, index);
    lua_pushcclosure(state, InvokeRow, 1);
}

// The class's methods (bases first) and attributes into its class table.
void RegisterClass(lua_State* state, int classIndex, const cMenuRow* rows, int rowCount)
{
    (void)VScriptBinding_LinkType(state, CLASSES[classIndex].mType);
    VScriptBinding_PushClassTable(state, CLASSES[classIndex].mType);
    // Holds the class itself first and its root last. The loop below runs it backwards, so a
    // derived row is stored after the base's row of the same name and replaces it, as cMenuImage's
    // SetSizeX does.
    int chain[CLASS_COUNT];
    int depth = 0;
    for (int at = classIndex; at >= 0 && depth < CLASS_COUNT; at = FindClass(CLASSES[at].mBase))
        chain[depth++] = at;
    lua_newtable(state);
    lua_newtable(state);
    lua_newtable(state);
    // methods -3, getters -2, setters -1
    for (int level = depth - 1; level >= 0; --level)
        for (int i = 0; i < rowCount; ++i)
        {
            const cMenuRow& row = rows[i];
            if (!row.mClass || std::strcmp(row.mClass, CLASSES[chain[level]].mName) != 0)
                continue;
            const int target = (row.mFlags & MENU_ROW_ATTRIBUTE_GET) ? -2 : (row.mFlags & MENU_ROW_ATTRIBUTE_SET) ? -1 : -3;
            PushRowFunction(state, i);
            // The function just pushed moves the three tables one place down, hence the -1.
            lua_setfield(state, target - 1, row.mName);
        }
    // Storing each table pops it, so the class table moves from -4 to -3 and then to -2.
    lua_setfield(state, -4, "setters");
    lua_setfield(state, -3, "getters");
    lua_setfield(state, -2, "methods");
    lua_pushcfunction(state, HandleIndex);
    lua_setfield(state, -2, "__index");
    lua_pushcfunction(state, HandleNewIndex);
    lua_setfield(state, -2, "__newindex");
    lua_pushcfunction(state, HandleCollect);
    lua_setfield(state, -2, "__gc");
    lua_pop(state, 1);
}

void PushOwner(lua_State* state, void* owner) { PushHandle(state, FindClass("cMenuSystem"), owner, false); }
}

void ScriptModuleMenu_SetObserver(tMenuCallObserver observer) { gObserver = observer; }

void ScriptModuleMenu_Push(lua_State* state, const char* className, void* object)
{
    PushHandle(state, FindClass(className), object, false);
}

void ScriptModule_AddMenuClasses(lua_State* state)
{
    ScriptModule_MakeFieldTables(state, FIELDS_KEY);

    int rowCount = 0;
    const cMenuRow* rows = ScriptModuleMenu_GetRows(rowCount);
    for (int i = 0; i < CLASS_COUNT; ++i)
        RegisterClass(state, i, rows, rowCount);
    // The constructors and commands are the module's own entries.
    for (int i = 0; i < rowCount; ++i)
    {
        if (rows[i].mClass)
            continue;
        // RegisterClass leaves the stack as it found it, so the module table is on top again and
        // lies at -2 below the new closure.
        PushRowFunction(state, i);
        lua_setfield(state, -2, rows[i].mName);
    }
    // Gives the menu system a way to push itself to scripts as a handle that is not owned.
    cMenuSystem::sOwnerPusher = &PushOwner;
}
