// The outpost in play: the bullet pools are full once the level has loaded; a pooled rocket
// launched at the warehouse from 1,500 units flies, hits, ends by one removal, hurts the
// warehouse by its class damage, shows its impact and goes back to its pool; leaving the
// level empties the pools.
#include "core/OutpostPlayFixture.h"

#include "ai/units/cAiUnit.h"
#include "ai/units/cUnitWeapons.h"
#include "core/cSettingsDatabase.h"
#include "entities/cBaseEntity.h"
#include "mission/cScriptEventQueue.h"
#include "weapons/cWeapon.h"
#include "msggen/msGenBulletRemove.h"
#include "msggen/msGenCreateBullet.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenSetHP.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "physics/cEffectSystem.h"
#include "weapons/BulletTypes.h"
#include "weapons/cBullet.h"
#include "weapons/cBulletClass.h"
#include "weapons/cBulletPoolManager.h"
#include "weapons/cBulletRenderFrameManager.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VRecorder.h"
#include "Vision/VisParticleEffect_cl.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Raised by CountRemoval and zeroed in RegisterHandlers, so each test counts from none and can
// tell a single removal message from a repeated one.
int gRemovals = 0;
// Holds the handler that was installed before the counter. CountRemoval forwards to it and
// TearDown puts it back, so it has to be saved before the swap.
cMsgBulletRemove::tHandler gRealRemoval = nullptr;

// Takes the place of the removal handler for the length of a test. It counts the message and then
// passes it on, so the bullet is still really removed.
void CountRemoval(cMsgBulletRemove& msg, VisBaseEntity_cl* entity)
{
    ++gRemovals;
    gRealRemoval(msg, entity);
}

class OutpostRocket : public OutpostPlayFixture
{
protected:
    // Bodies, contacts and the bullets' own steps, as the program runs them.
    void RegisterHandlers() override
    {
        // Registration comes first, so that the handler saved next is the one it leaves in place.
        // Registering after the swap could overwrite the counter.
        Bullet_RegisterMessageHandlers();
        gRealRemoval = cMsgBulletRemove::sHandler;
        cMsgBulletRemove::sHandler = &CountRemoval;
        gRemovals = 0;
    }

    void TearDown() override
    {
        // The base tears the level down while the counter is still installed, so a removal handled
        // meanwhile still gets through. The handler is static and outlives the test, hence the
        // restore afterwards.
        OutpostPlayFixture::TearDown();
        cMsgBulletRemove::sHandler = gRealRemoval;
    }
};

