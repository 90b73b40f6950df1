/*
 * Resets the lobby summary and writes its two names into fixed buffers.
 */
#include "net/cLobbyInfo.h"

#include <cstdio>

void cLobbyInfo::Reset()
{
    mIsHost = false;
    // Both names become the text "0", not an empty string as in a newly built object.
    SetMe("0");
    SetOther("0");
    mGameType = 0;
    mGameMode = 0;
    mMapIndex = 0;
    mRole = 0;
    mDifficulty = 0;
    mIsReady = false;
    mIsOtherReady = false;
}

// Null gives an empty name; at most 63 characters are kept here, 66 in SetOther.
void cLobbyInfo::SetMe(const char* name) { snprintf(mMe, sizeof(mMe), "%s", name ? name : ""); }
void cLobbyInfo::SetOther(const char* name) { snprintf(mOther, sizeof(mOther), "%s", name ? name : ""); }
