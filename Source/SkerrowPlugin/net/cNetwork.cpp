/*
 * Drives the platform session through its states and owns the session, the platform and the peer
 * table. Settings are gathered first, then a session is created or lobbies are searched; the
 * outcome arrives through SetState, which passes it to the owner. Update runs the platform's
 * callbacks. LeaveSession does nothing until InitPlatform has succeeded, and Shutdown releases
 * what is held.
 */
#include "net/cNetwork.h"

#include "net/cPeerInfo.h"
#include "net/cPlatform.h"
#include "net/cSession.h"
#include "net/cUserManager.h"
#include "net/iNetworkGame.h"

#include <cstdio>
#include <cstring>

cNetwork* cNetwork::sInstance = nullptr;

cNetwork::cNetwork(iNetworkGame* owner) : mOwner(owner)
{
    // Set before the platform is created, so Instance() already answers during that call.
    sInstance = this;
    mPlatform.reset(cPlatform::Create(this));
}

cNetwork::~cNetwork() { Shutdown(); }

// Can run twice, since the destructor calls it again: the second pass finds empty pointers. The
// session goes while the peers and the platform still exist.
void cNetwork::Shutdown()
{
    mSession.reset();
    for (cPeerInfo*& peer : mPeers)
    {
        delete peer;
        peer = nullptr;
    }
    mPeerCount = 0;
    mCurrentPeer = nullptr;
    mLocalPeer = nullptr;
    if (mPlatform)
        mPlatform->Shutdown();
    mPlatform.reset();
    mUserManager.reset();
    // A newer object may have taken the place; its pointer is then kept.
    if (sInstance == this)
        sInstance = nullptr;
}

void cNetwork::SetUserManager(std::unique_ptr<cUserManager> users) { mUserManager = std::move(users); }

bool cNetwork::InitPlatform()
{
    if (!mPlatform || !mPlatform->Init())
        return false;
    // A repeated call keeps the existing local peer.
    if (!mLocalPeer)
    {
        auto* local = new cPeerInfo(this);
        // AddPeer files the peer under mIndex, so the index is set first.
        local->mIndex = 0;
        AddPeer(local);
        (void)local->SetToLocalUser();
        local->mFlags |= cPeerInfo::FLAG_LOCAL;
        mLocalPeer = local;
    }
    mState = STATE_READY;
    mInitialised = true;
    return true;
}

bool cNetwork::ConfigureUsers(int lowest, int highest, bool flag, int count)
{
    if (!mUserManager)
        return false;
    mUserManager->mLowestUser = lowest;
    mUserManager->mHighestUser = highest;
    mUserManager->mConfigFlag = flag;
    mUserManager->mUserCount = count;
    return mUserManager->ApplyConfiguration();
}

void cNetwork::AddPropertyName(const char* name, int defaultValue)
{
    // Names beyond the sixteenth are dropped without notice.
    if (mPropertyNameCount >= MAX_PROPERTY_NAMES || !name)
        return;
    mPropertyNames[mPropertyNameCount] = name;
    mPropertyDefaults[mPropertyNameCount] = defaultValue;
    ++mPropertyNameCount;
}

const char* cNetwork::GetPropertyName(int index) const
{
    return index >= 0 && index < mPropertyNameCount ? mPropertyNames[index].AsChar() : "";
}

int cNetwork::CreateSession(int argument)
{
    auto session = std::make_unique<cSession>(this);
    mSession = std::move(session);
    const int result = mSession->Create(mSettings);
    if (result == 0)
    {
        SetState(STATE_CREATING);
        return 0;
    }
    mSession.reset();
    // Create's result 1 becomes 2 and other failures become 3; the state stays as it was.
    return result == 1 ? 2 : 3;
}

void cNetwork::SearchSessions(int filterByLevel, float skill)
{
    if (mPlatform && mPlatform->SearchLobbies(mSettings, filterByLevel, skill))
        SetState(STATE_SEARCHING);
}

void cNetwork::ClearSearch()
{
    mWindowStart = -1;
    if (mPlatform)
        mPlatform->ClearFoundLobbies();
    for (cPropertyList& list : mWindow)
        list.Clear();
}

int cNetwork::GetNumFoundLobbies() const
{
    if (!mPlatform || (mState != STATE_SEARCHING && mState != STATE_SEARCH_DONE))
        return 0;
    return mPlatform->GetNumFoundLobbies();
}