// Launches one rocket by message, plays until it stops flying, and then follows what its death
// leaves behind: the render record, the light, the damage, the removal and the free pool slot.
TEST_F(OutpostRocket, APooledRocketHitsTheWarehouseOnceAndGoesBackToItsPool)
{
    cBulletPoolManager* pools = cBulletPoolManager::Instance();
    ASSERT_NE(pools, nullptr) << "made after the scene load";
    // This total follows the pool sizes, so a change to those needs the same change here.
    EXPECT_EQ(pools->GetTotalCount(), 665);
    EXPECT_EQ(pools->GetInUseCount(), 0);

    cBaseEntity* warehouse = ByKey("Warehouse");
    ASSERT_NE(warehouse, nullptr);
    const float hp = warehouse->GetHP();
    // The hit takes 120, so a start above 200 leaves the warehouse more than 80 and the later
    // subtraction is not cut short at zero.
    ASSERT_GT(hp, 200.0f);
    cBulletClass* rocketClass = CreateBulletClass("TestRocket");
    ASSERT_NE(rocketClass, nullptr) << "the test rocket's settings ship with the data";
    // Pinned here because the final hit point check subtracts the literal 120; if the data
    // changed, this line fails first and tells why.
    ASSERT_FLOAT_EQ(rocketClass->GetDamage(2), 120.0f);

    VisVector_cl target = warehouse->GetCenterOfMassPosition();
    target.w = 1.0f;
    cNetEntityTable* table = cNetEntityTable::Instance();
    ASSERT_NE(table, nullptr);
    cMsgCreateBullet shot;
    // The same id is looked up twice, once to find the rocket while it flies and once to find
    // nothing after its removal.
    shot.mBulletID = table->AllocateId();
    shot.mIsLocal = true;
    shot.mSenderPeer = table->GetLocalPeerIndex();
    shot.mBulletType = BULLET_POOL_ROCKET;
    shot.mCreatePhysics = true;
    // Starting 1,500 units short on x at 2,000 units per second puts the centre 0.75 s away, and
    // the outer wall somewhat less.
    shot.mPos = target - VisVector_cl(1500.0f, 0.0f, 0.0f, 0.0f);
    shot.mPos.w = 1.0f;
    shot.mVel = VisVector_cl(2000.0f, 0.0f, 0.0f);
    // The start has to be clear of the terrain by more than 20 units, or the rocket could strike
    // the ground instead of the warehouse.
    ASSERT_GT(shot.mPos.z, MyGameManager::GlobalManager().GetTerrainHeight(shot.mPos) + 20.0f);
    // The recorder is shared by the whole program, so its state is kept for restoring, and it is
    // cleared just before launch to leave out the level's own entries.
    const bool wasRecording = VRecorder::IsEnabled();
    VRecorder::SetEnabled(true);
    VRecorder::Clear();
    cBullet* rocket = cBullet::LaunchFromMessage(shot, rocketClass, nullptr, nullptr);
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(pools->GetInUseCount(), 1);
    EXPECT_EQ(table->Get(shot.mBulletID), rocket);
    // Kept in a local because the rocket's own slot turns to -1 at its death, and the old number
    // is needed to show that the record is gone.
    const int32_t frameSlot = rocket->GetRenderFrameSlot();
    ASSERT_GE(frameSlot, 0) << "drawn smoothly between steps";
    EXPECT_NE(cBulletRenderFrameManager::Instance().Find(frameSlot, rocket), nullptr);

    ASSERT_TRUE(PlayUntil([&] { return !rocket->IsFlying(); }, 40));
    EXPECT_EQ(rocket->GetRenderFrameSlot(), -1) << "its death takes its render-frame record";
    EXPECT_EQ(cBulletRenderFrameManager::Instance().Find(frameSlot, rocket), nullptr);
    // The rocket's explosion light: radius 200 to 350.
    int flashes = 0;
    // Only entries that begin with "Light " and hold both the creation and the radius words count.
    // " radius " is eight characters long, so the number starts at radius + 8.
    for (int i = 0; i < VRecorder::GetCount(); ++i)
    {
        const char* entry = VRecorder::GetEntry(i);
        const char* radius = std::strstr(entry, " radius ");
        if (std::strncmp(entry, "Light ", 6) == 0 && std::strstr(entry, " Create type ") && radius)
        {
            const float value = std::strtof(radius + 8, nullptr);
            flashes += value >= 200.0f && value <= 350.0f ? 1 : 0;
        }
    }
    VRecorder::SetEnabled(wasRecording);
    EXPECT_EQ(flashes, 1) << "one explosion flash";
    // The launch was at target.x - 1500, so this asks for at least 500 units of flight and rules
    // out a rocket that died at its start.
    EXPECT_GT(rocket->GetPosition().x, target.x - 1000.0f) << "it flew most of the way";
    // The damage can arrive some frames after the rocket stops flying, so it is waited for. The
    // extra frame gives a second removal the chance to show up before the count is read.
    ASSERT_TRUE(PlayUntil([&] { return warehouse->GetHP() < hp; }, 20));
    PlayFrame();
    EXPECT_EQ(gRemovals, 1) << "one removal ends it";
    EXPECT_NEAR(warehouse->GetHP(), hp - 120.0f, 0.01f) << "the class damage of a direct hit";
    // The effect may still be loading at this moment, so a pending load is accepted as well.
    EXPECT_TRUE(cEffectSystem::Get().IsCached("data\\effect\\impact_Concrete_RocketSmall.xml") ||
                cEffectSystem::Get().GetPendingLoadCount() > 0)
        << "the impact effect of the warehouse's material";
    EXPECT_EQ(pools->GetInUseCount(), 0) << "back in its pool";
    EXPECT_EQ(table->Get(shot.mBulletID), nullptr);

    // Called by hand so that the missing pools can be seen before the fixture's own teardown.
    // Pointers taken from the level should not be used past this call.
    cGameState::DeInitWorld();
    EXPECT_FALSE(cBulletPoolManager::Exists()) << "leaving the level empties the pools";
}

