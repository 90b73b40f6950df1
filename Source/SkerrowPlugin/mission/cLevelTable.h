#pragma once

#include "mission/cLevelRecord.h"  // callers read the rows' fields

// The table of playable levels, addressed by row index. It is filled once by
// whoever owns the level data (and by tests); rows stay at fixed addresses, so
// a row pointer held as the current level stays valid while the table lives.
class cLevelTable
{
public:
    static constexpr int MAX_LEVELS = 64;

    // Replaces every row; false (table unchanged) for a negative count, more rows
    // than fit, or no rows given for a positive count.
    [[nodiscard]] static bool SetLevels(const cLevelRecord* records, int count);
    static void Clear();
    // The game's own levels; the plug-in's start puts them in the table.
    [[nodiscard]] static bool SetGameLevels();
};

int GetLevelCount();
// Null outside 0 .. GetLevelCount() - 1.
const cLevelRecord* GetLevelRecord(int index);
