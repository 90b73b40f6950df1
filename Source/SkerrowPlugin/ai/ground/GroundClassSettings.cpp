#include "ai/ground/GroundClassSettings.h"

#include "MyGameManager.h"
#include "core/cSettingsDatabase.h"
#include "entities/cEntityClass.h"

#include <cstring>

cEntityClass* GroundClassSettings_Load(std::unique_ptr<cEntityClass> configuration)
{
    if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
        configuration->Load(*settings);
    return configuration.release();
}

const cLegacyKey* GroundClassSettings_FindLegacyKey(std::span<const cLegacyKey> rows, const char* key)
{
    if (!key)
        return nullptr;
    for (const cLegacyKey& row : rows)
        if (std::strcmp(key, row.mOld) == 0)
            return &row;
    return nullptr;
}
