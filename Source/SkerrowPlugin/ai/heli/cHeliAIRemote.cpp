/*
 * Keeps a helicopter in step between the peers of a network game. The peer that owns the net id
 * sends position, velocity and heading through SendSyncIfDue. On a receiving peer OnMsgHeliSync
 * checks the values and gives them to the driver as its reference, and UpdateRemote lets the
 * driver follow that reference. IsSimulatedElsewhere tells the two roles apart.
 */
#include "ai/heli/cHeliAI.h"

#include "ai/heli/cHeliDriver.h"
#include "msggen/msGenHeliSync.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"

#include <cmath>

namespace
{
bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A network game in play with another peer to fly for.
const cNetworkManager* RunningNetwork()
{
    const cNetworkManager* network = cNetworkManager::Instance();
    // One player alone, or a network still at frame 0, counts as no network game.
    if (!network || network->GetPlayerCount() < 2 || network->GetFrameNumber() == 0)
        return nullptr;
    return network;
}
}  // namespace

bool cHeliAI::IsSimulatedElsewhere() const
{
    const cNetworkManager* network = RunningNetwork();
    const uint32_t id = GetNetId();
    // A local pilot flies it here; a local gunner rides along in the owner's copy.
    if (!network || id == 0 || RunsOnAllPeers() || mLocalControllers[0])
        return false;
    return NetIdOwnerPeer(id) != network->GetLocalPeerIndex();
}

void cHeliAI::UpdateRemote()
{
    RemovePhysicsActor();
    if (cHeliDriver* driver = GetHeliDriver())
        driver->FollowReference();
}

void cHeliAI::SendSyncIfDue()
{
    cNetworkManager* network = cNetworkManager::Instance();
    if (!RunningNetwork() || !IsAlive())
        return;
    const uint32_t frame = network->GetFrameNumber();
    const uint32_t id = GetNetId();
    // Comparing with the last sent frame keeps a second call in the same frame from sending twice.
    if (frame % SYNC_EVERY_FRAMES != 0 || frame == mLastSyncFrame || id == 0 || RunsOnAllPeers() ||
        NetIdOwnerPeer(id) != network->GetLocalPeerIndex())
        return;
    const cHeliDriver* driver = GetHeliDriver();
    if (!driver)
        return;
    cMsgHeliSync* msg = CreateMsgHeliSync();
    if (!msg)
        return;   // the next due frame sends the newer state
    // Marked only once a message exists, so a failed creation does not count as a sync.
    mLastSyncFrame = frame;
    msg->mPos = GetPhysicsPosition();
    msg->mPos.w = 1.0f;
    msg->mVel = driver->GetMotionVelocity();
    msg->mVel.w = 1.0f;
    msg->mLookDir = driver->GetOrientation().x;
    network->SendDirect(this, msg, cNetworkManager::TARGET_OTHERS);
}

void cHeliAI::OnMsgHeliSync(const cMsgHeliSync& msg)
{
    // One NaN or infinity drops the whole message, and the driver keeps the reference it had.
    if (!IsFinite(msg.mPos) || !IsFinite(msg.mVel) || !std::isfinite(msg.mLookDir))
        return;
    cHeliDriver* driver = GetHeliDriver();
    if (!driver)
        return;
    const VisVector_cl position(msg.mPos.x, msg.mPos.y, msg.mPos.z, 1.0f);
    // Only the heading travels; the sway gives the copy its own tilt.
    driver->SetReference(position, VisVector_cl(msg.mLookDir, 0.0f, 0.0f, 1.0f));
    const cNetworkManager* network = cNetworkManager::Instance();
    // Stamped with this peer's frame at arrival; the message carries no frame of the sender.
    driver->SetSync(position, msg.mVel, msg.mLookDir, network ? static_cast<int32_t>(network->GetFrameNumber()) : 0,
                    0);
    mHasRemoteReference = true;
    ++mReceivedSyncs;
}
