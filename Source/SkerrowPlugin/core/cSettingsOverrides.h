#pragma once
#include <vector>

#include "Vision/VString.h"

class cSettingsDatabase;

// Development overrides from the command line: settings lines laid over the main settings
// each time they load, after the files.
void SettingsOverrides_Set(const std::vector<VString>& lines);
void SettingsOverrides_Apply(cSettingsDatabase& settings);
