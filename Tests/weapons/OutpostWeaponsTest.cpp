// The outpost in play: the rocket emplacement "Gun1", given the warehouse by the script's
// weapon-target command, fires on its own through create-bullet messages that every peer
// executes one step after the shot; its rockets hit, its pack empties and reloads, and the
// warehouse is destroyed.
#include "core/OutpostPlayFixture.h"

#include "ai/units/AiUnitsRegistration.h"
#include "ai/units/cAiUnit.h"
#include "MyGameManager.h"
#include "ai/units/cUnitWeapons.h"
#include "core/cSettingsDatabase.h"
#include "entities/cBaseEntity.h"
#include "msggen/msGenAddUnitWeaponTarget.h"
#include "msggen/msGenCreateBullet.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenSetHP.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "weapons/BulletTypes.h"
#include "weapons/cBulletPoolManager.h"
#include "mission/cMission.h"
#include "weapons/cBullet.h"
#include "weapons/cWeapon.h"
#include "weapons/cWeaponRocket.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VolumetricCone_cl.h"

#include <algorithm>
#include <cstring>

namespace
{
// The counting handler is a free function with no fixture to reach, so its tallies live here and
// RegisterHandlers resets them for each test.
int gCreates = 0;
int gCreatesOutOfStep = 0;
cMsgCreateBullet::tHandler gRealCreate = nullptr;

// Stands in front of the real create handler: it counts the message, compares its frame with the
// network's current one and passes it on, so bullets are still made. Without a network manager the
// message counts as out of step.
void CountCreate(cMsgCreateBullet& msg, VisBaseEntity_cl* entity)
{
    ++gCreates;
    const cNetworkManager* network = cNetworkManager::Instance();
    if (!network || network->GetFrameNumber() != msg.mFrame)
        ++gCreatesOutOfStep;
    gRealCreate(msg, entity);
}

class OutpostWeapons : public OutpostPlayFixture
{
protected:
    void RegisterHandlers() override
    {
        // Kept before the registrations below, so that TearDown can put back the handler that
        // stood here before the test.
        mPreviousTarget = cMsgAddUnitWeaponTarget::sHandler;
        Bullet_RegisterMessageHandlers();
        AiUnits_Register();
        cMission::RegisterMissionHandlers();
        // Must come after the registrations: CountCreate then forwards to the handler they
        // installed. Taken earlier, it would forward to whatever was there before, possibly
        // nothing.
        gRealCreate = cMsgCreateBullet::sHandler;
        cMsgCreateBullet::sHandler = &CountCreate;
        gCreates = 0;
        gCreatesOutOfStep = 0;
    }

    // The handlers are static and outlive the test, so both are put back. The base goes first,
    // which leaves them in place while the outpost is taken down.
    void TearDown() override
    {
        OutpostPlayFixture::TearDown();
        cMsgCreateBullet::sHandler = gRealCreate;
        cMsgAddUnitWeaponTarget::sHandler = mPreviousTarget;
    }

    cMsgAddUnitWeaponTarget::tHandler mPreviousTarget = nullptr;
};
}