// Fires one rocket from each of two weapons, one with an empty pack and one with two left, and
// counts the script events that each death queues.
TEST_F(OutpostRocket, TheLastRocketOfAnEmptyPackTellsTheMissionScriptWhenItDies)
{
    const char* const settings = "LastShot.PackCount = 0\nMoreShots.PackCount = 2\n";
    // The pack counts have to be in the settings before the weapons are loaded by these names
    // further down.
    MyGameManager::GlobalManager().GetSettings()->LoadText(settings, std::strlen(settings), "pack test");
    cAiUnit* shooter = nullptr;
    for (int i = 0; i < Vision::Game().GetEntityCount() && !shooter; ++i)
        shooter = dynamic_cast<cAiUnit*>(Vision::Game().GetEntity(i));
    ASSERT_NE(shooter, nullptr) << "the outpost has units";
    cBaseEntity* warehouse = ByKey("Warehouse");
    ASSERT_NE(warehouse, nullptr);
    cBulletClass* rocketClass = CreateBulletClass("TestRocket");
    ASSERT_NE(rocketClass, nullptr);
    cNetEntityTable* table = cNetEntityTable::Instance();
    ASSERT_NE(table, nullptr);

    struct cCase
    {
        const char* weaponName;
        int group;
        int events;
    };
    // Each weapon gets a group number of its own, so that it comes first in its group; the index
    // check in the loop depends on that.
    const cCase cases[] = {{"LastShot", 7, 1}, {"MoreShots", 8, 0}};
    for (const cCase& c : cases)
    {
        auto* weapon = new cWeapon(shooter, "RocketLauncher");
        weapon->Load(c.weaponName);
        shooter->GetWeapons().AddWeapon(true, weapon, c.group);
        ASSERT_EQ(weapon->GetIndexInGroup(), 0);
        // Drops what the level or the previous case queued, so the count below belongs to this
        // rocket alone.
        cScriptEventQueue::Instance().Clear();

        VisVector_cl target = warehouse->GetCenterOfMassPosition();
        target.w = 1.0f;
        cMsgCreateBullet shot;
        shot.mBulletID = table->AllocateId();
        shot.mIsLocal = true;
        shot.mSenderPeer = table->GetLocalPeerIndex();
        shot.mBulletType = BULLET_POOL_ROCKET;
        shot.mCreatePhysics = true;
        shot.mPos = target - VisVector_cl(1500.0f, 0.0f, 0.0f, 0.0f);
        shot.mPos.w = 1.0f;
        shot.mVel = VisVector_cl(2000.0f, 0.0f, 0.0f);
        cBullet* rocket = cBullet::LaunchFromMessage(shot, rocketClass, shooter, weapon);
        ASSERT_NE(rocket, nullptr) << c.weaponName;
        ASSERT_EQ(rocket->GetWeapon(), weapon);
        ASSERT_TRUE(PlayUntil([&] { return !rocket->IsFlying(); }, 40)) << c.weaponName;
        const cScriptEventQueue& queue = cScriptEventQueue::Instance();
        int events = 0;
        // Other events may share the queue, so only those of this name are counted and their
        // parameters compared.
        for (int i = 0; i < queue.GetCount(); ++i)
            if (std::strcmp(queue.Get(i)->mEventName, "LastBulletDied") == 0)
            {
                ++events;
                EXPECT_STREQ(queue.Get(i)->mParameter, c.weaponName);
                EXPECT_STREQ(queue.Get(i)->mEntityName, shooter->GetScriptId().AsChar()) << "the shooter's script id";
            }
        EXPECT_EQ(events, c.events) << c.weaponName;
    }
}
}
