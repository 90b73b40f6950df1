#pragma once

#include "mission/cLevelInfo.h"  // callers read the rows' fields

// The table of playable levels, addressed by row index. The plug-in's start fills it with
// the game's rows (tests may put rows of their own); rows stay at fixed addresses, so a row
// pointer held as the current level stays valid while the table lives.
class cLevelTable
{
public:
    static constexpr int MAX_LEVELS = 64;
    // The game's rows: the menu entry, the campaign levels 1-13, the network test's host and
    // peer, then the levels this game ships, from row 16 on.
    static constexpr int CAMPAIGN_FIRST_ROW = 1;
    static constexpr int CAMPAIGN_LAST_ROW = 13;
    static constexpr int HOST_ROW = 14;
    static constexpr int PEER_ROW = 15;
    static constexpr int OWN_LEVELS_FIRST_ROW = 16;

    // Replaces every row; false (table unchanged) for a negative count, more rows
    // than fit, or no rows given for a positive count.
    [[nodiscard]] static bool SetLevels(const cLevelInfo* records, int count);
    static void Clear();
    // The game's own levels; the plug-in's start puts them in the table.
    [[nodiscard]] static bool SetGameLevels();
    // The row of that name (case ignored); -1 for none.
    static int FindLevel(const char* name);
};

int GetLevelCount();
// Null outside 0 .. GetLevelCount() - 1.
const cLevelInfo* GetLevelInfo(int index);
// The row a level pointer stands at; -1 for null or a pointer outside the table.
int GetLevelIndex(const cLevelInfo* level);
// The position of the row's level in the campaign (1-13) for the campaign rows, else 0;
// null asks for the current level (0 when none is chosen).
int GetLevelCampaignNumber(const cLevelInfo* level);
