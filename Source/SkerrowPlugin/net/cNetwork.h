#pragma once

#include "core/iUserNameQuery.h"
#include "net/cPropertyList.h"

#include <cstdint>
#include <memory>

class cPeerInfo;
class cPlatform;
class cSession;
class cUserManager;
class iNetworkGame;

// The platform session object: starts the platform, keeps the session settings, the
// registered property names, the window of found lobbies the menus read, the session
// and its peer table, and walks the session states. The platform manager owns it; the
// platform reports through its owner.
class cNetwork : public iUserNameQuery
{
public:
    enum eState
    {
        STATE_CONSTRUCTED = 0,
        STATE_READY = 1,
        STATE_CREATING = 2,
        STATE_IN_SESSION = 3,
        STATE_CREATE_FAILED = 4,
        STATE_LEAVING = 5,
        STATE_SEARCHING = 6,
        STATE_SEARCH_DONE = 7,
        STATE_JOINING = 8,
        STATE_JOIN_FAILED = 9,
    };
    static constexpr int MAX_PROPERTY_NAMES = 16;
    static constexpr int WINDOW_SIZE = 20;
    static constexpr int MAX_PEERS = 16;

    explicit cNetwork(iNetworkGame* owner);
    ~cNetwork() override;
    cNetwork(const cNetwork&) = delete;
    cNetwork& operator=(const cNetwork&) = delete;
    static cNetwork* Instance() { return sInstance; }

    [[nodiscard]] bool InitPlatform();
    [[nodiscard]] bool ConfigureUsers(int lowest, int highest, bool flag, int count);
    void AddPropertyName(const char* name, int defaultValue);
    int GetPropertyNameCount() const { return mPropertyNameCount; }
    const char* GetPropertyName(int index) const;

    void ClearSettings() { mSettings.Clear(); }
    void AddSetting(const char* key, const char* value, int kind) { (void)mSettings.Add(key, value, kind); }
    const cPropertyList& GetSettings() const { return mSettings; }

    // 0 creating; 1 no session object; 2 or 3 the lobby could not be asked for.
    int CreateSession(int argument);
    void SearchSessions(int filterByLevel, float skill);
    void ClearSearch();
    int GetNumFoundLobbies() const;
    const cPropertyList* GetFoundLobbyInfo(int index);
    void JoinFoundLobby(int index);
    void LeaveSession();
    void SetState(int state, int argument = 0);
    int GetState() const { return mState; }
    void Update();
    void Shutdown();

    // Peer table.
    void AddPeer(cPeerInfo* peer);
    void RemovePeer(int index);
    void MovePeer(cPeerInfo* peer, int index);
    void PeersChanged();
    cPeerInfo* GetPeer(int index) const;
    int GetPeerCount() const { return mPeerCount; }
    cPeerInfo* GetLocalPeer() const { return mLocalPeer; }
    cPeerInfo* GetCurrentPeer() const { return mCurrentPeer; }

    iNetworkGame* GetOwner() const { return mOwner; }
    cPlatform* GetPlatform() const { return mPlatform.get(); }
    cSession* GetSession() const { return mSession.get(); }
    cUserManager* GetUserManager() const { return mUserManager.get(); }
    void SetUserManager(std::unique_ptr<cUserManager> users);
    bool IsInitialised() const { return mInitialised; }

    // The profile's file is named after the signed-in user's id.
    void QueryUserName(char (&name)[NAME_BUFFER_SIZE]) const override;

private:
    static cNetwork* sInstance;

    int mState = STATE_CONSTRUCTED;
    iNetworkGame* mOwner;
    std::unique_ptr<cPlatform> mPlatform;
    std::unique_ptr<cSession> mSession;
    cPropertyList mSettings;
    VString mPropertyNames[MAX_PROPERTY_NAMES];
    int mPropertyDefaults[MAX_PROPERTY_NAMES] = {};
    int mPropertyNameCount = 0;
    std::unique_ptr<cUserManager> mUserManager;
    cPropertyList mWindow[WINDOW_SIZE];
    int mWindowStart = -1;
    bool mInitialised = false;
    cPeerInfo* mPeers[MAX_PEERS] = {};
    int mPeerCount = 0;
    cPeerInfo* mCurrentPeer = nullptr;
    cPeerInfo* mLocalPeer = nullptr;
};
