/*
 * Turns one line of text into a function name and a list of literal values, refusing anything that
 * would need evaluating. Parse walks a single cursor over the text and hands it by reference to
 * the helpers, which each move it past the piece they accept. A result counts only when the cursor
 * ends on the terminator, and after a failure the name and values may be partly filled, so use
 * them only after true.
 */
#include "mission/cRemoteCallText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// The cast matters: the ctype functions are undefined for negative values, which a plain char
// holding a non-ASCII byte can be.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
void SkipBlanks(const char*& at)
{
    while (*at == ' ' || *at == '\t')
        ++at;
}

// Expects the cursor on the opening quote; the other kind of quote may appear inside unescaped.
bool ParseString(const char*& at, VScriptValue& value)
{
    const char quote = *at++;
    VString text;
    while (*at && *at != quote)
    {
        char c = *at++;
        if (c == '\\')
        {
            switch (*at)
            {
            case 'n': c = '\n'; break;
            case 't': c = '\t'; break;
            case '\\': case '"': case '\'': c = *at; break;
            // Also catches a backslash as the last character, so the cursor never steps past the
            // terminator.
            default: return false;
            }
            ++at;
        }
        else if (c == '\n' || c == '\r')
            return false;
        text += c;
    }
    // The loop also stops at the end of the text, which means the string was never closed.
    if (*at != quote)
        return false;
    ++at;
    value.mType = VScriptValue::STRING;
    value.mText = text;
    return true;
}

bool ParseNumber(const char*& at, VScriptValue& value)
{
    const char* start = at;
    if (*at == '-' || *at == '+')
        ++at;
    bool digits = false;
    // Dots are not counted here: "1.2.3" passes this scan and fails later, when strtod stops after
    // "1.2".
    for (; std::isdigit(static_cast<unsigned char>(*at)) || *at == '.'; ++at)
        digits = digits || *at != '.';
    if (digits && (*at == 'e' || *at == 'E'))
    {
        ++at;
        if (*at == '-' || *at == '+')
            ++at;
        // An exponent needs a digit, so "1e" and "1e+" are refused.
        if (!std::isdigit(static_cast<unsigned char>(*at)))
            return false;
        while (std::isdigit(static_cast<unsigned char>(*at)))
            ++at;
    }
    if (!digits)
        return false;
    char buffer[64];
    const size_t length = static_cast<size_t>(at - start);
    // At most 63 characters, which leaves room for the terminator.
    if (length >= sizeof(buffer))
        return false;
    std::memcpy(buffer, start, length);
    buffer[length] = '\0';
    char* end = nullptr;
    const double number = std::strtod(buffer, &end);
    // strtod must use up the whole copy, and an overflow such as 1e999 gives infinity, which is
    // refused.
    if (end != buffer + length || !std::isfinite(number))
        return false;
    value.mType = VScriptValue::NUMBER;
    value.mNumber = number;
    return true;
}

// Compares the whole word, so "trueish" (7 characters) is no boolean and a bare variable name
// fails.
bool ParseWord(const char*& at, VScriptValue& value)
{
    const char* start = at;
    while (IsNameChar(*at))
        ++at;
    const size_t length = static_cast<size_t>(at - start);
    if (length == 4 && std::strncmp(start, "true", 4) == 0)
        value = {VScriptValue::BOOLEAN, 1.0, VString()};
    else if (length == 5 && std::strncmp(start, "false", 5) == 0)
        value = {VScriptValue::BOOLEAN, 0.0, VString()};
    else if (length == 3 && std::strncmp(start, "nil", 3) == 0)
        value = {VScriptValue::NIL, 0.0, VString()};
    else
        return false;
    return true;
}
}

bool cRemoteCallText::Parse(const char* text, VString& error)
{
    // Clears the last result first, so one object can parse several texts.
    mFunction.Reset();
    mValues.clear();
    if (!text || std::strlen(text) > static_cast<size_t>(MAX_TEXT_CHARS))
    {
        error = "a remote call is a function name with literal arguments of at most 1024 characters";
        return false;
    }
    const char* at = text;
    SkipBlanks(at);
    const char* name = at;
    if (!IsNameStart(*at))
    {
        error.Format("\"%.80s\" is not a function name with literal arguments", text);
        return false;
    }
    while (IsNameChar(*at))
        ++at;
    const int nameLength = static_cast<int>(at - name);
    if (nameLength > MAX_NAME_CHARS)
    {
        error.Format("the function name of \"%.80s\" is longer than %d characters", text, MAX_NAME_CHARS);
        return false;
    }
    mFunction = VString(name, nameLength);
    SkipBlanks(at);
    // The brackets are optional: "Reinforce" alone gives the same result as "Reinforce()".
    if (*at == '(')
    {
        ++at;
        SkipBlanks(at);
        while (*at != ')')
        {
            VScriptValue value;
            const bool parsed = (*at == '"' || *at == '\'') ? ParseString(at, value)
                                : IsNameStart(*at)            ? ParseWord(at, value)
                                                              : ParseNumber(at, value);
            // The limit is tested before storing, so a 17th argument fails even when it is well
            // formed.
            if (!parsed || static_cast<int>(mValues.size()) >= MAX_ARGUMENTS)
            {
                error.Format("\"%.80s\": arguments are at most %d numbers, quoted strings, true, false or nil", text,
                             MAX_ARGUMENTS);
                return false;
            }
            mValues.push_back(value);
            SkipBlanks(at);
            if (*at == ',')
            {
                ++at;
                SkipBlanks(at);
                // Without this test "f(1,)" would leave the loop as a valid call with one
                // argument.
                if (*at == ')')
                {
                    error.Format("\"%.80s\" ends its arguments with a comma", text);
                    return false;
                }
            }
            else if (*at != ')')
                break;
        }
        // Reached by "f(1 2)" or an unclosed "f(1", where neither a comma nor a bracket follows
        // the value.
        if (*at != ')')
        {
            error.Format("\"%.80s\" is not a function name with literal arguments", text);
            return false;
        }
        ++at;
        SkipBlanks(at);
    }
    // Anything left over, such as the semicolon in "f(1);", makes the whole text invalid.
    if (*at != '\0')
    {
        error.Format("\"%.80s\" is not a function name with literal arguments", text);
        return false;
    }
    return true;
}
