#pragma once

#include "core/cProfileListener.h"
#include "core/tGlobalInstance.h"
#include "net/cLobbyInfo.h"
#include "net/cNetwork.h"

#include <memory>

class cProfile;

// The platform manager as the game sees it before the store client exists: it
// signs in the local user, keeps that user's profile and knows whether the
// platform's overlay is open. The network manager owns it.
class cPlatformManager : public cProfileListener, public tGlobalInstance<cPlatformManager>
{
public:
    cPlatformManager();
    ~cPlatformManager() override;

    // Creates and loads the local user's profile.
    void Init();
    void Update() {}
    cProfile* GetProfile() const { return mProfile.get(); }
    cLobbyInfo& GetLobbyInfo() { return mLobbyInfo; }

    void OnProfileLoaded(bool failed) override;
    void OnProfileSaved(bool failed) override {}

    // Counts toward the platform's achievements (event 6: destroyed buildings). Unknown
    // events are dropped.
    void ReportAchievementEvent(int event, int count)
    {
        if (event >= 0 && event < ACHIEVEMENT_EVENTS)
            mAchievementCounts[event] += count;
    }
    int GetAchievementCount(int event) const
    {
        return event >= 0 && event < ACHIEVEMENT_EVENTS ? mAchievementCounts[event] : 0;
    }

    // The controller of the signed-in user (0 to 3), and of the second local user in co-op.
    void SetActiveUserIndex(int controller);
    int GetActiveUserIndex() const { return mActiveUserIndex; }
    void SetSecondUserIndex(int controller);
    int GetSecondUserIndex() const { return mSecondUserIndex; }
    // What each controller is used for in play: 0 unused, 1 the player's, 2 one of two
    // co-op players'. Controllers outside 0 to 3 are ignored (and read 0).
    static constexpr int CONTROLLER_COUNT = 4;
    void SetControllerUsage(int controller, int usage);
    int GetControllerUsage(int controller) const;
    // While set (a platform dialog is up), the title screen takes no controller input.
    bool IsBlocked() const { return mBlocked; }
    void SetBlocked(bool blocked) { mBlocked = blocked; }

    bool mOverlayShown = false;

private:
    static constexpr int ACHIEVEMENT_EVENTS = 32;
    int mActiveUserIndex = 0;
    int mSecondUserIndex = 1;
    int mControllerUsage[CONTROLLER_COUNT] = {};
    bool mBlocked = false;
    int mAchievementCounts[ACHIEVEMENT_EVENTS] = {};
    cNetwork mNetwork;
    cLobbyInfo mLobbyInfo;
    std::unique_ptr<cProfile> mProfile;
};
