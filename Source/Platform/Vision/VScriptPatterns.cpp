#include "Vision/VScriptPatterns.h"

#include "Vision/VScriptManager.h"

#include <cctype>
#include <cstddef>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// Lua errors unwind by longjmp: nothing here owns a C++ object while one can be raised.
namespace
{
constexpr char ESCAPE = '%';
constexpr const char* SPECIALS = "^$*+?.([%-";
constexpr ptrdiff_t CAPTURE_UNFINISHED = -1;
constexpr ptrdiff_t CAPTURE_POSITION = -2;
// A plain comparison of this many bytes counts as one step.
constexpr size_t BYTES_PER_STEP = 64;

int Byte(char c) { return static_cast<unsigned char>(c); }

struct cMatchState
{
    const char* mSourceStart;
    const char* mSourceEnd;
    lua_State* mState;
    int mLevel;
    int mDepth;
    long long mSteps;
    struct
    {
        const char* mStart;
        ptrdiff_t mLength;
    } mCaptures[LUA_MAXCAPTURES];
};

void Begin(cMatchState& ms, lua_State* state, const char* source, size_t length)
{
    ms.mSourceStart = source;
    ms.mSourceEnd = source + length;
    ms.mState = state;
    ms.mLevel = 0;
    ms.mDepth = 0;
    ms.mSteps = 0;
}

void Charge(cMatchState& ms)
{
    const long long steps = ms.mSteps;
    ms.mSteps = 0;
    VScriptManager::ChargeWork(ms.mState, steps);
}

void Step(cMatchState& ms, long long steps = 1)
{
    ms.mSteps += steps;
    if (ms.mSteps >= VScriptPatterns::STEPS_PER_CHARGE)
        Charge(ms);
}

int CheckCapture(cMatchState& ms, int l)
{
    l -= '1';
    if (l < 0 || l >= ms.mLevel || ms.mCaptures[l].mLength == CAPTURE_UNFINISHED)
        return luaL_error(ms.mState, "invalid capture index");
    return l;
}

int CaptureToClose(cMatchState& ms)
{
    for (int level = ms.mLevel - 1; level >= 0; --level)
        if (ms.mCaptures[level].mLength == CAPTURE_UNFINISHED)
            return level;
    return luaL_error(ms.mState, "invalid pattern capture");
}

const char* ClassEnd(cMatchState& ms, const char* p)
{
    switch (*p++)
    {
    case ESCAPE:
        if (*p == '\0')
            luaL_error(ms.mState, "malformed pattern (ends with '%%')");
        return p + 1;
    case '[':
        if (*p == '^')
            ++p;
        do
        {
            if (*p == '\0')
                luaL_error(ms.mState, "malformed pattern (missing ']')");
            Step(ms);
            if (*(p++) == ESCAPE && *p != '\0')
                ++p;
        } while (*p != ']');
        return p + 1;
    default: return p;
    }
}

int MatchClass(int c, int cl)
{
    int result;
    switch (std::tolower(cl))
    {
    case 'a': result = std::isalpha(c); break;
    case 'c': result = std::iscntrl(c); break;
    case 'd': result = std::isdigit(c); break;
    case 'l': result = std::islower(c); break;
    case 'p': result = std::ispunct(c); break;
    case 's': result = std::isspace(c); break;
    case 'u': result = std::isupper(c); break;
    case 'w': result = std::isalnum(c); break;
    case 'x': result = std::isxdigit(c); break;
    case 'z': result = (c == 0); break;
    default: return cl == c;
    }
    return std::islower(cl) ? result : !result;
}

int MatchBracketClass(cMatchState& ms, int c, const char* p, const char* ec)
{
    int sig = 1;
    if (*(p + 1) == '^')
    {
        sig = 0;
        ++p;
    }
    while (++p < ec)
    {
        Step(ms);
        if (*p == ESCAPE)
        {
            ++p;
            if (MatchClass(c, Byte(*p)))
                return sig;
        }
        else if (*(p + 1) == '-' && p + 2 < ec)
        {
            p += 2;
            if (Byte(*(p - 2)) <= c && c <= Byte(*p))
                return sig;
        }
        else if (Byte(*p) == c)
            return sig;
    }
    return !sig;
}

int SingleMatch(cMatchState& ms, int c, const char* p, const char* ep)
{
    switch (*p)
    {
    case '.': return 1;
    case ESCAPE: return MatchClass(c, Byte(*(p + 1)));
    case '[': return MatchBracketClass(ms, c, p, ep - 1);
    default: return Byte(*p) == c;
    }
}

const char* Match(cMatchState& ms, const char* s, const char* p);

const char* MatchBalance(cMatchState& ms, const char* s, const char* p)
{
    if (*p == 0 || *(p + 1) == 0)
        luaL_error(ms.mState, "unbalanced pattern");
    if (s >= ms.mSourceEnd || *s != *p)
        return nullptr;
    const int open = *p;
    const int close = *(p + 1);
    int count = 1;
    while (++s < ms.mSourceEnd)
    {
        Step(ms);
        if (*s == close)
        {
            if (--count == 0)
                return s + 1;
        }
        else if (*s == open)
            ++count;
    }
    return nullptr;
}

const char* MaxExpand(cMatchState& ms, const char* s, const char* p, const char* ep)
{
    ptrdiff_t i = 0;
    while (s + i < ms.mSourceEnd && SingleMatch(ms, Byte(*(s + i)), p, ep))
    {
        Step(ms);
        ++i;
    }
    while (i >= 0)
    {
        if (const char* result = Match(ms, s + i, ep + 1))
            return result;
        --i;
    }
    return nullptr;
}

const char* MinExpand(cMatchState& ms, const char* s, const char* p, const char* ep)
{
    for (;;)
    {
        if (const char* result = Match(ms, s, ep + 1))
            return result;
        if (s < ms.mSourceEnd && SingleMatch(ms, Byte(*s), p, ep))
            ++s;
        else
            return nullptr;
    }
}

const char* StartCapture(cMatchState& ms, const char* s, const char* p, ptrdiff_t what)
{
    const int level = ms.mLevel;
    if (level >= LUA_MAXCAPTURES)
        luaL_error(ms.mState, "too many captures");
    ms.mCaptures[level].mStart = s;
    ms.mCaptures[level].mLength = what;
    ms.mLevel = level + 1;
    const char* result = Match(ms, s, p);
    if (!result)
        --ms.mLevel;
    return result;
}

const char* EndCapture(cMatchState& ms, const char* s, const char* p)
{
    const int l = CaptureToClose(ms);
    ms.mCaptures[l].mLength = s - ms.mCaptures[l].mStart;
    const char* result = Match(ms, s, p);
    if (!result)
        ms.mCaptures[l].mLength = CAPTURE_UNFINISHED;
    return result;
}

const char* MatchCapture(cMatchState& ms, const char* s, int l)
{
    l = CheckCapture(ms, l);
    const auto length = static_cast<size_t>(ms.mCaptures[l].mLength);
    Step(ms, static_cast<long long>(length / BYTES_PER_STEP));
    if (static_cast<size_t>(ms.mSourceEnd - s) >= length && std::memcmp(ms.mCaptures[l].mStart, s, length) == 0)
        return s + length;
    return nullptr;
}

const char* MatchHere(cMatchState& ms, const char* s, const char* p)
{
init:
    Step(ms);
    switch (*p)
    {
    case '(':
        if (*(p + 1) == ')')
            return StartCapture(ms, s, p + 2, CAPTURE_POSITION);
        return StartCapture(ms, s, p + 1, CAPTURE_UNFINISHED);
    case ')': return EndCapture(ms, s, p + 1);
    case ESCAPE:
        switch (*(p + 1))
        {
        case 'b':
            s = MatchBalance(ms, s, p + 2);
            if (!s)
                return nullptr;
            p += 4;
            goto init;
        case 'f':
        {
            p += 2;
            if (*p != '[')
                luaL_error(ms.mState, "missing '[' after '%%f' in pattern");
            const char* ep = ClassEnd(ms, p);
            const char previous = s == ms.mSourceStart ? '\0' : *(s - 1);
            if (MatchBracketClass(ms, Byte(previous), p, ep - 1) || !MatchBracketClass(ms, Byte(*s), p, ep - 1))
                return nullptr;
            p = ep;
            goto init;
        }
        default:
            if (std::isdigit(Byte(*(p + 1))))
            {
                s = MatchCapture(ms, s, Byte(*(p + 1)));
                if (!s)
                    return nullptr;
                p += 2;
                goto init;
            }
            goto single;
        }
    case '\0': return s;
    case '$':
        if (*(p + 1) == '\0')
            return s == ms.mSourceEnd ? s : nullptr;
        goto single;
    default:
    single:
    {
        const char* ep = ClassEnd(ms, p);
        const int matched = s < ms.mSourceEnd && SingleMatch(ms, Byte(*s), p, ep);
        switch (*ep)
        {
        case '?':
        {
            if (matched)
                if (const char* result = Match(ms, s + 1, ep + 1))
                    return result;
            p = ep + 1;
            goto init;
        }
        case '*': return MaxExpand(ms, s, p, ep);
        case '+': return matched ? MaxExpand(ms, s + 1, p, ep) : nullptr;
        case '-': return MinExpand(ms, s, p, ep);
        default:
            if (!matched)
                return nullptr;
            ++s;
            p = ep;
            goto init;
        }
    }
    }
}

const char* Match(cMatchState& ms, const char* s, const char* p)
{
    if (++ms.mDepth > VScriptPatterns::MAX_DEPTH)
        luaL_error(ms.mState, "pattern too complex");
    const char* result = MatchHere(ms, s, p);
    --ms.mDepth;
    return result;
}

void PushOneCapture(cMatchState& ms, int i, const char* s, const char* e)
{
    if (i >= ms.mLevel)
    {
        if (i == 0)
            lua_pushlstring(ms.mState, s, static_cast<size_t>(e - s));
        else
            luaL_error(ms.mState, "invalid capture index");
        return;
    }
    const ptrdiff_t length = ms.mCaptures[i].mLength;
    if (length == CAPTURE_UNFINISHED)
        luaL_error(ms.mState, "unfinished capture");
    if (length == CAPTURE_POSITION)
        lua_pushinteger(ms.mState, ms.mCaptures[i].mStart - ms.mSourceStart + 1);
    else
        lua_pushlstring(ms.mState, ms.mCaptures[i].mStart, static_cast<size_t>(length));
}

int PushCaptures(cMatchState& ms, const char* s, const char* e)
{
    const int levels = (ms.mLevel == 0 && s) ? 1 : ms.mLevel;
    luaL_checkstack(ms.mState, levels, "too many captures");
    for (int i = 0; i < levels; ++i)
        PushOneCapture(ms, i, s, e);
    return levels;
}

ptrdiff_t RelativePosition(ptrdiff_t position, size_t length)
{
    if (position < 0)
        position += static_cast<ptrdiff_t>(length) + 1;
    return position >= 0 ? position : 0;
}

const char* FindPlain(cMatchState& ms, const char* s1, size_t l1, const char* s2, size_t l2)
{
    if (l2 == 0)
        return s1;
    if (l2 > l1)
        return nullptr;
    --l2;
    l1 -= l2;
    const char* start;
    while (l1 > 0 && (start = static_cast<const char*>(std::memchr(s1, *s2, l1))) != nullptr)
    {
        Step(ms, 1 + static_cast<long long>(l2 / BYTES_PER_STEP));
        ++start;
        if (std::memcmp(start, s2 + 1, l2) == 0)
            return start - 1;
        l1 -= static_cast<size_t>(start - s1);
        s1 = start;
    }
    return nullptr;
}

int FindOrMatch(lua_State* state, bool find)
{
    size_t l1 = 0;
    size_t l2 = 0;
    const char* s = luaL_checklstring(state, 1, &l1);
    const char* p = luaL_checklstring(state, 2, &l2);
    ptrdiff_t init = RelativePosition(luaL_optinteger(state, 3, 1), l1) - 1;
    if (init < 0)
        init = 0;
    else if (static_cast<size_t>(init) > l1)
        init = static_cast<ptrdiff_t>(l1);
    cMatchState ms;
    Begin(ms, state, s, l1);
    if (find && (lua_toboolean(state, 4) || std::strpbrk(p, SPECIALS) == nullptr))
    {
        const char* found = FindPlain(ms, s + init, l1 - static_cast<size_t>(init), p, l2);
        Charge(ms);
        if (found)
        {
            lua_pushinteger(state, found - s + 1);
            lua_pushinteger(state, found - s + static_cast<ptrdiff_t>(l2));
            return 2;
        }
    }
    else
    {
        const bool anchor = *p == '^';
        if (anchor)
            ++p;
        const char* s1 = s + init;
        do
        {
            ms.mLevel = 0;
            if (const char* result = Match(ms, s1, p))
            {
                Charge(ms);
                if (find)
                {
                    lua_pushinteger(state, s1 - s + 1);
                    lua_pushinteger(state, result - s);
                    return PushCaptures(ms, nullptr, nullptr) + 2;
                }
                return PushCaptures(ms, s1, result);
            }
        } while (s1++ < ms.mSourceEnd && !anchor);
        Charge(ms);
    }
    lua_pushnil(state);
    return 1;
}

int Find(lua_State* state) { return FindOrMatch(state, true); }
int MatchFunction(lua_State* state) { return FindOrMatch(state, false); }

int GmatchStep(lua_State* state)
{
    size_t length = 0;
    const char* s = lua_tolstring(state, lua_upvalueindex(1), &length);
    const char* p = lua_tostring(state, lua_upvalueindex(2));
    cMatchState ms;
    Begin(ms, state, s, length);
    for (const char* source = s + static_cast<size_t>(lua_tointeger(state, lua_upvalueindex(3)));
         source <= ms.mSourceEnd; ++source)
    {
        ms.mLevel = 0;
        if (const char* e = Match(ms, source, p))
        {
            Charge(ms);
            lua_Integer next = e - s;
            if (e == source)
                ++next;
            lua_pushinteger(state, next);
            lua_replace(state, lua_upvalueindex(3));
            return PushCaptures(ms, source, e);
        }
    }
    Charge(ms);
    return 0;
}

int Gmatch(lua_State* state)
{
    luaL_checkstring(state, 1);
    luaL_checkstring(state, 2);
    lua_settop(state, 2);
    lua_pushinteger(state, 0);
    lua_pushcclosure(state, &GmatchStep, 3);
    return 1;
}

void AddString(cMatchState& ms, luaL_Buffer* buffer, const char* s, const char* e)
{
    size_t length = 0;
    const char* replacement = lua_tolstring(ms.mState, 3, &length);
    Step(ms, static_cast<long long>(length / BYTES_PER_STEP));
    for (size_t i = 0; i < length; ++i)
    {
        if (replacement[i] != ESCAPE)
            luaL_addchar(buffer, replacement[i]);
        else
        {
            ++i;
            if (!std::isdigit(Byte(replacement[i])))
                luaL_addchar(buffer, replacement[i]);
            else if (replacement[i] == '0')
                luaL_addlstring(buffer, s, static_cast<size_t>(e - s));
            else
            {
                PushOneCapture(ms, replacement[i] - '1', s, e);
                luaL_addvalue(buffer);
            }
        }
    }
}

void AddValue(cMatchState& ms, luaL_Buffer* buffer, const char* s, const char* e)
{
    lua_State* state = ms.mState;
    switch (lua_type(state, 3))
    {
    case LUA_TNUMBER:
    case LUA_TSTRING: AddString(ms, buffer, s, e); return;
    case LUA_TFUNCTION:
    {
        Charge(ms);
        lua_pushvalue(state, 3);
        const int count = PushCaptures(ms, s, e);
        lua_call(state, count, 1);
        break;
    }
    case LUA_TTABLE:
        PushOneCapture(ms, 0, s, e);
        lua_gettable(state, 3);
        break;
    default: break;
    }
    if (!lua_toboolean(state, -1))
    {
        lua_pop(state, 1);
        lua_pushlstring(state, s, static_cast<size_t>(e - s));
    }
    else if (!lua_isstring(state, -1))
        luaL_error(state, "invalid replacement value (a %s)", luaL_typename(state, -1));
    luaL_addvalue(buffer);
}

int Gsub(lua_State* state)
{
    size_t length = 0;
    const char* source = luaL_checklstring(state, 1, &length);
    const char* p = luaL_checkstring(state, 2);
    const int replacementType = lua_type(state, 3);
    const int most = luaL_optint(state, 4, static_cast<int>(length + 1));
    const bool anchor = *p == '^';
    if (anchor)
        ++p;
    luaL_argcheck(state, replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING ||
                             replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE,
                  3, "string/function/table expected");
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    cMatchState ms;
    Begin(ms, state, source, length);
    int count = 0;
    while (count < most)
    {
        ms.mLevel = 0;
        const char* e = Match(ms, source, p);
        if (e)
        {
            ++count;
            AddValue(ms, &buffer, source, e);
        }
        if (e && e > source)
            source = e;
        else if (source < ms.mSourceEnd)
            luaL_addchar(&buffer, *source++);
        else
            break;
        if (anchor)
            break;
    }
    Charge(ms);
    luaL_addlstring(&buffer, source, static_cast<size_t>(ms.mSourceEnd - source));
    luaL_pushresult(&buffer);
    lua_pushinteger(state, count);
    return 2;
}
}

void VScriptPatterns::Open(lua_State* state)
{
    lua_getglobal(state, "string");
    if (!lua_istable(state, -1))
    {
        lua_pop(state, 1);
        return;
    }
    const luaL_Reg functions[] = {
        {"find", &Find}, {"match", &MatchFunction}, {"gmatch", &Gmatch}, {"gsub", &Gsub},
        {"gfind", &Gmatch}, {nullptr, nullptr}};
    for (const luaL_Reg* entry = functions; entry->name; ++entry)
    {
        lua_pushcfunction(state, entry->func);
        lua_setfield(state, -2, entry->name);
    }
    lua_pop(state, 1);
}
