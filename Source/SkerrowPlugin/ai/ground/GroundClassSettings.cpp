/*
 * Scans the rows from the first on, so of two with the same old key the earlier wins.
 */
#include "ai/ground/GroundClassSettings.h"

#include <cstring>

const cLegacyKey* GroundClassSettings_FindLegacyKey(std::span<const cLegacyKey> rows, const char* key)
{
    if (!key)
        return nullptr;
    for (const cLegacyKey& row : rows)
        if (std::strcmp(key, row.mOld) == 0)
            return &row;
    return nullptr;
}
