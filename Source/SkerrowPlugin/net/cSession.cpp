/*
 * Turns a property list into a lobby description and asks the platform to create or leave the
 * lobby. Create goes through Configure first, so refused settings never reach the platform. Both
 * work on mDescription, and the platform is looked up through mNetwork on each call.
 */
#include "net/cSession.h"

#include "net/cNetwork.h"
#include "net/cPlatform.h"
#include "net/cPropertyList.h"

#include <cstdio>

namespace
{
constexpr int MAX_SLOTS = 16;

void CopyText(char (&to)[cLobbyDescription::TEXT_BYTES], const char* from)
{
    std::snprintf(to, sizeof(to), "%s", from ? from : "");
}
}

void cLobbyDescription::Reset() { *this = cLobbyDescription{}; }

cSession::~cSession() = default;

bool cSession::Configure(const cPropertyList& settings)
{
    cLobbyDescription& d = mDescription;
    d.mConfigured = false;
    // Keeps a pointer, not a copy, so the list must outlive its use through mSettings; it is set
    // even when the slots are refused.
    d.mSettings = &settings;
    const int publicSlots = settings.GetInt("publicSlots");
    // The bound is exclusive: 15 slots pass, 16 fail.
    if (publicSlots < 0 || publicSlots >= MAX_SLOTS)
        return false;
    const int privateSlots = settings.GetInt("privateSlots");
    if (privateSlots < 0 || publicSlots + privateSlots >= MAX_SLOTS)
        return false;
    if (publicSlots >= 1 && privateSlots >= 1)
    {
        std::printf("publicSlots>0 && privateSlots>0 : Steam doesn't allow mixed sessions.\n");
        std::printf("publicSlots: %d  privateSlots: %d\n", publicSlots, privateSlots);
        return false;
    }
    d.mPublicSlots = static_cast<uint16_t>(publicSlots);
    d.mPrivateSlots = static_cast<uint16_t>(privateSlots);
    CopyText(d.mName, settings.GetString("name"));
    CopyText(d.mMode, settings.GetString("gameMode"));
    d.mGameType = static_cast<uint16_t>(settings.GetInt("gameType"));
    d.mConfigured = true;
    // 0 public and 4 private slots give type 1, 4 public and 0 private give type 2; both have 4
    // members at most.
    d.mLobbyType = publicSlots < 1 ? 1 : 2;
    d.mMaxMembers = publicSlots + privateSlots;
    return true;
}

int cSession::Create(const cPropertyList& settings)
{
    // A refused configuration asks for no lobby at all.
    if (!Configure(settings))
        return 1;
    cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr;
    if (!platform || !platform->CreateLobby(*this))
        return 2;
    mDescription.mActive = true;
    return 0;
}

int cSession::Leave()
{
    if (cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr)
        platform->LeaveLobby(*this);
    // Cleared after LeaveLobby, so the id is still in place during that call.
    mDescription.mLobby = 0;
    mDescription.mActive = false;
    return 0;
}

void cSession::LeaveAsPeer()
{
    // Set before Leave, so the platform is called with the state already changed.
    mDescription.mState = cLobbyDescription::STATE_LEAVING;
    Leave();
}

bool cSession::IsOwnedByLocalUser() const
{
    cPlatform* platform = mNetwork ? mNetwork->GetPlatform() : nullptr;
    // An owner of 0 counts as unknown and matches nobody.
    return platform && mDescription.mOwner != 0 && mDescription.mOwner == platform->GetLocalUserId();
}
