/*
 * Decides whether a file name from outside stays below the data roots. One function holds the
 * rules and answers with the reason for a refusal; the yes-or-no tests and the warning variants
 * all go through it, so they cannot disagree.
 */
#include "core/ScriptFileName.h"

#include "Vision/VPrintableText.h"
#include "Vision/VisError_cl.h"

#include <cstring>

namespace
{
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Why the name is refused, or null when it is fine.
const char* Refusal(const char* name, size_t length)
{
    if (!name || length == 0)
        return "an empty name";
    if (length > SCRIPT_FILE_NAME_MAX_CHARS)
        return "longer than 255 characters";
    // C string functions stop at a NUL and would not see the rest of the name.
    if (std::memchr(name, '\0', length))
        return "a NUL inside the name";
    if (IsSeparator(name[0]))
        return "an absolute path";
    // "C:..." and any other colon: a drive or a stream, never a data file.
    if (std::memchr(name, ':', length))
        return IsLetter(name[0]) && length > 1 && name[1] == ':' ? "a drive letter" : "a colon in the name";
    // Runs one step past the last character so that the final component is tested too. In "a/../b"
    // the component from 2 to 4 is refused; "..b" has three characters and passes.
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i < length && !IsSeparator(name[i]))
            continue;
        if (i - start == 2 && name[start] == '.' && name[start + 1] == '.')
            return "a \"..\" component";
        start = i + 1;
    }
    return nullptr;
}
}

bool ScriptFileName_IsSafe(const char* name, size_t length) { return Refusal(name, length) == nullptr; }

bool ScriptFileName_IsSafe(const char* name) { return name && ScriptFileName_IsSafe(name, std::strlen(name)); }

bool ScriptFileName_Check(const char* name, size_t length, const char* where)
{
    const char* refusal = Refusal(name, length);
    if (!refusal)
        return true;
    // A null name is refused as empty and shown as empty text.
    const std::string shown = VPrintableText(std::string_view(name ? name : "", name ? length : 0), 64);
    VisError_cl::Get().Warning("%s: file name \"%s\" refused (%s)", where ? where : "File name", shown.c_str(),
                               refusal);
    return false;
}

bool ScriptFileName_Check(const char* name, const char* where)
{
    return ScriptFileName_Check(name, name ? std::strlen(name) : 0, where);
}
