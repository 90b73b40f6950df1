#pragma once

#include "core/tGlobalInstance.h"

#include <cstdint>
#include <memory>

class cPlatformManager;

// The network play manager as the game flow sees it before network play exists:
// always a local game that is never held back by other peers. It owns the
// platform manager, which signs the local user in. The game manager owns it; the
// game flow reaches it through Instance().
class cNetworkManager : public tGlobalInstance<cNetworkManager>
{
public:
    // Network states.
    static constexpr int STATE_SCENE_LOADING = 3;
    static constexpr int STATE_LOADED_WAITING = 4;
    static constexpr int STATE_IN_GAME = 5;
    static constexpr int STATE_LEVEL_LOADING = 6;
    static constexpr int STATE_NO_SESSION = 7;

    cNetworkManager();
    ~cNetworkManager();

    void Init();
    void StepUpdate();
    void UpdatePlatform();
    void FlushPackets() {}
    void ClearQueues() {}
    void SetState(int state);
    void SetLevelIndex(int levelIndex) { mLevelIndex = levelIndex; }

    int GetState() const { return mState; }
    uint32_t GetPlayStepCount() const { return mPlayStepCount; }
    uint32_t GetFrameNumber() const { return mFrameNumber; }
    int GetLevelIndex() const { return mLevelIndex; }
    int GetLocalPeerIndex() const { return 0; }
    int GetPlayerCount() const { return 0; }
    bool IsHost() const { return true; }
    cPlatformManager* GetPlatformManager() const { return mPlatformManager.get(); }

private:
    int mState = STATE_NO_SESSION;
    uint32_t mPlayStepCount = 0;  // consecutive steps in state 5
    uint32_t mFrameNumber = 0;
    int mLevelIndex = -1;
    std::unique_ptr<cPlatformManager> mPlatformManager;
};