TEST_F(OutpostWeapons, Gun1DestroysTheWarehouseItIsGivenByTheScript)
{
    // The cast gives null both for a missing key and for an entity that is not a unit, so the one
    // assertion covers both.
    auto* gun = dynamic_cast<cAiUnit*>(ByKey("Gun1"));
    ASSERT_NE(gun, nullptr) << "the outpost's rocket emplacement";
    cBaseEntity* warehouse = ByKey("Warehouse");
    ASSERT_NE(warehouse, nullptr);
    cWeapon* launcher = gun->GetWeapon(true, 0, 0);
    ASSERT_NE(launcher, nullptr);
    EXPECT_STREQ(launcher->GetCategory(), "RocketLauncher");
    ASSERT_TRUE(launcher->TakesBullets());
    EXPECT_EQ(launcher->GetCurrentPackCount(), 3);
    EXPECT_TRUE(launcher->IsInMainUpdate()) << "its selected group is in the firing cycle";
    // The script's fire order and its weapon target, as the mission sends them.
    gun->GetWeapons().SetFireMode(3);
    cMsgAddUnitWeaponTarget* order = CreateMsgAddUnitWeaponTarget();
    ASSERT_NE(order, nullptr);
    order->mUnitName = "Gun1";
    // Written in lower case here while ByKey is given "Warehouse"; both spellings must lead to the
    // same entity, as the check on the target list shows.
    order->mTargetName = "warehouse";
    // Sent as a message instead of calling the handler, so the target list is read only after the
    // next PlayFrame has executed it.
    cNetworkManager::Instance()->Send(nullptr, order, cNetworkManager::TARGET_ALL);
    PlayFrame();
    ASSERT_EQ(launcher->GetTargetList().size(), 1u) << "the executed command gave the warehouse";
    EXPECT_EQ(launcher->GetTargetList()[0].Get(), warehouse);

    const float hp = warehouse->GetHP();
    int lowestPack = launcher->GetCurrentPackCount();
    bool reloaded = false;
    // Runs on until the warehouse has no HP left and a reload has been seen, whichever comes
    // later; 240 frames bound it if one of them never happens.
    for (int frame = 0; frame < 240 && (warehouse->GetHP() > 0.0f || !reloaded); ++frame)
    {
        PlayFrame();
        const int pack = launcher->GetCurrentPackCount();
        // A pack running 3, 2, 1, 0, 1 sets this on the last value: the lowest count is then 0 and
        // the present one is above it. A pack that never empties cannot set it.
        reloaded = reloaded || (lowestPack == 0 && pack > 0);
        lowestPack = std::min(lowestPack, pack);
    }
    EXPECT_LE(warehouse->GetHP(), 0.0f) << "from " << hp << " after " << gCreates << " rockets";
    EXPECT_GE(gCreates, 3);
    EXPECT_EQ(gCreatesOutOfStep, 0) << "every create executes in the step after its shot";
    // The weapon counts its shots and the handler counts the messages, so a shot sent twice or
    // never executed would make the two differ.
    EXPECT_EQ(launcher->GetShotCount(), static_cast<uint32_t>(gCreates)) << "one message a shot";
    EXPECT_EQ(lowestPack, 0) << "the pack emptied; " << gCreates << " rockets, HP " << warehouse->GetHP();
    EXPECT_TRUE(reloaded) << "and came back one rocket at a time";
    // HP and life state are separate: one more frame is played after the last hit before the life
    // state is read.
    PlayFrame();
    EXPECT_NE(warehouse->GetLifeState(), cBaseEntity::LIFE_ALIVE) << "its destruction has begun";
}

TEST_F(OutpostWeapons, CreateMessagesFromTheWrongPeerPoolOrPlaceAreDropped)
{
    auto* gun = dynamic_cast<cAiUnit*>(ByKey("Gun1"));
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->GetNetId(), 0u);
    cNetEntityTable* table = cNetEntityTable::Instance();
    cBulletPoolManager* pools = cBulletPoolManager::Instance();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(pools, nullptr);
    const uint32_t localPeer = table->GetLocalPeerIndex();
    // One count serves all the cases, since none of them may take a bullet from a pool.
    const int inUse = pools->GetInUseCount();

    struct cCase
    {
        const char* what;
        bool local;
        uint32_t sender;
        uint8_t pool;
        uint8_t group;
    };
    // Each row spoils one thing about the message: the sender, the pool of another weapon, a pool
    // index out of range, or a weapon group the gun does not have.
    const cCase cases[] = {
        {"a peer that does not run the gun", false, localPeer + 3, BULLET_POOL_ROCKET, 0},
        {"another weapon's pool", true, localPeer, BULLET_POOL_FLAK, 0},
        {"a pool past the pools", true, localPeer, 200, 0},
        {"no weapon in that place", true, localPeer, BULLET_POOL_ROCKET, 9},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Read before AllocateId below, so a local id that the refusal failed to give back would
        // leave the count one higher.
        const uint32_t allocated = table->GetAllocatedCount();
        cMsgCreateBullet msg;
        msg.mHasNetId = true;
        msg.mNetId = gun->GetNetId();
        msg.mIsLocal = c.local;
        msg.mSenderPeer = c.sender;
        // An id holds its peer's index above the low 14 bits: for peer 3 and number 77 it is 3 *
        // 16384 + 77 = 49229. The foreign id is put together by hand and never allocated in the
        // table, so refusing it must not change the count.
        msg.mBulletID = c.local ? table->AllocateId() : ((c.sender << 14) | 77u);
        msg.mBulletType = c.pool;
        msg.mGroupIndex = c.group;
        msg.mPrimaryWeapon = true;
        msg.mCreatePhysics = true;
        msg.mPos = gun->GetPosition();
        msg.mVel = VisVector_cl(100.0f, 0.0f, 0.0f, 1.0f);
        // Called directly, so the message is handled before the next line and no frame has to be
        // played. It still passes through CountCreate, whose tallies this test does not read.
        cMsgCreateBullet::sHandler(msg, gun);
        EXPECT_EQ(pools->GetInUseCount(), inUse) << "no bullet";
        EXPECT_EQ(table->Get(msg.mBulletID), nullptr);
        EXPECT_EQ(table->GetAllocatedCount(), allocated) << "a local id is free again, a foreign one untouched";
    }
}

