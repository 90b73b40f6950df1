/*
 * Checks how cLobbyInfo cuts names to its fixed buffers and what state Reset leaves behind.
 */
#include "net/cLobbyInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(cLobbyInfo, NamesAreCutToFitAndAlwaysEnd)
{
    cLobbyInfo lobby;
    EXPECT_STREQ(lobby.mMe, "");
    EXPECT_STREQ(lobby.mOther, "");

    // Longer than both buffers, so each name ends up one char short of its buffer, which leaves
    // room for the terminator.
    const std::string longName(200, 'n');
    lobby.SetOther(longName.c_str());
    lobby.SetMe(longName.c_str());
    EXPECT_EQ(std::strlen(lobby.mOther), static_cast<size_t>(cLobbyInfo::OTHER_CHARS - 1));
    EXPECT_EQ(std::strlen(lobby.mMe), static_cast<size_t>(cLobbyInfo::ME_CHARS - 1));
    lobby.SetOther(nullptr);
    EXPECT_STREQ(lobby.mOther, "");
}

TEST(cLobbyInfo, ResetLeavesThePeerInNoSession)
{
    cLobbyInfo lobby;
    lobby.mIsHost = true;
    lobby.SetOther("Gunner");
    lobby.mGameType = 1;
    lobby.mGameMode = 1;
    lobby.mMapIndex = 5;
    lobby.mRole = 2;
    lobby.mDifficulty = 3;
    lobby.mIsReady = true;
    lobby.mIsOtherReady = true;
    lobby.Reset();
    EXPECT_FALSE(lobby.mIsHost);
    // Reset writes the text "0" into both names, whereas a new object starts with empty ones.
    EXPECT_STREQ(lobby.mMe, "0");
    EXPECT_STREQ(lobby.mOther, "0");
    EXPECT_EQ(lobby.mGameType + lobby.mGameMode + lobby.mMapIndex + lobby.mRole + lobby.mDifficulty, 0);
    EXPECT_FALSE(lobby.mIsReady);
    EXPECT_FALSE(lobby.mIsOtherReady);
}
