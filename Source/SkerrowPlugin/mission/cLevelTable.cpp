/*
 * Keeps the level table in a fixed static array with a row count, and answers lookups by name,
 * index and address within that count. The table is filled by copying, either from a caller's
 * records or from the built-in rows, which pass through the same SetLevels. Further functions
 * translate a row into its place in the campaign and into its leaderboard pair, which can be
 * handed on to the platform manager. Until one of the fill calls succeeds the table is empty and
 * lookups find nothing.
 */
#include "mission/cLevelTable.h"
#include "mission/LevelBoards.h"

#include "states/cGameState.h"
#include "net/cPlatformManager.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <strings.h>

namespace
{
// GetLevelInfo hands out addresses inside this array. Refilling overwrites the rows in place, so a
// pointer kept across SetLevels shows the new row's data. After Clear the old contents remain, but
// lookups no longer reach them.
cLevelInfo gLevels[cLevelTable::MAX_LEVELS];
int gLevelCount = 0;

// Rows may come from data files: a field that fills its array still ends in a NUL.
void TerminateTexts(cLevelInfo& level)
{
    // A text field added to cLevelInfo must be added here too, or a full one could be read past
    // its end.
    char* texts[] = {level.mName, level.mDisplayName, level.mScenePath, level.mAmbientMusic,
                     level.mActionMusic, level.mBriefingImage};
    for (char* text : texts)
        text[cLevelInfo::TEXT_CHARS - 1] = '\0';
}
}

bool cLevelTable::SetLevels(const cLevelInfo* records, int count)
{
    // Everything is checked before the first write, so a refused call leaves the previous table
    // intact. A count of 0 is accepted even with null records and empties the table.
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
// The position decides the meaning, so a further checkpoint's list belongs directly before the
// closing null.
const char* const* const OUTPOST_ASSETS[] = {OUTPOST_START_ASSETS, OUTPOST_CHECKPOINT0_ASSETS, nullptr};

// Each level's leaderboards among the store's boards, single player and co-op: the
// campaign's in its table order, then the outpost's pair after them.
struct cLevelBoards
{
    // Matched against the row's short name without regard to case, so moving rows does not disturb
    // the boards.
    const char* mLevel;
    int mBoard;
    int mCoopBoard;
};
// For the campaign the co-op board is the single-player one plus 14, as in 1 and 15 or 13 and 27.
// The outpost has 28 and 29 instead, so both numbers are written out.
constexpr cLevelBoards LEVEL_BOARDS[] = {
    {"afg2", 1, 15},  {"ira1", 2, 16},  {"som3", 3, 17},  {"ira2", 4, 18},  {"afg1", 5, 19},
    {"afg3", 6, 20},  {"afg4", 7, 21},  {"ira3", 8, 22},  {"som1", 9, 23},  {"som2", 10, 24},
    {"col1", 11, 25}, {"col2", 12, 26}, {"col4", 13, 27}, {"outpost", 28, 29},
};

constexpr const char* MUSIC_A = "TEST/MUSIC_AFG1_A";
constexpr const char* MUSIC_C = "TEST/MUSIC_AFG1_C";
constexpr int32_t NO_TEXT = cLevelInfo::NO_BRIEFING_TEXT;
// The outpost's description is one of the game's own texts, past the named ids.
constexpr int32_t OUTPOST_DESCRIPTION_TEXT = 2219;

// Rows 0-15 keep the indices the command line, the menus and peers use. The campaign rows'
// own data is not shipped with this game: their scenes fail to load with a message.
const cLevelInfo& Row(int row)
{
    // Built on the first call; the constructor copies the texts into each row, while the preload
    // lists stay pointers to static data.
    static const cLevelInfo ROWS[] = {
        {"debug_menu", "TEST MENU", "debug_menu", "debug_menu", "debug_menu", nullptr, NO_TEXT, nullptr},
        {"afg2", "Afghan 2", "data\\level\\afg2\\afg2", MUSIC_A, MUSIC_C, "data\\gui\\briefing\\afg2_briefing.dds", 71, nullptr},
        {"ira1", "Iraq 1", "data\\level\\ira1\\ira1", MUSIC_A, MUSIC_C, "data\\gui\\briefing\\ira1_briefing.dds", 766, nullptr},
        {"som3", "Somalia 3", "data\\level\\som3\\som3", MUSIC_A, MUSIC_C, "data\\gui\\briefing\\som3_briefing.dds", 1023, nullptr},
        {"ira2", "Iraq 2", "data\\level\\ira2\\ira2", MUSIC_A, MUSIC_C, "data\\gui\\briefing\\ira2_briefing.dds", 847, nullptr},
        {"afg1", "Afghan 1", "data\\level\\afg1\\afg1", MUSIC_A, MUSIC_C, "data\\gui\\briefing\\afg1_briefing.dds", 1, nullptr},
        {"afg3", "Afghan 3", "data\\level\\afg3\\afg3", MUSIC_A, MUSIC_C, "data\\gui\\briefing\\afg3_briefing.dds", 461, nullptr},
        {"afg4", "Afghan 4", "data\\level\\afg4\\afg4", MUSIC_A, MUSIC_C, "data\\gui\\briefing\\afg4_briefing.dds", 369, nullptr},
        {"ira3", "Iraq 3", "data\\level\\ira3\\ira3", MUSIC_A, MUSIC_C, "data\\gui\\briefing\\ira3_briefing.dds", 1121, nullptr},
        {"som1", "Somalia 1", "data\\level\\som1\\som1", MUSIC_A, MUSIC_C, "data\\gui\\briefing\\som1_briefing.dds", 160, nullptr},
        {"som2", "Somalia 2", "data\\level\\som2\\som2", MUSIC_A, MUSIC_C, "data\\gui\\briefing\\som2_briefing.dds", 663, nullptr},
        {"col1", "Colombia 1", "data\\level\\col1\\col1", MUSIC_A, MUSIC_C, "data\\gui\\briefing\\col1_briefing.dds", 277, nullptr},
        {"col2", "Colombia 2", "data\\level\\col2\\col2", MUSIC_A, MUSIC_C, "data\\gui\\briefing\\col2_briefing.dds", 919, nullptr},
        {"col4", "Colombia 4", "data\\level\\col4\\col4", MUSIC_A, MUSIC_C, "data\\gui\\briefing\\col4_briefing.dds", 560, nullptr},
        {"HOST", "HOST", "data\\level\\afg1\\afg1", MUSIC_A, MUSIC_C, "data\\gui\\briefing\\afg1_briefing.dds", NO_TEXT, nullptr},
        {"PEER", "PEER", "data\\level\\afg1\\afg1", MUSIC_A, MUSIC_C, "data\\gui\\briefing\\afg1_briefing.dds", NO_TEXT, nullptr},
        {"outpost", "Outpost", "data\\level\\outpost\\outpost", MUSIC_A, MUSIC_C, "data\\menu\\asset\\loading\\outpost.dds", OUTPOST_DESCRIPTION_TEXT, OUTPOST_ASSETS},
    };
    // Ties the row count to the constant that GAME_ROW_COUNT is derived from: adding a row without
    // moving the constant stops the build. The index below is not checked, so callers must stay
    // under GAME_ROW_COUNT.
    static_assert(std::size(ROWS) == cLevelTable::OWN_LEVELS_FIRST_ROW + 1);
    return ROWS[row];
}
constexpr int GAME_ROW_COUNT = cLevelTable::OWN_LEVELS_FIRST_ROW + 1;

// The campaign's order of play, by row.
constexpr int CAMPAIGN_NUMBERS[cLevelTable::CAMPAIGN_LAST_ROW + 1] = {0, 2, 9, 12, 10, 1, 6, 5, 13, 3, 8, 4, 11, 7};

// Taking the array by reference keeps sizeof at the full 64 bytes, where a plain pointer would
// give the pointer's size. Longer text is cut to 63 characters plus the NUL, and the "%s" format
// copies percent signs in a name as ordinary text.
void CopyText(char (&field)[cLevelInfo::TEXT_CHARS], const char* text)
{
    std::memset(field, 0, sizeof(field));
    if (text)
        std::snprintf(field, sizeof(field), "%s", text);
}
}

