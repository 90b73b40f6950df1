#pragma once
#include <cstdint>

// One row of the level table: what the menus, the loading screen and the states need to
// know of a level. Fixed text fields, as the table is static data.
struct cLevelInfo
{
    static constexpr int TEXT_CHARS = 64;
    static constexpr int32_t NO_BRIEFING_TEXT = 1706;   // the missing-text id

    cLevelInfo() = default;
    // Each text field is cleared, then filled from its source (at most 63 characters); a null
    // source leaves it empty. The lists are stored as they come.
    cLevelInfo(const char* name, const char* displayName, const char* scenePath, const char* ambientMusic,
               const char* actionMusic, const char* briefingImage, int32_t briefingTextId,
               const char* const* const* preloadLists);

    char mName[TEXT_CHARS] = {};             // short name, also the command-line word
    char mDisplayName[TEXT_CHARS] = {};
    char mScenePath[TEXT_CHARS] = {};        // without extension, relative to the data folder
    char mAmbientMusic[TEXT_CHARS] = {};
    char mActionMusic[TEXT_CHARS] = {};
    char mBriefingImage[TEXT_CHARS] = {};    // texture shown while the level loads; empty for none
    int32_t mBriefingTextId = 0;             // first briefing line
    // Assets to preload: list 0 for the start of the level, list i + 1 for checkpoint i. Each
    // list is a null-terminated array of paths; the table of lists ends in null. Static data.
    const char* const* const* mPreloadLists = nullptr;
};
