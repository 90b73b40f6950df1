#include "core/cSettingsOverrides.h"

#include <cstring>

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
