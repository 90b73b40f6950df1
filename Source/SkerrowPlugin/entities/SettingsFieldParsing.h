#pragma once
#include <cstddef>

class VString;
class VisVector_cl;

// Helpers for settings values that pack several fields into one text ("20,Smoke,0/0/5").

// Effect names in settings are given without the folder the effect loader needs.
constexpr const char SETTINGS_EFFECT_FOLDER[] = "data\\effect\\";

// Copies a settings text into a fixed field, keeping at most `capacity - 1` characters.
void CopySettingsText(char* out, size_t capacity, const char* text);

// Splits at commas into at most `maxFields` fields (the last one keeps any further commas);
// returns how many were found. An empty value has no fields.
int SplitSettingsFields(const char* value, VString* fields, int maxFields);

// "x/y/z" as the settings reader takes it; components that do not read stay as they were,
// w becomes 1. False when not even x reads or a value is not finite.
bool ParseSettingsVector3(const char* text, VisVector_cl* out);

// "%f" as the settings reader takes it; false (and `out` untouched) when it does not read.
bool ParseSettingsFloat(const char* text, float* out);
