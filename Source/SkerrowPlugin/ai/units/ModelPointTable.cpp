/*
 * Looks up the three points of a vehicle model by its file stem and caches them in a fixed array.
 * A lookup searches the cached rows first and reads the settings only on a miss, so changed
 * settings show up only after ModelPointTable_Clear.
 */
#include "ai/units/ModelPointTable.h"

#include "MyGameManager.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int MAX_ROWS = 64;
cModelPointRow gRows[MAX_ROWS];
int gRowCount = 0;

// "data\units\gunship.Model" -> "gunship", lower case; false when it does not fit.
bool StemOf(const char* path, char (&stem)[64])
{
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            start = p + 1;
    // The stem ends at the first dot, so "tank.low.Model" gives "tank". At most 63 characters fit
    // beside the terminator.
    size_t length = 0;
    while (start[length] && start[length] != '.')
        ++length;
    if (length == 0 || length >= sizeof(stem))
        return false;
    for (size_t i = 0; i < length; ++i)
        stem[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(start[i])));
    stem[length] = '\0';
    return true;
}
}

const cModelPointRow* ModelPointTable_Find(const char* modelPath)
{
    char stem[64] = {};
    if (!modelPath || !StemOf(modelPath, stem))
        return nullptr;
    for (int i = 0; i < gRowCount; ++i)
        if (std::strcmp(gRows[i].mStem, stem) == 0)
            return &gRows[i];
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    char groupName[96];
    std::snprintf(groupName, sizeof(groupName), "ModelPoints_%s", stem);
    // With all 64 rows in use, a new model gets null while cached ones are still found. Misses are
    // not cached, so the settings are asked again each time.
    if (!settings || !settings->HasGroup(groupName) || gRowCount >= MAX_ROWS)
        return nullptr;
    cSettingsGroup& group = settings->GetGroup(groupName);
    cModelPointRow row;
    std::memcpy(row.mStem, stem, sizeof(row.mStem));
    // A row needs all three points: half a row would put soldiers at the model's origin.
    if (!group.GetVector3("A", &row.mA) || !group.GetVector3("B", &row.mB) || !group.GetVector3("C", &row.mC))
        return nullptr;
    gRows[gRowCount] = row;
    return &gRows[gRowCount++];
}

// Only the count is reset. Row pointers handed out earlier then refer to slots that later lookups
// overwrite, so they must not be kept across a clear.
void ModelPointTable_Clear() { gRowCount = 0; }
