#pragma once

#include <cstdint>

class cNetwork;
class cPropertyList;

// One lobby as the session layer describes it: a found lobby, the lobby a join by id
// targets, or the session's own.
struct cLobbyDescription
{
    static constexpr int TEXT_BYTES = 256;
    static constexpr int STATE_NEW = 0;
    static constexpr int STATE_READY = 1;     // server published, or lobby joined
    static constexpr int STATE_LEAVING = 2;

    void Reset();

    bool mActive = false;
    int mState = STATE_NEW;
    uint16_t mPrivateSlots = 0;
    uint16_t mPublicSlots = 0;
    uint16_t mGameType = 0;
    bool mConfigured = false;
    int mLobbyType = 0;          // 1 friends only, 2 public
    int mMaxMembers = 0;
    uint64_t mLobby = 0;
    uint64_t mOwner = 0;
    char mName[TEXT_BYTES] = {};
    char mMode[TEXT_BYTES] = {};
    const cPropertyList* mSettings = nullptr;
};

// One platform session: a lobby in the lobby directory plus, on the host, the game
// server that admits joiners. `cNetwork` owns it from creation or a successful join
// until the session is left.
class cSession
{
public:
    explicit cSession(cNetwork* network) : mNetwork(network) {}
    ~cSession();

    // Checks the slot counts of `settings` and takes name, mode and game type from them.
    // False, changing nothing else, for 16 or more slots or for public and private
    // slots mixed.
    [[nodiscard]] bool Configure(const cPropertyList& settings);
    // 0 when the lobby was asked for; its answer arrives through the pump.
    int Create(const cPropertyList& settings);
    int Leave();
    void LeaveAsPeer();
    bool IsOwnedByLocalUser() const;

    cLobbyDescription mDescription;

private:
    cNetwork* mNetwork;
};
