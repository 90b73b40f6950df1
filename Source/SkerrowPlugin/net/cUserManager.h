#pragma once

// The local users of the platform: which controllers are signed in and which one plays.
// On our store every user is online and every feature allowed. The platform's Init makes
// it and `cNetwork` owns it.
class cUserManager
{
public:
    virtual ~cUserManager() = default;
    bool IsUserOnline(int index) const { return true; }
    bool IsCurrentUserValid() const { return mCurrentUser >= mLowestUser && mCurrentUser <= mHighestUser; }
    bool CheckSinglePlayerFeature() const { return true; }
    bool IsOnline() const { return true; }
    bool IsExitRequested() const { return mExitFlagA || mExitFlagB; }
    void RequestExit() { mExitFlagB = true; }
    void Notify(int message) {}
    // Takes the values `cNetwork::ConfigureUsers` stored.
    [[nodiscard]] bool ApplyConfiguration() { return true; }

    int mLowestUser = 0;
    int mHighestUser = 4;
    bool mConfigFlag = false;
    int mUserCount = 4;
    int mCurrentUser = 0;
    bool mExitFlagA = false;
    bool mExitFlagB = false;
};