// Serves lobbies from a window of 20 that is reloaded when the index falls outside it. Index 25
// loads 25 to 44, after which 30 is read from mWindow[5], while 24 starts a new window at 24. The
// returned pointer's contents change when the window moves or ClearSearch runs.
const cPropertyList* cNetwork::GetFoundLobbyInfo(int index)
{
    if (!mPlatform || index < 0 || index >= mPlatform->GetNumFoundLobbies())
        return nullptr;
    if (mWindowStart < 0 || index < mWindowStart || index >= mWindowStart + WINDOW_SIZE)
    {
        mWindowStart = index;
        const int count = mPlatform->GetNumFoundLobbies();
        for (int i = 0; i < WINDOW_SIZE && index + i < count; ++i)
        {
            mWindow[i].Clear();
            mPlatform->GetFoundLobbyData(index + i, mWindow[i]);
        }
    }
    return &mWindow[index - mWindowStart];
}

void cNetwork::JoinFoundLobby(int index)
{
    if (mPlatform)
        mPlatform->JoinFoundLobby(index);
}

void cNetwork::LeaveSession()
{
    if (!mInitialised)
        return;
    mState = STATE_LEAVING;
    mSettings.Clear();
    if (mSession)
    {
        mSession->Leave();
        mSession.reset();
    }
    mState = STATE_READY;
}

// The owner is told before mState changes, so GetState still gives the old state inside those
// callbacks, and a state set there is overwritten afterwards.
void cNetwork::SetState(int state, int argument)
{
    const int old = mState;
    switch (state)
    {
    case STATE_IN_SESSION:
        // The state being left tells whether this session was created or joined; the session
        // object of a joined one is made only here.
        if (old == STATE_CREATING)
        {
            if (mLocalPeer)
            {
                mLocalPeer->mFlags |= cPeerInfo::FLAG_HOST;
                mCurrentPeer = mLocalPeer;
            }
            if (mOwner)
                mOwner->SessionCreated(0);
        }
        else if (old == STATE_JOINING)
        {
            mSession = std::make_unique<cSession>(this);
            if (mPlatform)
                mPlatform->AttachJoinedLobby(*mSession);
            if (mOwner)
                mOwner->JoinSessionFinished(0);
        }
        break;
    case STATE_CREATE_FAILED:
        if (mOwner)
            mOwner->SessionCreated(1);
        break;
    case STATE_SEARCH_DONE:
        if (mOwner)
            mOwner->SessionSearchFinished(0);
        break;
    case STATE_JOIN_FAILED:
        if (mOwner)
            mOwner->JoinSessionFinished(argument);
        break;
    default:
        break;
    }
    mState = state;
    // Being in a session without a session object is reported as a failed creation.
    if (state == STATE_IN_SESSION && !mSession)
    {
        if (mOwner)
            mOwner->SessionCreated(1);
        mState = STATE_CREATE_FAILED;
    }
}

void cNetwork::Update()
{
    if (mPlatform)
        mPlatform->RunCallbacks();
}

// Takes ownership in each case: a peer with a bad index or an occupied place is deleted, so the
// caller must not use it afterwards.
void cNetwork::AddPeer(cPeerInfo* peer)
{
    if (!peer || peer->mIndex < 0 || peer->mIndex >= MAX_PEERS || mPeers[peer->mIndex])
    {
        delete peer;
        return;
    }
    mPeers[peer->mIndex] = peer;
    ++mPeerCount;
}

void cNetwork::RemovePeer(int index)
{
    if (index < 0 || index >= MAX_PEERS || !mPeers[index])
        return;
    cPeerInfo* peer = mPeers[index];
    // The shared pointers are dropped before the peer they name is deleted.
    if (peer == mCurrentPeer)
        mCurrentPeer = nullptr;
    if (peer == mLocalPeer)
        mLocalPeer = nullptr;
    delete peer;
    mPeers[index] = nullptr;
    --mPeerCount;
    if (mPeerCount > 0 && !mCurrentPeer)
        mCurrentPeer = mPeers[0];
}

// Swaps places: moving peer 2 to index 0 puts the former peer 0, if there is one, at index 2.
void cNetwork::MovePeer(cPeerInfo* peer, int index)
{
    if (!peer || index < 0 || index >= MAX_PEERS || peer->mIndex < 0 || peer->mIndex >= MAX_PEERS)
        return;
    const int from = peer->mIndex;
    cPeerInfo* other = mPeers[index];
    mPeers[index] = peer;
    mPeers[from] = other;
    peer->mIndex = index;
    if (other)
        other->mIndex = from;
}

void cNetwork::PeersChanged()
{
    if (!mCurrentPeer)
        mCurrentPeer = mPeers[0];
    if (mOwner)
        mOwner->PeersChanged();
}

cPeerInfo* cNetwork::GetPeer(int index) const { return index >= 0 && index < MAX_PEERS ? mPeers[index] : nullptr; }

// Leaves the buffer untouched without a platform or a local peer.
void cNetwork::QueryUserName(char (&name)[NAME_BUFFER_SIZE]) const
{
    if (mPlatform && mLocalPeer)
        mPlatform->GetUserIdText(name);
}
