/*
 * Splits a console line into terminated strings packed one after another in a shared buffer, and
 * settles the kind of each as it goes. Parse walks the line once: it skips separators, copies an
 * argument's characters into mText, terminates them and has Classify read them back as an int, a
 * float or a string. The accessors look only at the stored kinds and values and do no parsing.
 * Text pointers to listed arguments lead into mText, which the next Parse reuses.
 */
#include "Vision/VArgList.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only plain decimal text counts as a number: strtof would also take "inf", "nan"
// and hexadecimal forms, which no console user means as numbers.
bool IsPlainNumber(const char* text, bool& hasFraction)
{
    hasFraction = false;
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    bool digits = false;
    for (; *p >= '0' && *p <= '9'; ++p)
        digits = true;
    if (*p == '.')
    {
        hasFraction = true;
        for (++p; *p >= '0' && *p <= '9'; ++p)
            digits = true;
    }
    if (!digits)
        return false;
    // An exponent needs a digit of its own: "1e5" passes and reads as a float, while "1e" and
    // "1e+" stay strings.
    if (*p == 'e' || *p == 'E')
    {
        hasFraction = true;
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (!(*p >= '0' && *p <= '9'))
            return false;
        while (*p >= '0' && *p <= '9')
            ++p;
    }
    return *p == '\0';
}
}

void VArgList::Clear()
{
    mCount = 0;
    mText[0] = '\0';
}

void VArgList::Classify(cArg& arg, bool quoted)
{
    arg.mKind = eKind::String;
    const char* text = mText + arg.mOffset;
    bool hasFraction = false;
    if (quoted || !IsPlainNumber(text, hasFraction))
        return;
    if (!hasFraction)
    {
        // strtoll reports overflow through errno but never clears it, so an older error has to be
        // wiped first.
        errno = 0;
        const long long value = std::strtoll(text, nullptr, 10);
        if (errno == 0 && value >= INT_MIN && value <= INT_MAX)
        {
            arg.mKind = eKind::Int;
            arg.mInt = static_cast<int>(value);
            arg.mFloat = static_cast<float>(value);
            return;
        }
    }
    // Whole numbers beyond int also land here: "3000000000" becomes a float. "1e999" overflows to
    // infinity and keeps the kind String.
    const float value = std::strtof(text, nullptr);
    if (std::isfinite(value))
    {
        arg.mKind = eKind::Float;
        arg.mFloat = value;
    }
}

bool VArgList::Parse(const char* commandLine)
{
    Clear();
    if (!commandLine || std::strlen(commandLine) > MAX_LINE_CHARS)
        return false;

    int out = 0;
    const char* p = commandLine;
    while (true)
    {
        while (IsSeparator(*p))
            ++p;
        if (*p == '\0')
            break;
        if (mCount == MAX_ARGS)
        {
            Clear();
            return false;
        }
        cArg& arg = mArgs[mCount];
        arg = cArg{};
        arg.mOffset = out;
        const bool quoted = *p == '"';
        if (quoted)
        {
            for (++p; *p != '"'; ++p)
            {
                if (*p == '\0')
                {
                    Clear();
                    return false;
                }
                // The backslash is skipped and the character after it copied, so an escaped quote
                // does not end the loop. Before other characters a backslash is kept as text.
                if (*p == '\\' && (p[1] == '"' || p[1] == '\\'))
                    ++p;
                if (static_cast<unsigned char>(*p) < 0x20 && *p != '\t')
                {
                    Clear();
                    return false;
                }
                mText[out++] = *p;
            }
            ++p;
        }
        else
        {
            for (; *p != '\0' && !IsSeparator(*p); ++p)
            {
                if (static_cast<unsigned char>(*p) < 0x20)
                {
                    Clear();
                    return false;
                }
                mText[out++] = *p;
            }
        }
        // At most 1024 copied characters and 32 terminators make 1056 bytes, which fits the
        // buffer's 1057. Classify needs the terminator in place.
        mText[out++] = '\0';
        Classify(arg, quoted);
        ++mCount;
    }
    return true;
}

const char* VArgList::GetArg(int index) const { return IsValid(index) ? mText + mArgs[index].mOffset : ""; }

bool VArgList::IsInt(int index) const { return IsValid(index) && mArgs[index].mKind == eKind::Int; }

bool VArgList::IsFloat(int index) const
{
    // Classify fills mFloat for ints as well, so AsFloat can serve both kinds.
    return IsValid(index) && (mArgs[index].mKind == eKind::Float || mArgs[index].mKind == eKind::Int);
}

bool VArgList::IsString(int index) const { return IsValid(index) && mArgs[index].mKind == eKind::String; }

int VArgList::AsInt(int index) const { return IsInt(index) ? mArgs[index].mInt : 0; }

float VArgList::AsFloat(int index) const { return IsFloat(index) ? mArgs[index].mFloat : 0.0f; }

const char* VArgList::AsString(int index) const { return IsString(index) ? GetArg(index) : ""; }