TEST_F(OutpostWeapons, ScriptWeaponCommandsComeOnlyFromTheScriptsPeer)
{
    auto* gun = dynamic_cast<cAiUnit*>(ByKey("Gun1"));
    ASSERT_NE(gun, nullptr);
    cWeapon* launcher = gun->GetWeapon(true, 0, 0);
    ASSERT_NE(launcher, nullptr);
    cMsgAddUnitWeaponTarget order;
    // Names are separated by semicolons. The unknown first name and the empty piece after the last
    // semicolon must not keep Gun1 from getting the order.
    order.mUnitName = "nobody;Gun1;";
    // Two of the three names exist in the outpost, hence the expected list of 2; the third is
    // skipped without spoiling the others.
    order.mTargetName = "warehouse;enemy_tank;no such thing";
    order.mIsLocal = false;
    order.mSenderPeer = 2;
    cMsgAddUnitWeaponTarget::sHandler(order, nullptr);
    EXPECT_TRUE(launcher->GetTargetList().empty()) << "a joining peer runs no script";
    // Only the sender changes: the message is still not a local one, so its acceptance rests on
    // peer 0 being the host.
    order.mSenderPeer = 0;
    cMsgAddUnitWeaponTarget::sHandler(order, nullptr);
    EXPECT_EQ(launcher->GetTargetList().size(), 2u) << "the host's: every name that is found";
}

TEST_F(OutpostWeapons, ACreateFromThePeerInTheWeaponsSeatIsTakenAndNoOtherSeatCounts)
{
    auto* gun = dynamic_cast<cAiUnit*>(ByKey("Gun1"));
    ASSERT_NE(gun, nullptr);
    cNetEntityTable* table = cNetEntityTable::Instance();
    cBulletPoolManager* pools = cBulletPoolManager::Instance();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(pools, nullptr);
    // Differs from the local peer, so a create from it can be accepted through a seat alone and
    // not because this peer runs the gun.
    const uint32_t gunner = table->GetLocalPeerIndex() + 2;
    struct cCase
    {
        const char* what;
        int seat;   // the gunner's seat, -1 none
        bool taken;
    };
    // The peer and the rocket pool stay the same in all rows; only the seat changes, so it alone
    // decides the outcome.
    const cCase cases[] = {
        {"a peer in no seat", -1, false},
        {"a peer in the other seat", 1, false},
        {"the peer in the rocket pod's seat", 0, true},
    };
    uint32_t serial = 90;
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both seats are emptied first. Otherwise the gunner put in seat 1 by the second case
        // would still sit there in the third.
        gun->SetSeatPeer(0, -1);
        gun->SetSeatPeer(1, -1);
        if (c.seat >= 0)
            gun->SetSeatPeer(c.seat, static_cast<int32_t>(gunner));
        const int inUse = pools->GetInUseCount();
        cMsgCreateBullet msg;
        msg.mHasNetId = true;
        msg.mNetId = gun->GetNetId();
        msg.mIsLocal = false;
        msg.mSenderPeer = gunner;
        // The number goes up before use, giving 91, 92 and 93, so no case can find an entity under
        // the id of an earlier one.
        msg.mBulletID = (gunner << 14) | ++serial;
        msg.mBulletType = BULLET_POOL_ROCKET;
        msg.mPrimaryWeapon = true;
        msg.mCreatePhysics = true;
        msg.mPos = gun->GetPosition() + VisVector_cl(0.0f, 0.0f, 40.0f, 0.0f);
        msg.mVel = VisVector_cl(100.0f, 0.0f, 0.0f, 1.0f);
        cMsgCreateBullet::sHandler(msg, gun);
        // A taken message must show twice: one more bullet in use, and an entity in the table
        // under the id the sender chose.
        EXPECT_EQ(pools->GetInUseCount(), inUse + (c.taken ? 1 : 0));
        EXPECT_EQ(table->Get(msg.mBulletID) != nullptr, c.taken);
    }
    gun->SetSeatPeer(0, -1);
}

