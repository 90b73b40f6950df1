/*
 * Checks what a session host accepts from a connected joiner that has not been admitted. The
 * fixture signs in a local user and creates the platform manager; the test then hosts a session,
 * pumps it until the local user owns it and only then attaches the joiner as peer 1. Messages go
 * in as packets under the joiner's GUID, and the network's refusal counter tells whether each was
 * let through.
 */
#include "net/cNetTestPeer.h"

#include "MyGameManager.h"
#include "store/cStoreTestFolder.h"
#include "msggen/msGenPeerReady.h"
#include "msggen/msGenPlatformMessage.h"
#include "msggen/msGenPlayerNetworkInfo.h"
#include "net/cNetwork.h"
#include "net/cPlatformManager.h"
#include "net/cSession.h"
#include "netplay/cGamePacketBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
constexpr uint64_t JOINER_GUID = 0xD1;

// A host whose session lives in the lobbies, with a joiner connected as peer 1 that the
// store has not vouched for yet.
class AdmissionGateFixture : public cNetTestPeer
{
protected:
    void SetUp() override
    {
        setenv("VALDRAKE_USER_NAME", "leader", 1);
        mPreviousMode = MyGameManager::GlobalManager().GetPlayerMode();
        cNetTestPeer::SetUp();
        mNetwork.CreatePlatformManager();
    }
    // The session is left while the network of the base fixture is still up. The co-op mode
    // belongs to a global manager, so it would carry over into later tests if not put back.
    void TearDown() override
    {
        mNetwork.LeaveSession();
        cNetTestPeer::TearDown();
        MyGameManager::GlobalManager().SetCoopMode(mPreviousMode);
        unsetenv("VALDRAKE_USER_NAME");
    }

    // Counts whether a system packet of the joiner's got past the gate.
    bool Refused(cMsgBase* msg)
    {
        // The counter adds up over the whole test, so only a change across this one packet tells
        // that it was refused.
        const uint32_t before = mNetwork.GetRefusedMessageCount();
        Receive(GamePacketBytes(PACKET_SYSTEM_KIND, 1, mNetwork.GetFrameNumber() + 1, {msg}), JOINER_GUID);
        Step();
        return mNetwork.GetRefusedMessageCount() != before;
    }

    cStoreTestFolder mFolder;
    int mPreviousMode = 0;
};
}

TEST_F(AdmissionGateFixture, AnUnadmittedJoinerIsHeardOnlyToBeAdmitted)
{
    cPlatformManager& platform = *mNetwork.GetPlatformManager();
    // Without a hosted session nobody admits, so nobody is held back (the developer test).
    EXPECT_TRUE(platform.IsPeerAdmitted(1));

    mNetwork.CreateSession(1, 0, 2, 1);
    Players().SetPacketLink(&mLink);
    for (int i = 0; i < 3; ++i)
        platform.Update();
    cSession* session = platform.GetNetwork()->GetSession();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->IsOwnedByLocalUser());
    // This attaches the peer by GUID alone, without the joiner entering the lobby, so peer 1 stays
    // unadmitted while peer 0 counts as admitted.
    AddRemote(1, JOINER_GUID);
    EXPECT_TRUE(platform.IsPeerAdmitted(0));
    EXPECT_FALSE(platform.IsPeerAdmitted(1));

    struct Case
    {
        const char* name;
        cMsgBase* msg;
        bool refused;
    };
    const Case cases[] = {
        {"getting ready", CreateMsgPeerReady(), true},
        {"a game message", Probe(3), true},
        {"its player information", CreateMsgPlayerNetworkInfo(), false},
        {"a platform record", CreateMsgPlatformMessage(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mExecuted.clear();
        EXPECT_EQ(Refused(c.msg), c.refused);
    }
    EXPECT_TRUE(mExecuted.empty()) << "no game message of an unadmitted joiner ran";
}
