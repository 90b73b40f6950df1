// A flak shell whose fuse is shorter than a step still leaves the gun: it bursts in the air
// after its first step of flight, not at the muzzle.
#include "core/OutpostPlayFixture.h"

#include "msggen/msGenCreateBullet.h"
#include "net/cNetEntityTable.h"
#include "weapons/BulletTypes.h"
#include "weapons/cBullet.h"
#include "weapons/cBulletClass.h"

#include <gtest/gtest.h>

namespace
{
class OutpostFlakFuse : public OutpostPlayFixture
{
protected:
    void RegisterHandlers() override { Bullet_RegisterMessageHandlers(); }
};
}

TEST_F(OutpostFlakFuse, AFuseBelowOneStepBurstsAfterTheFirstStep)
{
    cBulletClass* shellClass = CreateBulletClass("TestRocket");
    ASSERT_NE(shellClass, nullptr);
    cNetEntityTable* table = cNetEntityTable::Instance();
    ASSERT_NE(table, nullptr);
    // A fuse already run out, one of nothing, and one that ends within the first step.
    const float fuses[] = {-0.33f, 0.0f, 0.02f};
    for (const float fuse : fuses)
    {
        cMsgCreateBullet shot;
        shot.mBulletID = table->AllocateId();
        shot.mIsLocal = true;
        shot.mSenderPeer = table->GetLocalPeerIndex();
        shot.mBulletType = BULLET_POOL_FLAK;
        shot.mCreatePhysics = false;
        shot.mPos = VisVector_cl(0.0f, 0.0f, 1500.0f, 1.0f);
        shot.mVel = VisVector_cl(2000.0f, 0.0f, 0.0f);
        cBullet* shell = cBullet::LaunchFromMessage(shot, shellClass, nullptr, nullptr);
        ASSERT_NE(shell, nullptr) << fuse;
        // The fuse is set after the launch, so it replaces whatever life the launch gave the
        // shell.
        shell->SetMaxLife(fuse);
        const uint32_t flight = shell->GetNetId();
        // The net id is compared as well because a bullet object may be used again for a new
        // flight; a changed id also means that this flight is over.
        ASSERT_TRUE(PlayUntil([&] { return !shell->IsFlying() || shell->GetNetId() != flight; }, 10)) << fuse;
        const float travelled = shell->GetDeathPosition().x;
        // At 2000 a second from x = 0, a step of 0.05 s covers 100. A burst at the muzzle would
        // leave x near 0, and a second step would pass 150.
        EXPECT_GT(travelled, 10.0f) << fuse << ": clear of the gun";
        EXPECT_LT(travelled, 150.0f) << fuse << ": within its first step";
    }
}
