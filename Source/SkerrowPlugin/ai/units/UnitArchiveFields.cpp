/*
 * Validates single values from a level record, passing good ones through and logging and replacing
 * bad ones.
 */
#include "ai/units/UnitArchiveFields.h"

#include "core/DebugLog.h"

#include "Vision/VisBaseEntity_cl.h"

#include <cmath>

int CheckedChoice(int32_t stored, int count, int fallback, const VisBaseEntity_cl& entity, const char* field)
{
    // With a count of 3, 0 to 2 pass, while -1 and 3 give the fallback.
    if (stored >= 0 && stored < count)
        return stored;
    DebugLog("Entity %s: %s %d is not one of its %d choices, %d used", entity.GetObjectKey(), field,
             static_cast<int>(stored), count, fallback);
    return fallback;
}

float CheckedFloat(float stored, float fallback, const VisBaseEntity_cl& entity, const char* field)
{
    // Infinities are replaced as well, not just NaN.
    if (std::isfinite(stored))
        return stored;
    DebugLog("Entity %s: %s is not a number, %g used", entity.GetObjectKey(), field, static_cast<double>(fallback));
    return fallback;
}
