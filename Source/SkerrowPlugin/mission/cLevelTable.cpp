#include "mission/cLevelTable.h"

#include <cstdio>

namespace
{
cLevelRecord gLevels[cLevelTable::MAX_LEVELS];
int gLevelCount = 0;

// Rows may come from data files: a field that fills its array still ends in a NUL.
void TerminateTexts(cLevelRecord& level)
{
    char* texts[] = {level.mName, level.mDisplayName, level.mScenePath, level.mMusicNames[0],
                     level.mMusicNames[1], level.mLoadingPicture};
    for (char* text : texts)
        text[cLevelRecord::TEXT_CHARS - 1] = '\0';
}
}

bool cLevelTable::SetLevels(const cLevelRecord* records, int count)
{
    if (count < 0 || count > MAX_LEVELS || (count > 0 && !records))
        return false;
    for (int i = 0; i < count; ++i)
    {
        gLevels[i] = records[i];
        TerminateTexts(gLevels[i]);
    }
    gLevelCount = count;
    return true;
}

void cLevelTable::Clear() { gLevelCount = 0; }

namespace
{
// What the outpost level shows first, and what its one checkpoint adds.
const char* const OUTPOST_START_ASSETS[] = {"data\\level\\asset\\objects\\crate.Model",
                                            "data\\level\\asset\\objects\\fuel_barrel.Model",
                                            "data\\level\\asset\\buildings\\warehouse.Model", nullptr};
const char* const OUTPOST_CHECKPOINT0_ASSETS[] = {"data\\level\\asset\\buildings\\watchtower.Model", nullptr};
const char* const* const OUTPOST_ASSETS[] = {OUTPOST_START_ASSETS, OUTPOST_CHECKPOINT0_ASSETS, nullptr};

void CopyText(char (&field)[cLevelRecord::TEXT_CHARS], const char* text) { snprintf(field, sizeof(field), "%s", text); }
}

bool cLevelTable::SetGameLevels()
{
    cLevelRecord outpost;
    CopyText(outpost.mName, "outpost");
    CopyText(outpost.mDisplayName, "Outpost");
    CopyText(outpost.mScenePath, "data\\level\\outpost\\outpost");
    CopyText(outpost.mLoadingPicture, "data\\menu\\asset\\loading\\outpost.dds");
    outpost.mCheckpointAssets = OUTPOST_ASSETS;
    return SetLevels(&outpost, 1);
}

int GetLevelCount() { return gLevelCount; }

const cLevelRecord* GetLevelRecord(int index)
{
    if (index < 0 || index >= gLevelCount)
        return nullptr;
    return &gLevels[index];
}
