#pragma once
#include <cstdint>

class VArchive;
class VisBaseEntity_cl;
class VString;

// Checks of the values a level record gives the unit classes. A bad value is logged
// with the entity and the field and replaced by the editor's default, so one broken
// field costs that field, not the unit.

// An enumeration index: inside [0, count) it is kept, else `fallback`.
int CheckedChoice(int32_t stored, int count, int fallback, const VisBaseEntity_cl& entity, const char* field);
// A float that must be a number: finite values are kept, else `fallback`.
float CheckedFloat(float stored, float fallback, const VisBaseEntity_cl& entity, const char* field);
