#pragma once

class cControlCurve;
class cSettingsGroup;
class cSoundTemplate;

// Settings readers the vehicle classes share; a key the group lacks keeps the field.

// The curve's eleven points; with finitePoints a point that is not a number reads as 100.
void ClassSettings_ReadCurve(const cSettingsGroup& group, const char* key, cControlCurve& curve, bool finitePoints);
// The sound event the key names; an empty name keeps the sound.
void ClassSettings_ReadEngineSound(const cSettingsGroup& group, const char* key, cSoundTemplate& sound);