TEST_F(OutpostWeapons, AKinematicBulletTakesTheWeaponsLifeLimit)
{
    auto* gun = dynamic_cast<cAiUnit*>(ByKey("Gun1"));
    ASSERT_NE(gun, nullptr);
    cNetEntityTable* table = cNetEntityTable::Instance();
    ASSERT_NE(table, nullptr);
    // Flak shells fly kinematic; rockets are rigid bodies.
    const char flakSettings[] = "KinematicTestFlak.BulletType = Flak\nKinematicTestFlak.Speed = 800\n";
    // The size is given without the terminating null. The text goes into the game's own settings,
    // under a section name of its own so that it does not touch the outpost's weapons.
    MyGameManager::GlobalManager().GetSettings()->LoadText(flakSettings, sizeof(flakSettings) - 1, "test");
    // The class is the rocket weapon, but the pool follows the BulletType setting, as the check on
    // the pool index confirms.
    cWeaponRocket flak(gun);
    flak.Load("KinematicTestFlak");
    ASSERT_EQ(flak.GetPoolIndex(), BULLET_POOL_FLAK);
    for (const bool physics : {false, true})
    {
        SCOPED_TRACE(physics ? "rigid body" : "kinematic");
        cWeapon* launcher = physics ? gun->GetWeapon(true, 0, 0) : &flak;
        ASSERT_NE(launcher, nullptr);
        // Both weapons get the same limit of 1.5 s, so a difference in the bullets' lives comes
        // from how they fly and not from the setting.
        launcher->SetKinematicBulletLife(1.5f);
        cMsgCreateBullet msg;
        msg.mHasNetId = true;
        msg.mNetId = gun->GetNetId();
        msg.mIsLocal = true;
        msg.mSenderPeer = table->GetLocalPeerIndex();
        msg.mBulletID = table->AllocateId();
        msg.mBulletType = launcher->GetPoolIndex();
        msg.mPrimaryWeapon = true;
        msg.mCreatePhysics = physics;
        msg.mPos = gun->GetPosition() + VisVector_cl(0.0f, 0.0f, 40.0f, 0.0f);
        msg.mVel = VisVector_cl(100.0f, 0.0f, 0.0f, 1.0f);
        // Goes straight to the weapon instead of through the message handler, because the flak
        // weapon is a local object and not one of the gun's own.
        cBullet* bullet = launcher->CreateBullet(msg);
        ASSERT_NE(bullet, nullptr);
        if (physics)
            EXPECT_NE(bullet->GetMaxLife(), 1.5f) << "a rigid body keeps its own limit";
        else
            EXPECT_FLOAT_EQ(bullet->GetMaxLife(), 1.5f);
    }
}

TEST_F(OutpostWeapons, TheEnemyTankFiresOnTheGunshipOnceItComesIntoReach)
{
    auto* tank = dynamic_cast<cAiUnit*>(ByKey("OutpostTank"));
    auto* heli = dynamic_cast<cAiUnit*>(ByKey("PlayerEntity"));
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(heli, nullptr);
    // The launcher belongs to seat 1; the cannon used further down is the primary weapon of seat
    // 0.
    cWeapon* launcher = tank->GetWeapon(true, 1, 0);
    ASSERT_NE(launcher, nullptr);
    EXPECT_STREQ(launcher->GetCategory(), "RocketLauncher");
    ASSERT_TRUE(launcher->TakesBullets());
    EXPECT_TRUE(launcher->IsInMainUpdate()) << "its seat's selected group fires on its own";
    // The script's permission to fire, as the mission gives it; the target is the tank's own choice.
    tank->GetWeapons().SetFireMode(1);
    for (int frame = 0; frame < 8; ++frame)
        PlayFrame();
    EXPECT_EQ(launcher->GetShotCount(), 0u) << "the gunship is far away";

    heli->Teleport(tank->GetPosition() + VisVector_cl(500.0f, 200.0f, 250.0f, 0.0f));
    // Taken after the teleport, so only messages from here on can end the wait.
    const int before = gCreates;
    // Both conditions are needed: the count of messages covers all weapons in the outpost, while
    // the shot count belongs to this launcher.
    ASSERT_TRUE(PlayUntil([&] { return gCreates > before && launcher->GetShotCount() > 0; }, 60))
        << "shots " << launcher->GetShotCount() << ", state " << launcher->GetFireState() << ", line of sight "
        << launcher->GetLineOfSightRecord(0).mCode;
    EXPECT_EQ(launcher->GetAutoTarget(), heli) << "it found the gunship itself";
    EXPECT_EQ(gCreatesOutOfStep, 0);

    // Its cannon's searchlight follows the cannon's aim onto the gunship.
    cWeapon* cannon = tank->GetWeapon(true, 0, 0);
    ASSERT_NE(cannon, nullptr);
    ASSERT_TRUE(cannon->HasSearchlight());
    // The cone is read only once it is visible; until then its direction says nothing about the
    // aim.
    ASSERT_TRUE(PlayUntil([&] { return cannon->GetSearchlightCone()->GetVisibleBitmask() != 0; }, 20));
    VisVector_cl beam = cannon->GetSearchlightCone()->GetRotationMatrix().GetColumn(0);
    VisVector_cl toHeli = heli->GetPosition() - cannon->GetSearchlightCone()->GetPosition();
    // Both ends are points, so the fourth component is cleared to leave a plain direction before
    // normalizing.
    toHeli.w = 0.0f;
    ASSERT_GT(toHeli.Normalize(), 0.0f);
    // The dot product of two unit vectors is the cosine of the angle between them: 0.9 allows
    // about 26 degrees.
    EXPECT_GT(beam.Dot(toHeli), 0.9f) << "the beam points at the gunship";
}
