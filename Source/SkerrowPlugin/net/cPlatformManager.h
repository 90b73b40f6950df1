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

    bool mOverlayShown = false;

private:
    static constexpr int ACHIEVEMENT_EVENTS = 32;
    int mAchievementCounts[ACHIEVEMENT_EVENTS] = {};
    cNetwork mNetwork;
    cLobbyInfo mLobbyInfo;
    std::unique_ptr<cProfile> mProfile;
};
