#include "heli/HeliDriverFixture.h"

#include "ai/heli/HeliMessages.h"
#include "msggen/msGenHeliSync.h"
#include "net/cNetEntityTable.h"

#include <limits>

namespace
{
using HeliRemoteFollow = HeliDriverFixture;

cMsgHeliSync SyncFrom(const cHeliAI& heli, uint32_t peer, const VisVector_cl& position, float yaw)
{
    cMsgHeliSync msg;
    msg.mNetId = heli.GetNetId();
    msg.mSenderPeer = peer;
    msg.mPos = position;
    msg.mVel = VisVector_cl(10.0f, 0.0f, 0.0f, 1.0f);
    msg.mLookDir = yaw;
    return msg;
}
}  // namespace

// The owner's motion becomes the reference the copy closes on by 30 % of a far gap a step;
// a peer that does not own the helicopter is refused and counted, a broken message dropped.
TEST_F(HeliRemoteFollow, TheOwnersSyncIsTheReferenceAndOthersAreRefused)
{
    HeliMessages_Register();
    // Without a network game the level loader hands out no ids; the table gives one of this peer.
    if (mHeli->GetNetId() == 0)
        (void)cNetEntityTable::Instance()->Register(mHeli);
    ASSERT_NE(mHeli->GetNetId(), 0u);
    const uint32_t owner = NetIdOwnerPeer(mHeli->GetNetId());
    const VisVector_cl at = mHeli->GetPosition();
    const uint32_t refusedBefore = cHeliAI::GetRefusedSyncCount();

    cMsgHeliSync stranger = SyncFrom(*mHeli, owner + 1, at + VisVector_cl(900.0f, 0.0f, 0.0f, 0.0f), 10.0f);
    cMsgHeliSync::sHandler(stranger, mHeli);
    EXPECT_EQ(cHeliAI::GetRefusedSyncCount(), refusedBefore + 1);
    EXPECT_EQ(mHeli->GetReceivedSyncCount(), 0u);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    cMsgHeliSync broken = SyncFrom(*mHeli, owner, VisVector_cl(nan, 0.0f, 0.0f), 10.0f);
    cMsgHeliSync::sHandler(broken, mHeli);
    cMsgHeliSync badYaw = SyncFrom(*mHeli, owner, at, std::numeric_limits<float>::infinity());
    cMsgHeliSync::sHandler(badYaw, mHeli);
    EXPECT_EQ(mHeli->GetReceivedSyncCount(), 0u) << "non-finite values are dropped";

    cMsgHeliSync good = SyncFrom(*mHeli, owner, at + VisVector_cl(200.0f, 0.0f, 0.0f, 0.0f), 30.0f);
    cMsgHeliSync::sHandler(good, mHeli);
    EXPECT_EQ(mHeli->GetReceivedSyncCount(), 1u);
    EXPECT_FALSE(mHeli->IsRemote()) << "no network game: this peer flies it";
    mHeli->UpdateRemote();
    EXPECT_NEAR(mHeli->GetPosition().x, at.x + 60.0f, 1e-2f);
    EXPECT_EQ(mHeli->GetActor(), nullptr) << "a followed copy has no body of its own";
}
