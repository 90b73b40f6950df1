#pragma once

#include "Vision/VString.h"

#include <cstdint>

class cNetwork;
class cPropertyList;
class cSession;
class cUserManager;

// Everything that depends on the platform service: start and shutdown, the callback
// pump, overlay pages, the signed-in user, lobby search and join, statistics,
// achievements, leaderboards, the admission records and voice. `cNetwork` owns the one
// implementation and forwards the game's requests; answers come only from RunCallbacks.
class cPlatform
{
public:
    explicit cPlatform(cNetwork* network) : mNetwork(network) {}
    virtual ~cPlatform() = default;

    // Made by the platform factory; the only way `cNetwork` gets a platform.
    static cPlatform* Create(cNetwork* network);

    [[nodiscard]] virtual bool Init() = 0;
    virtual bool Shutdown() = 0;
    virtual void RunCallbacks() = 0;
    virtual void SetGamePort(uint16_t port) {}
    virtual void SetAuthPort(uint16_t port) {}

    virtual void ShowLeaderboardsOverlay() {}
    virtual void ShowInviteOverlay() = 0;
    virtual void ShowAchievementsOverlay() {}
    virtual void ShowUserCard(uint64_t user) {}
    virtual void ShowUserOverlay(uint64_t user) {}
    virtual void SetControllerUsage(int controller, int usage) {}
    // Local co-op on or off; no platform acts on it.
    virtual void SetCoopActive(bool coop) {}

    // Lobbies.
    [[nodiscard]] virtual bool SearchLobbies(const cPropertyList& settings, int filterByLevel, float skill) = 0;
    virtual int GetNumFoundLobbies() const = 0;
    virtual void GetFoundLobbyData(int index, cPropertyList& list) = 0;
    virtual void JoinFoundLobby(int index) = 0;
    virtual void JoinLobbyById() = 0;
    virtual void ParseCommandLine(const char* text) {}
    virtual void ClearFoundLobbies() = 0;
    virtual void AttachJoinedLobby(cSession& session) = 0;
    virtual void UpdatePeers() = 0;
    // A session's own lobby: asked for (the answer comes through the pump), and left.
    [[nodiscard]] virtual bool CreateLobby(cSession& session) = 0;
    virtual void LeaveLobby(cSession& session) = 0;

    // Achievements, statistics, leaderboards.
    virtual void RegisterAchievement(const char* name) = 0;
    virtual bool UnlockAchievement(int index) = 0;
    [[nodiscard]] virtual bool RegisterLeaderboard(const char* name) { return false; }
    virtual bool UploadScore(int board, int64_t score, int method) { return false; }
    virtual bool AddToStat(const char* name, float delta) { return false; }
    [[nodiscard]] virtual bool GetStat(const char* name, float& outValue) const { return false; }
    virtual bool IsLeaderboardBusy() const { return false; }
    virtual int64_t GetBestScore(int board) const { return 0; }
    virtual const char* QueryLeaderboard() { return "Not impleneted yet!"; }

    // The signed-in user.
    virtual VUniString GetUserDisplayName() const = 0;
    virtual void GetUserIdText(char (&buffer)[512]) = 0;
    virtual uint64_t GetNoUserId() const { return 0; }
    virtual uint64_t GetLocalUserId() const = 0;
    // Another user's name, as far as the platform knows it.
    virtual VString GetUserName(uint64_t user) const = 0;

    // Admission records and voice.
    virtual void HandlePlatformMessage(const uint8_t* data, int size, int senderPeer) = 0;
    [[nodiscard]] virtual int VoiceReceived(uint64_t sender, const uint8_t* data, int size) = 0;
    virtual void StopVoiceRecording() {}
    virtual void AddTalker(uint64_t user) = 0;
    virtual void RemoveTalker(uint64_t user) = 0;
    virtual bool IsLocalUserTalking() { return false; }
    virtual bool IsUserTalking(uint64_t user) { return false; }
    virtual void SendJoinRequest() = 0;
    virtual void PeerDisconnected(uint64_t user) {}
    virtual bool IsPeerAdmitted(int peerIndex) const { return peerIndex == 0; }
    // The user a connection speaks for, once it asked to join; 0 for none.
    virtual uint64_t GetConnectionUser(int peerIndex) const { return 0; }
    // A joiner: the host has admitted this user to the session joined last.
    virtual bool IsAdmittedToSession() const { return false; }

protected:
    cNetwork* mNetwork;
};
