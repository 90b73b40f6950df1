#include "mission/cLevelTable.h"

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

int GetLevelCount() { return gLevelCount; }

const cLevelRecord* GetLevelRecord(int index)
{
    if (index < 0 || index >= gLevelCount)
        return nullptr;
    return &gLevels[index];
}
