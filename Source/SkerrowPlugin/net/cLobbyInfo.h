#pragma once

// The lobby summary the menu script shows and edits: who is in the session, its
// settings and who is ready. Embedded in the platform manager.
class cLobbyInfo
{
public:
    static constexpr int ME_CHARS = 64;      // terminator included
    static constexpr int OTHER_CHARS = 67;

    // The state of a peer that is in no session.
    void Reset();
    // Names longer than the fields are cut; the text always ends.
    void SetMe(const char* name);
    void SetOther(const char* name);

    bool mIsHost = false;
    char mMe[ME_CHARS] = {};
    char mOther[OTHER_CHARS] = {};
    int mGameType = 0;
    int mGameMode = 0;
    int mMapIndex = 0;
    int mRole = 0;
    int mDifficulty = 0;
    bool mIsReady = false;
    bool mIsOtherReady = false;
};
