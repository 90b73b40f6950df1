#pragma once

#include "net/cNetworkPlayerInfo.h"

#include <cstdint>

// What the peers of a session agreed on: this peer's role, the level, difficulty and
// ranked mode, and one information entry per player (entry 0 is the host). Owned by
// the network manager; the lobby messages fill it.
class cNetworkSessionSettings
{
public:
    static constexpr int PLAYER_INFO_COUNT = 4;

    // Script constants the menus use.
    static constexpr int ROLE_DRIVER = 1;
    static constexpr int ROLE_GUNNER = 2;
    static constexpr int DIFF_NORMAL = 2;
    static constexpr int RM_RANKED = 1;

    // The agreement ends with the session; who the players were stays.
    void ResetSession()
    {
        mRole = 0;
        mLevelIndex = -1;
        mDifficulty = 0;
        mGameType = 0;
    }

    // The first free entry (GUID value 0), or null when all four are taken.
    cNetworkPlayerInfo* FindFreePlayerInfo();
    cNetworkPlayerInfo* GetPlayerInfo(uint32_t index)
    {
        return index < static_cast<uint32_t>(PLAYER_INFO_COUNT) ? &mPlayerInfos[index] : nullptr;
    }

    int mRole = 0;
    int mLevelIndex = -1;
    int mDifficulty = 0;
    int mGameType = 0;
    cNetworkPlayerInfo mPlayerInfos[PLAYER_INFO_COUNT];
    int mPlayerInfoCount = PLAYER_INFO_COUNT;
};
