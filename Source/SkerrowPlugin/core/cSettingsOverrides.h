#pragma once
#include <vector>

#include "Vision/VString.h"

class cSettingsDatabase;

// Development overrides from the command line: settings lines laid over the main settings
// each time they load, after the files.
void SettingsOverrides_Set(const std::vector<VString>& lines);
void SettingsOverrides_Apply(cSettingsDatabase& settings);
// Whether a command-line line sets that key: the menus' options then leave it as it is.
bool SettingsOverrides_Covers(const char* group, const char* key);