cLevelInfo::cLevelInfo(const char* name, const char* displayName, const char* scenePath, const char* ambientMusic,
                       const char* actionMusic, const char* briefingImage, int32_t briefingTextId,
                       const char* const* const* preloadLists)
    : mBriefingTextId(briefingTextId), mPreloadLists(preloadLists)
{
    CopyText(mName, name);
    CopyText(mDisplayName, displayName);
    CopyText(mScenePath, scenePath);
    CopyText(mAmbientMusic, ambientMusic);
    CopyText(mActionMusic, actionMusic);
    CopyText(mBriefingImage, briefingImage);
}

bool cLevelTable::SetGameLevels()
{
    cLevelInfo rows[GAME_ROW_COUNT];
    for (int row = 0; row < GAME_ROW_COUNT; ++row)
        rows[row] = Row(row);
    // SetLevels makes its own copy, so the local rows may go out of scope; its false comes back
    // when the rows exceed MAX_LEVELS.
    return SetLevels(rows, GAME_ROW_COUNT);
}

int cLevelTable::FindLevel(const char* name)
{
    // Testing name in the loop condition makes a null name end at -1. Case is ignored, and of two
    // rows with the same name the lower one wins.
    for (int row = 0; name && row < gLevelCount; ++row)
        if (strcasecmp(name, gLevels[row].mName) == 0)
            return row;
    return -1;
}

int GetLevelCount() { return gLevelCount; }

const cLevelInfo* GetLevelInfo(int index)
{
    if (index < 0 || index >= gLevelCount)
        return nullptr;
    return &gLevels[index];
}

// Compares addresses, not contents: a copy of a row gives -1, even when its name is in the table.
int GetLevelIndex(const cLevelInfo* level)
{
    for (int row = 0; level && row < gLevelCount; ++row)
        if (level == &gLevels[row])
            return row;
    return -1;
}

int GetLevelCampaignNumber(const cLevelInfo* level)
{
    // Null stands for the level now being played. afg1 sits in row 5 and gets number 1, som3 in
    // row 3 gets 12; a row outside the campaign's bounds gives 0.
    const int row = GetLevelIndex(level ? level : cGameState::GetCurrentLevel());
    return row >= cLevelTable::CAMPAIGN_FIRST_ROW && row <= cLevelTable::CAMPAIGN_LAST_ROW ? CAMPAIGN_NUMBERS[row] : 0;
}

void GetLevelBoards(const cLevelInfo* level, int& board, int& coopBoard)
{
    // Set before the search, so a null or unlisted level, such as debug_menu, reports -1 for both.
    board = -1;
    coopBoard = -1;
    for (const cLevelBoards& entry : LEVEL_BOARDS)
        if (level && strcasecmp(level->mName, entry.mLevel) == 0)
        {
            board = entry.mBoard;
            coopBoard = entry.mCoopBoard;
            return;
        }
}

void SetPlatformLevelBoards(cPlatformManager* platform, const cLevelInfo* level)
{
    if (!platform || !level)
        return;
    // A level without boards is still passed on by name, with -1 twice.
    int board = -1, coopBoard = -1;
    GetLevelBoards(level, board, coopBoard);
    platform->SetLevelIndex(level->mName, board, coopBoard);
}
