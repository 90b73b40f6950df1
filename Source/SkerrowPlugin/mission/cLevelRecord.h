#pragma once

// One row of the level table: what the menus, the loading screen and the states
// need to know of a level. Fixed text fields, as the table is static data.
struct cLevelRecord
{
    static constexpr int TEXT_CHARS = 64;

    char mName[TEXT_CHARS] = {};             // short name, also the command-line word
    char mDisplayName[TEXT_CHARS] = {};
    char mScenePath[TEXT_CHARS] = {};
    char mMusicNames[2][TEXT_CHARS] = {};
    char mLoadingPicture[TEXT_CHARS] = {};   // texture path shown while the level loads
    int mDescriptionTextId = 0;              // localised text of the loading screen
    // Assets to preload: list 0 for the start of the level, list i + 1 for checkpoint i. Each
    // list is a null-terminated array of paths; the table of lists ends in null. Static data.
    const char* const* const* mCheckpointAssets = nullptr;
};
