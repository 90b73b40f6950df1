/*
 * Keeps one process-wide list of settings lines, loads each into a database as a text of its own,
 * and tells whether a line names a given group and key. Setting the list replaces the earlier one
 * whole.
 */
#include "core/cSettingsOverrides.h"

#include <cstring>
#include <strings.h>

#include "core/cSettingsDatabase.h"

namespace
{
std::vector<VString>& SettingsOverrideLines()
{
    static std::vector<VString> lines;
    return lines;
}
}  // namespace

void SettingsOverrides_Set(const std::vector<VString>& lines) { SettingsOverrideLines() = lines; }

void SettingsOverrides_Apply(cSettingsDatabase& settings)
{
    for (const VString& line : SettingsOverrideLines())
        settings.LoadText(line.AsChar(), std::strlen(line.AsChar()), "--setting");
}

bool SettingsOverrides_Covers(const char* group, const char* key)
{
    if (!group || !key)
        return false;
    const size_t groupLength = std::strlen(group);
    const size_t keyLength = std::strlen(key);
    // Each line reads "Group.Key = \"value\"".
    for (const VString& line : SettingsOverrideLines())
    {
        const char* text = line.AsChar();
        // The name ends at the first blank. "Video.Width" needs 5 + 1 + 5 characters; testing that
        // length first keeps the indexing below inside the line.
        const char* nameEnd = std::strchr(text, ' ');
        if (nameEnd && static_cast<size_t>(nameEnd - text) == groupLength + 1 + keyLength &&
            strncasecmp(text, group, groupLength) == 0 && text[groupLength] == '.' &&
            strncasecmp(text + groupLength + 1, key, keyLength) == 0)
            return true;
    }
    return false;
}
