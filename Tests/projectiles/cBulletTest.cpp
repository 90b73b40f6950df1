// Pooled bullets on a flat fixture: class settings, pools, flight, impacts, splits and the
// messages that end them, including what a hostile peer might send.
#include "MyGameManager.h"
#include "Support/cGameInPlayFixture.h"
#include "ai/units/cUnitRegistry.h"
#include "states/cGameState.h"
#include "core/cSettingsDatabase.h"
#include "entities/EntityClassRegistry.h"
#include "entities/PendingDestruction.h"
#include "entities/cBaseEntity.h"
#include "entities/cBaseEntityClass.h"
#include "entities/cSpatialGrid.h"
#include "mission/cMission.h"
#include "msggen/msGenBulletRemove.h"
#include "msggen/msGenBulletSync.h"
#include "msggen/msGenCreateBullet.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenSetHP.h"
#include "msggen/msGenSplitBullet.h"
#include "net/cMsgStream.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "player/cBulletTPSGameCamera.h"
#include "player/cPlayer.h"
#include "weapons/BulletTypes.h"
#include "weapons/cBullet.h"
#include "weapons/cBulletClass.h"
#include "weapons/cBulletPoolManager.h"
#include "weapons/cBulletRenderFrameManager.h"
#include "weapons/cChaff.h"
#include "physics/cEffectSystem.h"

#include "Vision/VRecorder.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float PI = 3.14159265f;

// Each line is a class key, a dot, a setting and its value; the key is what Launch and Place take.
// Several tests count steps or units from these numbers, so changing one moves their expectations:
// Plain.LifeTime = 1 gives the 22 steps of the remote copy test, and Cluster.SplitBulletCount = 4
// gives five children.
const char* const CLASSES =
    "Plain.BulletType = Rocket\n"
    "Plain.Speed = 2000\n"
    "Plain.LifeTime = 1\n"
    "Plain.Damage = 100\n"
    "Plain.mDamageRange = 400\n"
    "Dropper.BulletType = Rocket\n"
    "Dropper.DropTime = 1.0\n"
    "Dropper.Speed = 1500\n"
    "Homing.BulletType = Rocket\n"
    "Homing.IsHoming = 1\n"
    "Homing.BulletTurnAngle = 30\n"
    "Homing.LifeTime = 10\n"
    "Flak.BulletType = Flak\n"
    "Flak.LifeTime = 0.5\n"
    "Flak.Damage = 50\n"
    "Flak.mDamageRange = 200\n"
    "Cluster.BulletType = RocketCluster\n"
    "Cluster.SplitBulletCount = 4\n"
    "Cluster.SplitBulletTime = 0.2\n"
    "Cluster.SplitBulletAngleH = 90\n"
    "Cluster.SplitBulletAngleV = 90\n"
    "Cluster.SplitBulletClass = Bomblet\n"
    "Bomblet.BulletType = Grenade\n"
    "Bomblet.LifeTime = 3\n"
    "OwnKids.BulletType = RocketCluster\n"
    "OwnKids.SplitBulletCount = 2\n"
    "Loud.BulletType = Rocket\n"
    "Loud.LifeTime = 1\n"
    "Loud.mHitSound_Ground = ground_hit\n"
    "Loud.mHitSound_Water = water_hit\n"
    "Loud.mHitSound_Building = brick_hit\n"
    "Marked.BulletType = Grenade\n"
    "Marked.LifeTime = 3\n"
    "Marked.ImpactDecalTexture = target_ring.dds\n"
    "Marked.ImpactDecalColor = 255/128/0\n"
    "Marked.DecalRadius = 250\n"
    "Marked.DecalDelay = 0.5\n"
    "Crate.EntityClass = Destructible_Dynamic\n"
    "Crate.mHP = 1000\n";

// Gives each test flat ground at height 0, freshly made pools and an own list of entities. The
// tests drive bullets by hand through Launch and Think, and report contacts themselves through the
// On...Hit methods. One step is 0.05 s, so a bullet at 2000 units a second moves 100 units a step.
class BulletFixture : public cGameInPlayFixture
{
protected:
    void SetUp() override
    {
        cGameInPlayFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function. Without this check the
        // lines below would go on with a game that was not set up.
        if (HasFatalFailure())
            return;
        MyGameManager& game = MyGameManager::GlobalManager();
        Bullet_RegisterMessageHandlers();
        // Place enters its entities in this registry's grid, so the tables have to exist before a
        // test places anything.
        ASSERT_TRUE(cUnitRegistry::Instance()->CreateLookupTables(VisVector_cl(-10000, -10000, 0),
                                                                  VisVector_cl(10000, 10000, 0), 1024));
        // The length leaves out the closing zero. The text has to be loaded before the first
        // CreateBulletClass, which looks its key up there.
        game.GetSettings()->LoadText(CLASSES, std::strlen(CLASSES), "bullet test");
        ASSERT_NE(game.GetMission(), nullptr);
        // The ASSERT in this helper returns from the helper alone, so a terrain failure marks the
        // test as failed but does not stop SetUp here.
        SetFlatGround(0.0f);
        cBulletPoolManager::Create();
        ASSERT_TRUE(cBulletPoolManager::Exists());
    }

    // Takes things down in the reverse order of use: bullets first, then the entities they may
    // point to as shooter or target, then queued messages, then what the engine still holds.
    void TearDown() override
    {
        // Ends bullets that are still flying while their shooters and targets in mEntities exist.
        // Tests that destroyed the pools themselves reach this call a second time.
        cBulletPoolManager::Destroy();
        mEntities.clear();
        // Drops messages that are still queued, so that none of them executes in the next test
        // against entities that no longer exist.
        Net().ClearQueues();
        // Frees whatever entities the engine still lists; the null check passes over empty places.
        // FreeRemovedEntities then completes the removal before the terrain goes.
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
            if (VisBaseEntity_cl* entity = Vision::Game().GetEntity(i))
                entity->Free();
        Vision::Game().FreeRemovedEntities();
        VisScene_cl::Get().SetTerrain(nullptr);
        // The mission belongs to the global manager and outlives the test. The water and sound
        // tests change its height, which would otherwise turn ground hits of later tests into
        // water hits.
        MyGameManager::GlobalManager().GetMission()->mWaterHeight = cMission::NO_WATER_HEIGHT;
        cGameInPlayFixture::TearDown();
    }

    // These three shortcuts dereference without a check. Net and Table need the base SetUp to have
    // run, and Pools needs the time between Create and Destroy of the pool manager.
    static cNetworkManager& Net() { return *MyGameManager::GlobalManager().GetNetworkManager(); }
    static cNetEntityTable& Table() { return *Net().GetEntityTable(); }
    static cBulletPoolManager& Pools() { return *cBulletPoolManager::Instance(); }

    static void SetFlatGround(float height)
    {
        auto terrain = std::make_unique<VTerrainSectorManager>();
        // The grid runs from -20000 to -20000 + 4 x 10000 = 20000 on both axes, well beyond the
        // registry's 10000. Four sectors of one cell have 4 + 1 = 5 corner points a side, hence 5
        // x 5 = 25 equal heights.
        ASSERT_TRUE(terrain->SetGrid(-20000.0f, -20000.0f, 10000.0f, 4, 4, 1, std::vector<float>(25, height)));
        // The scene takes ownership, and a later call replaces the earlier ground. The water test
        // uses that to change the depth between its cases.
        VisScene_cl::Get().SetTerrain(std::move(terrain));
    }

    // Runs the message queues, so sent removals execute.
    static void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // Update comes before Flush, the reverse of Think, so what one pass flushes is
            // executed by the Update of the next pass. That is why callers pass two or more.
            Net().Update();
            Net().Flush();
        }
    }

    // One fixed step of a bullet: its flight, then, as at the next step's start, the messages
    // it sent execute.
    static void Think(cBullet& bullet, int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // A bullet that has stopped thinking is skipped, but the queues still run. Tests may
            // therefore ask for more steps than a flight has left.
            if (bullet.GetThinkFunctionStatus())
                bullet.ThinkFunction();
            // Flush has to come first: it sends on what the bullet has just queued, and Update
            // then executes it. So a removal sent in this step already shows as DEATH_NOW when
            // Think returns.
            Net().Flush();
            Net().Update();
        }
    }

    // A create message as this peer's weapon would send it.
    static cMsgCreateBullet Shot(int pool, const VisVector_cl& position, const VisVector_cl& velocity,
                                 bool physics = true)
    {
        // Fills in a valid message of the local peer. Tests for remote copies then overwrite three
        // fields that belong together: mIsLocal, mSenderPeer and mBulletID.
        cMsgCreateBullet msg;
        // Takes a new id on each call, so several shots in one test do not collide in the entity
        // table.
        msg.mBulletID = Table().AllocateId();
        msg.mIsLocal = true;
        msg.mSenderPeer = Table().GetLocalPeerIndex();
        // The cast keeps values up to 255, which is enough for the out-of-range pools 6 and 255 of
        // the bad message test; a larger number would wrap to another pool.
        msg.mBulletType = static_cast<uint8_t>(pool);
        // Decides which half of a pool serves the shot: sub-pool 1 has bodies, sub-pool 0 has
        // none. Flak has to be launched with false.
        msg.mCreatePhysics = physics;
        msg.mPos = position;
        msg.mVel = velocity;
        return msg;
    }

    // Launches without a shooter; a test that needs one calls LaunchFromMessage itself. The result
    // is null when the message is refused, so callers check it before use.
    static cBullet* Launch(const char* key, const cMsgCreateBullet& msg)
    {
        cBulletClass* bulletClass = CreateBulletClass(key);
        // EXPECT rather than ASSERT, because the ASSERT macros of gtest return without a value and
        // do not compile in a function that returns a pointer.
        EXPECT_NE(bulletClass, nullptr) << key;
        return cBullet::LaunchFromMessage(msg, bulletClass, nullptr, nullptr);
    }

    // Makes an entity with its class, net id, position and grid cell. The reference stays good
    // when more entities are placed: the vector may move its pointers, but not the objects they
    // own.
    cBaseEntity& Place(const char* key, const VisVector_cl& position)
    {
        mEntities.push_back(std::make_unique<cBaseEntity>());
        cBaseEntity& entity = *mEntities.back();
        // The key has to be set before ApplyEntityClass, which uses it to find the class and with
        // it the 1000 hit points of Crate.
        entity.SetSettingsKey(key);
        entity.ApplyEntityClass();
        EXPECT_NE(Table().Register(&entity), 0u);
        entity.SetPosition(position);
        // Comes after SetPosition because the cell is worked out from the position read here. With
        // the two swapped, the entity would be filed under its old place.
        cUnitRegistry::Instance()->GetEntityGrid()->UpdateCell(&entity, entity.GetPosition(), entity.GetGridCell());
        return entity;
    }

    // Counts the rockets with a body only. Children of a split rocket are counted too, even when
    // their class is a grenade, because they are taken from this pool.
    static int RocketsInUse() { return Pools().GetSubPool(BULLET_POOL_ROCKET, 1)->GetInUseCount(); }

    // Owns the placed entities. Bullets know them by plain pointers or net ids, so TearDown
    // empties this list only after the pools are gone.
    std::vector<std::unique_ptr<cBaseEntity>> mEntities;

private:
};

// ---------------------------------------------------------------- class settings

class BulletClassSettings : public BulletFixture
{
protected:
    // Adds text to the settings that already hold CLASSES and then makes the class. There is one
    // class per key, so each case needs a key that was not used before; otherwise it would get the
    // class built from the earlier text.
    cBulletClass* Load(const char* key, const std::string& text)
    {
        MyGameManager::GlobalManager().GetSettings()->LoadText(text.data(), text.size(), "class test");
        return CreateBulletClass(key);
    }
};

// A level without its own key takes the value of the level above it, and hard takes Damage. In
// WithNormal, casual has no key and gets normal's 20, not the 40 of Damage, while hard stays at
// 40. With no damage key at all the three levels are 10.
TEST_F(BulletClassSettings, DamageFallsBackFromHardToNormalToCasualAndDrivesTheBlast)
{
    struct Case
    {
        const char* key;
        const char* keys;
        float casual, normal, hard;
    } cases[] = {
        {"OnlyDamage", "OnlyDamage.Damage = 40\n", 40, 40, 40},
        {"WithCasual", "WithCasual.Damage = 40\nWithCasual.DamageCasual = 10\n", 10, 40, 40},
        {"WithNormal", "WithNormal.Damage = 40\nWithNormal.DamageNormal = 20\n", 20, 20, 40},
        {"NoDamage", "NoDamage.Speed = 100\n", 10, 10, 10},
    };
    for (const Case& c : cases)
    {
        cBulletClass* bulletClass = Load(c.key, c.keys);
        ASSERT_NE(bulletClass, nullptr) << c.key;
        EXPECT_FLOAT_EQ(bulletClass->GetDamage(1), c.casual) << c.key;
        EXPECT_FLOAT_EQ(bulletClass->GetDamage(2), c.normal) << c.key;
        EXPECT_FLOAT_EQ(bulletClass->GetDamage(3), c.hard) << c.key;
        // None of the cases sets a separate blast value, so the blast has to follow the direct
        // damage at each difficulty.
        for (int difficulty = 1; difficulty <= 3; ++difficulty)
            EXPECT_FLOAT_EQ(bulletClass->GetBlastDamage(difficulty), bulletClass->GetDamage(difficulty)) << c.key;
        EXPECT_FLOAT_EQ(bulletClass->mLodDistance0, 10000.0f);
        EXPECT_FLOAT_EQ(bulletClass->mDamageRange, 50.0f) << "a range below 1 becomes 50";
    }
}

// Two classes share the checks: Odd has numbers outside their ranges and no decal texture, Decal
// has the texture, so that its colour is really read. Defaults that depend on another key are
// checked in both.
TEST_F(BulletClassSettings, ValuesOutsideTheirRangeAreHeldAndDefaultsFollowOtherKeys)
{
    // None of these values may be stored as written. The texts for Speed, split count, trail
    // numbers and colour are each compared below with the value that replaces them.
    cBulletClass* c = Load("Odd", "Odd.Speed = 0\n"
                                  "Odd.IsHoming = 1\n"
                                  "Odd.SplitBulletCount = 40\n"
                                  "Odd.mLaserBulletTrail_EveryNthBullet = 0\n"
                                  "Odd.mLaserBulletTrail_RandomScaleX = 2\n"
                                  "Odd.mLaserBulletTrail_RandomScaleY = -1\n"
                                  "Odd.FlirType = SomethingElse\n"
                                  "Odd.ImpactDecalColor = 9/9/9\n");
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->mSpeed, 2000.0f) << "a speed not above 0 keeps the default";
    // StartSpeed has no key here and follows Speed after its correction: it becomes 2000 and not
    // the 0 from the text.
    EXPECT_FLOAT_EQ(c->mStartSpeed, 2000.0f);
    EXPECT_FLOAT_EQ(c->mBulletTurnAngle, 90.0f) << "homing turns faster by default";
    EXPECT_EQ(c->mSplitBulletCount, cBulletClass::MAX_SPLIT_COUNT);
    EXPECT_EQ(c->mLaserBulletTrail_EveryNthBullet, 1u);
    // The two scales are held from 0 to just below 1: 2 becomes 0.999 and -1 becomes 0.
    EXPECT_FLOAT_EQ(c->mLaserTrailRandomScale.x, 0.999f);
    EXPECT_FLOAT_EQ(c->mLaserTrailRandomScale.y, 0.0f);
    // An unknown type name falls back to the FLIR view for this class, but to the normal view for
    // Decal below, which has its water hit disabled.
    EXPECT_EQ(c->mFlirView, cBulletClass::VIEW_FLIR);
    // Elements 0 and 2 still hold the default 0 and 255. If the text had been read, both would be
    // 9.
    EXPECT_EQ(c->mImpactDecalColor[0], 0) << "no texture: the colour is not read";
    EXPECT_EQ(c->mImpactDecalColor[2], 255);
    EXPECT_EQ(c->mImpactType, 0);
    EXPECT_STREQ(c->mLaserBulletTrail_Texture.AsChar(), "data\\weapon\\Textures\\bullet_add_1.dds");

    cBulletClass* d = Load("Decal", "Decal.ImpactDecalTexture = marker.dds\n"
                                    "Decal.ImpactDecalColor = 300/-5/128\n"
                                    "Decal.DisableWaterHit = 1\n"
                                    "Decal.FlirType = Unknown\n"
                                    "Decal.Speed = -3\n"
                                    "Decal.StartSpeed = 500\n"
                                    "Decal.SplitBulletCount = -2\n"
                                    "Decal.mImpactType = RocketSmall\n");
    ASSERT_NE(d, nullptr);
    // The text gives red/green/blue, but the array holds blue, green, red, alpha. From 300/-5/128,
    // blue 128 lands in element 0, green -5 is held at 0 in element 1, and red 300 is held at 255
    // in element 2.
    EXPECT_EQ(d->mImpactDecalColor[0], 128);
    EXPECT_EQ(d->mImpactDecalColor[1], 0);
    EXPECT_EQ(d->mImpactDecalColor[2], 255);
    EXPECT_EQ(d->mImpactDecalColor[3], 255);
    EXPECT_EQ(d->mFlirView, cBulletClass::VIEW_NORMAL) << "no water hit keeps the normal view";
    EXPECT_FLOAT_EQ(d->mSpeed, 2000.0f);
    // A start speed with its own key stays at 500 even though Speed fell back to 2000.
    EXPECT_FLOAT_EQ(d->mStartSpeed, 500.0f);
    EXPECT_EQ(d->mSplitBulletCount, 0);
    EXPECT_EQ(d->mImpactType, 3);

    cBulletClass* night = Load("Night", "Night.FlirType = NightvisionView\n");
    ASSERT_NE(night, nullptr);
    EXPECT_EQ(night->mFlirView, cBulletClass::VIEW_NIGHT);
}

// The sign of RocketRotationMaxRadiusTime chooses the movement: 0 makes a corkscrew and -0.5 a
// wobble. Both keep their numbers in mRotation, so the meaning of an element depends on
// mCorkscrew.
TEST_F(BulletClassSettings, CorkscrewOrWobbleShareTheirFourValues)
{
    cBulletClass* screw = Load("Screw", "Screw.RocketRotationMaxRadiusTime = 0\n"
                                        "Screw.RocketRotationSpeedAngle = 180\n");
    ASSERT_NE(screw, nullptr);
    EXPECT_TRUE(screw->mCorkscrew);
    // Screw names no radius, so the default of 10 appears here. The 180 degrees of its rotation
    // speed are stored in radians, as pi.
    EXPECT_FLOAT_EQ(screw->mRotation[0], 10.0f);
    EXPECT_NEAR(screw->mRotation[2], PI, 1e-5f);
    cBulletClass* wobble = Load("Wobble", "Wobble.RocketRotationMaxRadiusTime = -0.5\n"
                                          "Wobble.RandomMoveDist = 7\n"
                                          "Wobble.RocketRotationRadius = 99\n");
    ASSERT_NE(wobble, nullptr);
    EXPECT_FALSE(wobble->mCorkscrew);
    // For a wobble the first element comes from RandomMoveDist, 7. The 99 of RocketRotationRadius
    // belongs to the corkscrew and must not show up.
    EXPECT_FLOAT_EQ(wobble->mRotation[0], 7.0f);
    EXPECT_FLOAT_EQ(wobble->mRotation[1], 0.25f);
}

TEST_F(BulletClassSettings, AKeyOfAnotherKindOfClassIsNeverHandedOutAsABulletClass)
{
    // Placing the crate first puts an entity class under the key Crate. The request for a bullet
    // class of that key then has to give null instead of an object of the wrong type.
    cBaseEntity& crate = Place("Crate", VisVector_cl(0, 0, 0));
    ASSERT_NE(crate.GetEntityClass(), nullptr);
    EXPECT_EQ(CreateBulletClass("Crate"), nullptr);
    EXPECT_EQ(CreateBulletClass(""), nullptr);
    EXPECT_EQ(CreateBulletClass("Plain"), CreateBulletClass("Plain")) << "one class per key";
}

// Needs no fixture, since the two functions are called without any game state. An unknown name or
// id must still leave defined values in the output arguments, because a caller may use them after
// a false result.
TEST(BulletTypes, NamesGivePoolIdAndMuzzleAndIdsGiveTheEffectFlags)
{
    struct Case
    {
        const char* name;
        bool known;
        int pool, id;
        bool muzzle;
    } cases[] = {
        {"Rocket", true, 1, 2, true},        {"FromTheSky", true, 1, 7, false}, {"MortarShell", true, 5, 10, true},
        {"Flak", true, 3, 4, true},          {"MgLaser", true, 0, 19, true},    {"Typhoon", true, 1, 28, true},
        {"rocket", false, -1, -1, true},     {"", false, -1, -1, true},
    };
    for (const Case& c : cases)
    {
        int pool = -1, id = -1;
        // Starts as false although an unknown name is expected to give true, which shows that the
        // function writes this argument even when it fails. Names are compared with their case, so
        // rocket is unknown.
        bool muzzle = false;
        EXPECT_EQ(GetBulletTypeInfo(c.name, pool, id, muzzle), c.known) << c.name;
        EXPECT_EQ(pool, c.pool) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
        EXPECT_EQ(muzzle, c.muzzle) << c.name;
    }
    struct Flags
    {
        int id;
        bool row, trail, tile, time;
    } flags[] = {{2, true, true, true, true},  {4, true, true, false, true},   {17, true, false, true, true},
                 {12, true, false, false, false}, {19, false, false, false, false}, {99, false, false, false, false}};
    for (const Flags& f : flags)
    {
        // The flags start as true so that a false result must have been written. Ids without a
        // row, such as 19 and 99, return false and clear all three.
        bool trail = true, tile = true, time = true;
        EXPECT_EQ(GetBulletEffectFlags(f.id, trail, tile, time), f.row) << f.id;
        EXPECT_EQ(trail, f.trail) << f.id;
        EXPECT_EQ(tile, f.tile) << f.id;
        EXPECT_EQ(time, f.time) << f.id;
    }
}

// ---------------------------------------------------------------- pools

TEST_F(BulletFixture, PoolsHold665BulletsMadeInOrderAndTheHundredAndFirstRocketIsRefused)
{
    EXPECT_EQ(Pools().GetTotalCount(), 665);
    // Notes the pool type each time it changes along the engine's entity list. A block of equal
    // bullets counts once, and a type that came back later would appear twice, so the five entries
    // prove both the order and that the blocks are unbroken.
    std::vector<int> order;
    for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        if (auto* bullet = dynamic_cast<cBullet*>(Vision::Game().GetEntity(i)))
            if (order.empty() || order.back() != bullet->GetPoolType())
                order.push_back(bullet->GetPoolType());
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3, 4, 5}));
    cBulletPoolManager::Create();
    EXPECT_EQ(Pools().GetTotalCount(), 665) << "a second creation changes nothing";

    // Uses up the 100 rockets that have a body. The next request must then give null: a pool
    // neither grows nor hands out a bullet that is in use.
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(Pools().Take(BULLET_POOL_ROCKET, 1), nullptr) << i;
    EXPECT_EQ(Pools().Take(BULLET_POOL_ROCKET, 1), nullptr);
    // The second argument selects the half: 1 with a body, 0 without. Flak has bullets only in
    // half 0, as the last line of this test confirms.
    EXPECT_EQ(Pools().Take(BULLET_POOL_FLAK, 1), nullptr) << "flak flies only without a body";
    EXPECT_EQ(Pools().Take(BULLET_POOL_HITSCAN, 1), nullptr);
    EXPECT_NE(Pools().Take(BULLET_POOL_FLAK, 0), nullptr);
}

// One step of 2000 x 0.05 = 100 units takes the bullet to the crate's position before the pools
// go. A blast or hit on destruction would therefore show in the crate's hit points.
TEST_F(BulletFixture, DestroyingThePoolsEndsFlyingBulletsWithoutDamage)
{
    cBaseEntity& crate = Place("Crate", VisVector_cl(100, 0, 100));
    cBullet* bullet = Launch("Plain", Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 100), VisVector_cl(2000, 0, 0)));
    ASSERT_NE(bullet, nullptr);
    Think(*bullet);
    cBulletPoolManager::Destroy();
    // Lets messages that the destruction may have sent execute, so that the checks below see the
    // final state and not one in between.
    Steps(3);
    EXPECT_FALSE(bullet->IsFlying());
    EXPECT_FLOAT_EQ(crate.GetHP(), 1000.0f);
    EXPECT_EQ(Table().Get(bullet->GetNetId()), nullptr);
}

// ---------------------------------------------------------------- flight and impacts

TEST_F(BulletFixture, TheStrongestContactOfAStepDecidesWhicheverCameFirst)
{
    // Runs the same pair of contacts in both orders. Each pass places a new crate with full hit
    // points, so damage from the first pass does not enter the second.
    for (bool entityFirst : {false, true})
    {
        cBaseEntity& crate = Place("Crate", VisVector_cl(300, 0, 100));
        const float hp = crate.GetHP();
        cBullet* bullet =
            Launch("Plain", Shot(BULLET_POOL_ROCKET, VisVector_cl(250, 0, 100), VisVector_cl(2000, 0, 0)));
        ASSERT_NE(bullet, nullptr);
        // Contacts are reported before the bullet thinks. The hit methods note them, and the next
        // Think chooses between them, which is why their order must not matter.
        if (entityFirst)
            bullet->OnEntityHit(&crate, nullptr);
        bullet->OnTerrainHit(VisVector_cl(250, 0, 0));
        if (!entityFirst)
            bullet->OnEntityHit(&crate, nullptr);
        Think(*bullet);
        EXPECT_EQ(bullet->GetDeathState(), cBullet::DEATH_NOW) << entityFirst;
        EXPECT_FALSE(bullet->GetDeathCrater()) << "the entity message, 80 above the ground";
        // The removal has executed by now, and these steps carry out the death: the damage reaches
        // the crate and the bullet goes back to its pool.
        Think(*bullet, 2);
        EXPECT_FLOAT_EQ(crate.GetHP(), hp - 100.0f) << "a direct hit takes the class damage";
        EXPECT_EQ(RocketsInUse(), 0) << "back in its pool";
    }
}

TEST_F(BulletFixture, ABulletPassesThroughItsOwnShooterButNotAnotherBullet)
{
    cBaseEntity& shooter = Place("Crate", VisVector_cl(0, 0, 100));
    cBulletClass* plain = CreateBulletClass("Plain");
    // Called directly because Launch passes no shooter. The third argument is the one GetShooter
    // returns, and contacts with it are ignored.
    cBullet* bullet = cBullet::LaunchFromMessage(
        Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 100), VisVector_cl(2000, 0, 0)), plain, &shooter, nullptr);
    cBullet* other = Launch("Plain", Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 100), VisVector_cl(2000, 0, 0)));
    ASSERT_NE(bullet, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(bullet->GetShooter(), &shooter);
    // Both contacts must leave no trace: if either were noted, the following Think would send a
    // removal and the state would no longer be DEATH_NONE.
    bullet->OnEntityHit(&shooter, nullptr);
    bullet->OnEntityHit(other, nullptr);
    Think(*bullet, 2);
    EXPECT_TRUE(bullet->IsFlying());
    EXPECT_EQ(bullet->GetDeathState(), cBullet::DEATH_NONE);
    EXPECT_FLOAT_EQ(shooter.GetHP(), 1000.0f);
}

// DropTime 1.0 s is 20 steps of 0.05 s. During the drop only falling changes the velocity; after
// it the rocket flies along the direction given in the message.
TEST_F(BulletFixture, ADropPhaseFallsForTwentyStepsThenIgnitesAlongItsDirection)
{
    cMsgCreateBullet shot = Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 5000), VisVector_cl(0, 0, -200));
    shot.mTargetType = cMsgCreateBullet::TARGET_DIRECTION;
    shot.mTargetDir = VisVector_cl(1, 0, 0);
    cBullet* bullet = Launch("Dropper", shot);
    ASSERT_NE(bullet, nullptr);
    // Stops one step before the ignition. The fall adds 5 units a second at each step, 100 x 0.05,
    // so step 3 has -215 and step 19 has -295.
    for (int step = 1; step <= 19; ++step)
    {
        Think(*bullet);
        ASSERT_GE(bullet->GetDropTimer(), 0.0f) << step;
        EXPECT_NEAR(bullet->GetBulletVelocity().z, -200.0f - 5.0f * step, 1e-3f) << step;
    }
    EXPECT_FLOAT_EQ(bullet->GetAge(), 0.0f) << "the age starts with the ignition";
    Think(*bullet);
    EXPECT_LT(bullet->GetDropTimer(), 0.0f);
    const VisVector_cl v = bullet->GetBulletVelocity();
    // The speed goes back to the 200 of the launch message, not to the 295 reached by falling.
    EXPECT_NEAR(v.GetLength(), 200.0f, 1e-2f) << "ignited at the launch speed";
    EXPECT_GT(v.x, 190.0f) << "off along the drop direction";
    Think(*bullet);
    // The speed rises evenly from 200 to the class speed of 1500 within 0.1 s: 200 + 1300 x 0.05 /
    // 0.1 = 850.
    EXPECT_NEAR(bullet->GetBulletVelocity().GetLength(), 850.0f, 0.5f) << "halfway to full speed after 0.05 of 0.1 s";
}

TEST_F(BulletFixture, TurningIsClampedByTheTurnAngleAndGrowsOverTheFirstHalfSecond)
{
    cMsgCreateBullet shot = Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 1000), VisVector_cl(1000, 0, 0));
    shot.mTargetType = cMsgCreateBullet::TARGET_DIRECTION;
    shot.mTargetDir = VisVector_cl(0, 1, 0);
    cBullet* bullet = Launch("Homing", shot);
    ASSERT_NE(bullet, nullptr);
    // Angle in the ground plane in degrees: 0 along the launch direction and 90 along the wanted
    // direction, so its growth over a step is the turn of that step.
    auto heading = [&] {
        const VisVector_cl v = bullet->GetBulletVelocity();
        return std::atan2(v.y, v.x) * 180.0f / PI;
    };
    Think(*bullet);
    // Age 0.05: factor 0.1, so 30 x 0.1 x 0.05 x 2 degrees.
    EXPECT_NEAR(heading(), 0.3f, 1e-3f);
    // Nine more steps bring the age to 0.5 s, where the growing factor reaches 1. The step after
    // that turns 30 x 1 x 0.05 x 2 = 3 degrees.
    Think(*bullet, 9);
    const float before = heading();
    Think(*bullet);
    EXPECT_NEAR(heading() - before, 3.0f, 1e-3f) << "full rate after half a second";
    EXPECT_NEAR(bullet->GetBulletVelocity().GetLength(), 1000.0f, 0.01f) << "turning keeps the speed";
}

// The end comes from passing the target, not from a contact: the test reports none, and the chaff
// lies 30 units beside the straight path.
TEST_F(BulletFixture, AHomingRocketExplodesOnceItHasPassedItsChaff)
{
    cChaff chaff;
    ASSERT_NE(Table().Register(&chaff), 0u);
    chaff.SetPosition(VisVector_cl(1000, 30, 500));
    cMsgCreateBullet shot = Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 500), VisVector_cl(2000, 0, 0));
    shot.mTargetType = cMsgCreateBullet::TARGET_ENTITY;
    shot.mTargetID = Table().GetId(&chaff);
    cBullet* bullet = Launch("Homing", shot);
    ASSERT_NE(bullet, nullptr);
    ASSERT_EQ(bullet->GetTarget(), &chaff);
    int steps = 0;
    // The limit of 40 keeps the test from hanging if the rocket never explodes. At 100 units a
    // step it needs about ten steps to the chaff; up to 14 leaves room for passing it and for the
    // removal to execute.
    while (bullet->IsFlying() && steps < 40)
    {
        Think(*bullet);
        ++steps;
    }
    EXPECT_FALSE(bullet->IsFlying());
    EXPECT_GE(steps, 10) << "not before it reached the chaff";
    EXPECT_LE(steps, 14);
    EXPECT_GT(bullet->GetPosition().x, 1000.0f) << "it went past";
    // The chaff is a local variable. The table must forget it before it goes out of scope, or it
    // would keep a pointer to a dead object.
    Table().Unregister(&chaff);
}

// Flak ends by its life and not by a contact. The crate stands exactly at the burst point, x =
// 1050, so its full hit points show the rule about who takes a blast and not a matter of distance.
TEST_F(BulletFixture, FlakBurstsHalfwayBetweenItsLastTwoPositionsWithABlast)
{
    cBaseEntity& crate = Place("Crate", VisVector_cl(1050, 0, 300));
    cBullet* bullet =
        Launch("Flak", Shot(BULLET_POOL_FLAK, VisVector_cl(0, 0, 300), VisVector_cl(2000, 0, 0), false));
    ASSERT_NE(bullet, nullptr);
    int steps = 0;
    // Stops at DEATH_NOW, before the death is carried out, so that the stored position and flags
    // can still be read.
    while (bullet->GetDeathState() == cBullet::DEATH_NONE && bullet->IsFlying() && steps < 20)
    {
        Think(*bullet);
        ++steps;
    }
    ASSERT_EQ(bullet->GetDeathState(), cBullet::DEATH_NOW);
    EXPECT_EQ(steps, 11) << "life 0.5 s is over at the eleventh step";
    // Positions 1000 and 1100 after ten and eleven steps.
    EXPECT_NEAR(bullet->GetDeathPosition().x, 1050.0f, 0.01f);
    EXPECT_TRUE(bullet->GetDeathBlast());
    EXPECT_FALSE(bullet->GetDeathCrater());
    Think(*bullet, 3);
    EXPECT_FALSE(bullet->IsFlying());
    EXPECT_EQ(Pools().GetSubPool(BULLET_POOL_FLAK, 0)->GetInUseCount(), 0);
    EXPECT_FLOAT_EQ(crate.GetHP(), 1000.0f) << "without a shooter only a weapon's target takes a blast";
}

// Calls Split directly with a message made by hand, so neither the split time nor a random angle
// affects the result. The first child keeps the parent's course and the others spread around it.
TEST_F(BulletFixture, SplitChildrenFanOutAtEvenAnglesAndTheParentEnds)
{
    cBullet* parent =
        Launch("Cluster", Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 1000), VisVector_cl(1000, 0, 0)));
    ASSERT_NE(parent, nullptr);
    cMsgSplitBullet split;
    split.mIsLocal = true;
    split.mSenderPeer = Table().GetLocalPeerIndex();
    split.mPos = VisVector_cl(0, 0, 1000);
    split.mVel = VisVector_cl(1000, 0, 0);
    // Zero takes the random turn out of the fan; without it the angles below could not be fixed
    // numbers.
    split.mAngleRandom = 0;
    std::vector<uint32_t> ids;
    // Five ids for a split count of four, because the child that flies straight on comes on top of
    // the fan.
    for (int i = 0; i < 5; ++i)
    {
        ids.push_back(Table().AllocateId());
        ASSERT_TRUE(split.AddBulletId(ids.back()));
    }
    const int inUse = RocketsInUse();
    parent->Split(split);
    EXPECT_EQ(RocketsInUse(), inUse + 5) << "children come from the parent's own pool";
    auto* first = dynamic_cast<cBullet*>(Table().Get(ids[0]));
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->GetBulletVelocity().x, 1000.0f, 1e-3f);
    EXPECT_NEAR(first->GetBulletVelocity().y, 0.0f, 1e-3f);
    // Type and home pool differ for such a child: its class makes it a grenade, but it came from
    // the rocket pool and has to go back there.
    EXPECT_EQ(first->GetPoolType(), BULLET_POOL_GRENADE) << "the children's class names its type";
    EXPECT_EQ(first->GetHomePool(), BULLET_POOL_ROCKET);
    // Multiples of 6.28 / 5 = 1.256. The full circle is 6.28 here and not 2 pi, and the tolerance
    // notices it: the fourth angle would be 5.0265 instead of 5.024. Dividing by all five children
    // leaves a gap at angle 0.
    const float expected[] = {1.256f, 2.512f, 3.768f, 5.024f};
    for (int i = 1; i < 5; ++i)
    {
        auto* child = dynamic_cast<cBullet*>(Table().Get(ids[i]));
        ASSERT_NE(child, nullptr) << i;
        // A child's velocity is the parent's plus a sideways part. Subtracting the parent's leaves
        // that part, and the transposed rotation turns it into the parent's own axes, where the
        // fan lies in the y/z plane.
        const VisVector_cl offset = child->GetBulletVelocity() - split.mVel;
        const VisVector_cl side = parent->GetRotationMatrix().TransformTransposed(offset);
        float angle = std::atan2(side.y, side.z);
        // atan2 returns values from -pi to pi, while the expected angles run from 0 upwards. The
        // third child comes out near -2.515 and becomes 3.768.
        if (angle < 0.0f)
            angle += 2.0f * PI;
        EXPECT_NEAR(angle, expected[i - 1], 1e-3f) << i << " side " << side.x << "/" << side.y << "/" << side.z;
        EXPECT_NEAR(side.GetLength(), 1000.0f, 0.5f) << "sin 90 degrees of the parent's speed";
        EXPECT_TRUE(child->HasSplit()) << "children never split again";
    }
    // The parent is not removed by Split itself. Its age is pushed past its life, so the usual end
    // of life finishes it at the next step.
    EXPECT_GT(parent->GetAge(), parent->GetLife()) << "the parent's life ends at its next step";

    // Every child goes back to the pool it came from, whatever its type.
    Think(*parent, 2);
    for (uint32_t id : ids)
        if (auto* child = dynamic_cast<cBullet*>(Table().Get(id)))
        {
            // Die ends the flight before ReturnToPool gives the bullet back. The final count of 0
            // would fail if a grenade child went to the grenade pool instead.
            child->Die(false, nullptr, child->GetPosition(), 1.0f);
            child->ReturnToPool();
        }
    EXPECT_EQ(RocketsInUse(), 0);
}

// OwnKids names no child class, so its child gets the parent's class. The second half lets a
// Cluster split by itself, without a message made by the test.
TEST_F(BulletFixture, AClusterSplitsAfterItsTimeAndWithoutChildClassIntoItsOwnClass)
{
    cBullet* parent =
        Launch("OwnKids", Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 3000), VisVector_cl(500, 0, 0)));
    ASSERT_NE(parent, nullptr);
    cMsgSplitBullet split;
    split.mIsLocal = true;
    split.mPos = parent->GetPosition();
    split.mVel = VisVector_cl(500, 0, 0);
    const uint32_t childId = Table().AllocateId();
    ASSERT_TRUE(split.AddBulletId(childId));
    parent->Split(split);
    auto* child = dynamic_cast<cBullet*>(Table().Get(childId));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetBulletClass(), parent->GetBulletClass());
    // With a split count the life end shows nothing and leaves no crater.
    Think(*parent, 2);
    EXPECT_FALSE(parent->IsFlying());
    EXPECT_FALSE(parent->GetDeathCrater());
    EXPECT_FALSE(parent->GetDeathBlast());
    // Gives the child back now, because the count at the end expects only the cluster and its own
    // children in the pool.
    child->Die(false, nullptr, child->GetPosition(), 1.0f);
    child->ReturnToPool();

    cBullet* cluster =
        Launch("Cluster", Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 3000), VisVector_cl(500, 0, 0)));
    ASSERT_NE(cluster, nullptr);
    // SplitBulletTime 0.2 s is four steps; six leave time for the split message to be sent and
    // executed.
    Think(*cluster, 6);
    EXPECT_TRUE(cluster->HasSplit());
    EXPECT_EQ(RocketsInUse(), 1 + 5) << "itself and its four plus one children";
}

TEST_F(BulletFixture, WaterHitsBecomeGroundHitsInShallowWater)
{
    struct Case
    {
        // With the water at 0, a ground of -0.5 means half a unit of water and -500 deep water.
        // The first counts as ground: a crater, placed one unit above the ground at z = 0.5. The
        // second ends on the surface at z = 0 without a crater.
        float ground;
        bool crater;
        float z;
    } cases[] = {{-0.5f, true, 0.5f}, {-500.0f, false, 0.0f}};
    MyGameManager::GlobalManager().GetMission()->mWaterHeight = 0.0f;
    for (const Case& c : cases)
    {
        SetFlatGround(c.ground);
        cBullet* bullet =
            Launch("Plain", Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 150), VisVector_cl(0, 0, -1000)));
        ASSERT_NE(bullet, nullptr);
        int steps = 0;
        // The bullet falls 1000 x 0.05 = 50 units a step from 150, so it reaches the surface in
        // about three steps; ten is only the limit for a failing run.
        while (bullet->GetDeathState() == cBullet::DEATH_NONE && steps < 10)
        {
            Think(*bullet);
            ++steps;
        }
        ASSERT_EQ(bullet->GetDeathState(), cBullet::DEATH_NOW) << c.ground;
        EXPECT_EQ(bullet->GetDeathCrater(), c.crater) << c.ground;
        EXPECT_NEAR(bullet->GetDeathPosition().z, c.z, 1e-3f) << c.ground;
        EXPECT_NEAR(bullet->GetDeathPosition().x, 0.0f, 1e-3f);
        Think(*bullet, 10);
        EXPECT_FALSE(bullet->IsFlying());
    }
}

TEST_F(BulletFixture, ARemoteCopyLivesOneSecondLongerAndNeverEndsOnAContact)
{
    cBaseEntity& crate = Place("Crate", VisVector_cl(0, 0, 0));
    // At 5000 units up and 1 unit a second no ground is reached within the life, so both flights
    // end by their age alone.
    cMsgCreateBullet remoteShot = Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 5000), VisVector_cl(1, 0, 0));
    remoteShot.mIsLocal = false;
    remoteShot.mSenderPeer = 1;
    // Ids of peer n start at n x NET_ID_SLOTS_PER_PEER, which puts this one in the range of peer
    // 1, the sender. An id from another range would be refused.
    remoteShot.mBulletID = NET_ID_SLOTS_PER_PEER + 7;
    cBullet* remote = Launch("Plain", remoteShot);
    cBullet* own = Launch("Plain", Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 5000), VisVector_cl(1, 0, 0)));
    ASSERT_NE(remote, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(remote->IsOwnedLocally());
    // The contact must be ignored, because only the owner's copy decides about an impact. The
    // crate keeps its 1000 hit points.
    remote->OnEntityHit(&crate, nullptr);
    int ownSteps = 0, remoteSteps = 0;
    for (int step = 1; step <= 60; ++step)
    {
        // Think is not used here: it runs the queues for one bullet, and two calls would run them
        // twice in one step. Both bullets think first and then share one Flush and Update.
        if (own->IsFlying())
            own->ThinkFunction();
        if (remote->IsFlying())
            remote->ThinkFunction();
        Net().Flush();
        Net().Update();
        // The test for zero keeps the first step at which the flight was over, so later rounds do
        // not overwrite it.
        if (!ownSteps && !own->IsFlying())
            ownSteps = step;
        if (!remoteSteps && !remote->IsFlying())
            remoteSteps = step;
    }
    EXPECT_EQ(ownSteps, 22) << "life 1 s: over at step 21, executed and ended the step after";
    // One second more is 20 steps more: life 2 s is over at step 41 and the flight ends at step
    // 42, against 21 and 22 for the own bullet.
    EXPECT_EQ(remoteSteps, 42);
    EXPECT_FLOAT_EQ(crate.GetHP(), 1000.0f);
}

// ---------------------------------------------------------------- hostile peers

TEST_F(BulletFixture, CreateMessagesWithBadPoolsOrForeignIdsRegisterNothing)
{
    struct Case
    {
        int pool;
        uint32_t sender;
        // A 0 keeps the valid id made by Shot, so in those rows the pool alone is wrong.
        uint32_t id;
        const char* what;
    } cases[] = {
        {6, 0, 0, "pool 6"},
        {255, 0, 0, "pool 255"},
        {BULLET_POOL_ROCKET, 1, 2 * NET_ID_SLOTS_PER_PEER + 3, "an id from another peer's range"},
        {BULLET_POOL_ROCKET, 0, NET_ID_COUNT + 5, "an id outside the table"},
        {BULLET_POOL_HITSCAN, 0, 0, "hit-scan has no bullets"},
    };
    for (const Case& c : cases)
    {
        cMsgCreateBullet shot = Shot(c.pool, VisVector_cl(0, 0, 100), VisVector_cl(100, 0, 0));
        shot.mSenderPeer = c.sender;
        shot.mIsLocal = c.sender == 0;
        if (c.id != 0)
            shot.mBulletID = c.id;
        EXPECT_EQ(Launch("Plain", shot), nullptr) << c.what;
        EXPECT_EQ(Table().Get(shot.mBulletID), nullptr) << c.what;
        // A refusal must not keep a bullet taken from its pool; otherwise repeated bad messages
        // would use the pool up.
        EXPECT_EQ(Pools().GetInUseCount(), 0) << c.what;
    }
    // An id that already names an entity is not taken over.
    cBaseEntity& crate = Place("Crate", VisVector_cl(0, 0, 0));
    cMsgCreateBullet shot = Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 100), VisVector_cl(100, 0, 0));
    // The id is in the right range but already names the crate. The table must go on pointing to
    // the crate, or later messages for it would reach a bullet.
    shot.mBulletID = Table().GetId(&crate);
    EXPECT_EQ(Launch("Plain", shot), nullptr);
    EXPECT_EQ(Table().Get(shot.mBulletID), &crate);
    // A position that is not a number is refused before anything is launched.
    cMsgCreateBullet broken = Shot(BULLET_POOL_ROCKET, VisVector_cl(NAN, 0, 100), VisVector_cl(100, 0, 0));
    EXPECT_EQ(Launch("Plain", broken), nullptr);
}

// Sends the split through the message handler, where count and ids are checked. A bad id costs
// only its own child; the good ones still become bullets.
TEST_F(BulletFixture, SplitsTakeAtMostThirtyIdsAndOnlyFreeOnesOfTheSender)
{
    cBullet* parent =
        Launch("Cluster", Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 1000), VisVector_cl(1000, 0, 0)));
    ASSERT_NE(parent, nullptr);
    cBaseEntity& crate = Place("Crate", VisVector_cl(0, 0, 0));
    cMsgSplitBullet split;
    split.mIsLocal = false;
    split.mSenderPeer = 0;
    split.mNetId = parent->GetNetId();
    split.mPos = VisVector_cl(0, 0, 1000);
    split.mVel = VisVector_cl(1000, 0, 0);
    // Fills all 30 places with free ids of the sender, so the three entries spoiled below are the
    // only bad ones.
    for (uint32_t i = 0; i < cMsgSplitBullet::MAX_BULLET_IDS; ++i)
        ASSERT_TRUE(split.AddBulletId(Table().AllocateId()));
    EXPECT_FALSE(split.AddBulletId(Table().AllocateId())) << "a 31st id does not fit";
    split.mBulletID[0] = Table().GetId(&crate);                     // taken
    split.mBulletID[1] = NET_ID_SLOTS_PER_PEER * 3 + 9;             // another peer's range
    split.mBulletID[2] = 0;
    // The count claims one entry more than the array holds. The handler has to stop at 30, or it
    // would read past the end.
    split.mBulletIDCount = 31;                                      // a count past the array
    cMsgSplitBullet::sHandler(split, parent);
    EXPECT_EQ(Table().Get(Table().GetId(&crate)), &crate);
    // Thirty entries less the taken, the foreign and the zero id leave 27 children; the parent is
    // the 1.
    EXPECT_EQ(RocketsInUse(), 1 + 27) << "the 27 good ids of the first 30";

    // A second split of the same flight changes nothing.
    cMsgSplitBullet again;
    again.mNetId = parent->GetNetId();
    again.mPos = split.mPos;
    again.mVel = split.mVel;
    ASSERT_TRUE(again.AddBulletId(Table().AllocateId()));
    // The parent has already split, so the second message must not register its id or take another
    // bullet.
    cMsgSplitBullet::sHandler(again, parent);
    EXPECT_EQ(Table().Get(again.mBulletID[0]), nullptr);

    // The wire refuses a count above 30.
    cMsgStream stream(1024);
    cMsgSplitBullet sent;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sent.AddBulletId(100 + i));
    // Written straight into the field, because AddBulletId would not let the count pass 30. Write
    // must fail rather than send memory behind the array.
    sent.mBulletIDCount = 31;
    EXPECT_FALSE(sent.Write(stream)) << "nothing past the array goes out";
}

// Only the bullet's owner may end or correct it. The steps build on each other: the refused
// messages come first and must leave the state at DEATH_NONE, then one valid removal sets it, and
// a repeat must not move the point.
TEST_F(BulletFixture, RemovalAndSyncFromAPeerThatDoesNotOwnTheBulletAreDropped)
{
    cBullet* bullet = Launch("Plain", Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 1000), VisVector_cl(2000, 0, 0)));
    ASSERT_NE(bullet, nullptr);
    cMsgBulletRemove removal;
    removal.mIsLocal = false;
    // Peer 2 is not the owner of this bullet, while the removal itself is otherwise complete. Its
    // refusal can only come from the sender.
    removal.mSenderPeer = 2;
    removal.mNetId = bullet->GetNetId();
    removal.mDoBlast = true;
    removal.mHitPosition = VisVector_cl(5, 5, 5);
    cMsgBulletRemove::sHandler(removal, bullet);
    EXPECT_EQ(bullet->GetDeathState(), cBullet::DEATH_NONE);

    cMsgBulletSync sync;
    sync.mIsLocal = false;
    sync.mSenderPeer = 2;
    sync.mNetId = bullet->GetNetId();
    sync.mPos = VisVector_cl(9, 9, 9);
    cMsgBulletSync::sHandler(sync, bullet);
    EXPECT_FALSE(bullet->HasSync());

    // Now the sender is right and only the point is wrong, so this checks the position on its own.
    removal.mSenderPeer = 0;
    removal.mHitPosition = VisVector_cl(INFINITY, 0, 0);
    cMsgBulletRemove::sHandler(removal, bullet);
    EXPECT_EQ(bullet->GetDeathState(), cBullet::DEATH_NONE) << "a point that is no place ends nothing";
    removal.mHitPosition = VisVector_cl(5, 5, 5);
    cMsgBulletRemove::sHandler(removal, bullet);
    EXPECT_EQ(bullet->GetDeathState(), cBullet::DEATH_NOW) << "the owner's removal counts";
    removal.mHitPosition = VisVector_cl(7, 7, 7);
    cMsgBulletRemove::sHandler(removal, bullet);
    EXPECT_NEAR(bullet->GetDeathPosition().x, 5.0f, 1e-6f) << "the first removal keeps its point";
}

TEST_F(BulletFixture, ASyncFromAWrappedFrameCorrectsByAtMostOneSecond)
{
    cMsgCreateBullet remoteShot = Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 5000), VisVector_cl(1000, 0, 0));
    remoteShot.mIsLocal = false;
    remoteShot.mSenderPeer = 1;
    remoteShot.mBulletID = NET_ID_SLOTS_PER_PEER + 11;
    cBullet* bullet = Launch("Plain", remoteShot);
    ASSERT_NE(bullet, nullptr);
    cMsgBulletSync sync;
    sync.mIsLocal = false;
    sync.mSenderPeer = 1;
    sync.mNetId = bullet->GetNetId();
    // The velocity is good and only the position is broken: the message has to be dropped as a
    // whole, not applied in part.
    sync.mPos = VisVector_cl(NAN, 0, 5000);
    sync.mVel = VisVector_cl(1000, 0, 0);
    cMsgBulletSync::sHandler(sync, bullet);
    EXPECT_FALSE(bullet->HasSync()) << "a broken sync writes nothing";

    // Even 200 frames of 0.05 s are ten seconds. At 1000 units a second an unlimited prediction
    // would lie 10,000 units ahead and throw the bullet far off its path.
    for (uint32_t age : {40000u, 65000u, 200u})
    {
        // The reported position is the bullet's own, so whatever correction follows comes from the
        // age of the frame alone.
        sync.mPos = bullet->GetPosition();
        sync.mFrame = Net().GetFrameNumber() - age;
        cMsgBulletSync::sHandler(sync, bullet);
        ASSERT_TRUE(bullet->HasSync());
        // Called directly instead of through Think, so the network queues do not run between the
        // three ages.
        bullet->ThinkFunction();
        // The prediction reaches at most a second (1,000 units) ahead: half of 2 x that, plus the speed.
        EXPECT_LE(bullet->GetBulletVelocity().GetLength(), 2100.0f) << age;
        EXPECT_TRUE(std::isfinite(bullet->GetBulletVelocity().x)) << age;
    }
}
}

// ---------------------------------------------------------------- what a flight shows

namespace
{
// Takes the last entry of the engine's list of live lights, which is the newest as long as lights
// are added at the end. Gives null when there is none.
VisLightSource_cl* NewestLight()
{
    const int count = VisLightSource_cl::GetLiveCount();
    return count > 0 ? VisLightSource_cl::GetLive(count - 1) : nullptr;
}

// Compares the whole entry, so position and decimals have to match the recorder's text exactly.
bool Recorded(const std::string& entry)
{
    for (int i = 0; i < VRecorder::GetCount(); ++i)
        if (entry == VRecorder::GetEntry(i))
            return true;
    return false;
}

// Compares only the beginning: "Sound " counts any sound, and a longer prefix counts one sound at
// one place.
int CountRecorded(const char* prefix)
{
    int count = 0;
    for (int i = 0; i < VRecorder::GetCount(); ++i)
        if (std::strncmp(VRecorder::GetEntry(i), prefix, std::strlen(prefix)) == 0)
            ++count;
    return count;
}
}

// The record has to go with each kind of end, or the manager would keep an entry for a bullet that
// is back in its pool.
TEST_F(BulletFixture, AFlyingBulletKeepsOneRenderFrameRecordUntilItDiesHoweverItEnds)
{
    cBulletRenderFrameManager& frames = cBulletRenderFrameManager::Instance();
    enum class eEnd { IMPACT, LIFE, POOLS_DESTROYED };
    for (eEnd end : {eEnd::IMPACT, eEnd::LIFE, eEnd::POOLS_DESTROYED})
    {
        // The last kind of end destroys the pools. Making them on demand lets the kinds run in
        // another order as well.
        if (!cBulletPoolManager::Exists())
            cBulletPoolManager::Create();
        const uint32_t before = frames.GetCount();
        cBullet* bullet =
            Launch("Plain", Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 500), VisVector_cl(2000, 0, 0)));
        ASSERT_NE(bullet, nullptr);
        const int32_t slot = bullet->GetRenderFrameSlot();
        ASSERT_GE(slot, 0) << static_cast<int>(end);
        EXPECT_EQ(frames.GetCount(), before + 1);
        // Find takes the slot and the bullet, so a slot that now belongs to another bullet does
        // not count as this one's record.
        ASSERT_NE(frames.Find(slot, bullet), nullptr) << "the record is the bullet's own";
        Think(*bullet, 2);
        EXPECT_EQ(bullet->GetRenderFrameSlot(), slot) << "a flight keeps its one record";
        if (end == eEnd::IMPACT)
        {
            bullet->OnStaticHit(VisVector_cl(200, 0, 500));
            // The first Think turns the contact into DEATH_NOW, and the second one carries the
            // death out. Only then is the record released.
            Think(*bullet);
            EXPECT_EQ(bullet->GetDeathState(), cBullet::DEATH_NOW);
            EXPECT_EQ(frames.GetCount(), before + 1) << "kept until the death runs";
            Think(*bullet);
        }
        else if (end == eEnd::LIFE)
            Think(*bullet, 25);
        else
            cBulletPoolManager::Destroy();
        EXPECT_FALSE(bullet->IsFlying()) << static_cast<int>(end);
        EXPECT_EQ(bullet->GetRenderFrameSlot(), -1) << static_cast<int>(end);
        EXPECT_EQ(frames.GetCount(), before) << static_cast<int>(end);
        EXPECT_EQ(frames.Find(slot, bullet), nullptr);
    }
}

TEST_F(BulletFixture, ABlastFlashesByItsPoolTypeAndAnEndWithoutBlastDoesNot)
{
    struct cCase
    {
        const char* key;
        int pool;
        bool physics;
        bool impact;          // else the end of its life
        bool flash;
        // Smallest and largest distance of the light from the death point, per axis and without
        // sign; radius holds the range of the light's reach in the same way.
        float offset[2];
        float radius[2];
    };
    const cCase cases[] = {
        {"Plain", BULLET_POOL_ROCKET, true, true, true, {30.0f, 60.0f}, {200.0f, 350.0f}},
        {"Bomblet", BULLET_POOL_GRENADE, true, true, true, {60.0f, 80.0f}, {50.0f, 60.0f}},
        {"Flak", BULLET_POOL_FLAK, false, false, true, {60.0f, 80.0f}, {50.0f, 60.0f}},
        {"Plain", BULLET_POOL_ROCKET, true, false, false, {0.0f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const cCase& c : cases)
    {
        const std::string label = std::string(c.key) + (c.impact ? " impact" : " life end");
        // Removes the lights of the case before, so that the count of one below belongs to this
        // explosion.
        cEffectSystem::Get().Clear();
        cBullet* bullet = Launch(c.key, Shot(c.pool, VisVector_cl(0, 0, 800), VisVector_cl(2000, 0, 0), c.physics));
        ASSERT_NE(bullet, nullptr) << label;
        if (c.impact)
            bullet->OnStaticHit(VisVector_cl(100, 0, 800));
        for (int step = 0; step < 40 && bullet->IsFlying(); ++step)
            Think(*bullet);
        ASSERT_FALSE(bullet->IsFlying()) << label;
        // A rocket whose life runs out ends without a blast and so without a light. Flak also ends
        // by its life but does blast, so the kind of end alone does not decide.
        if (!c.flash)
        {
            EXPECT_EQ(cEffectSystem::Get().GetFlashLightCount(), 0) << label;
            continue;
        }
        ASSERT_EQ(cEffectSystem::Get().GetFlashLightCount(), 1) << label << ": one light an explosion";
        VisLightSource_cl* light = NewestLight();
        ASSERT_NE(light, nullptr);
        EXPECT_GE(light->GetRadius(), c.radius[0]) << label;
        EXPECT_LE(light->GetRadius(), c.radius[1]) << label;
        const VisVector_cl& death = bullet->GetDeathPosition();
        const VisVector_cl& at = light->GetPosition();
        // Each axis has its own offset, which may point either way, hence the absolute value. The
        // 0.01 absorbs rounding in the difference of two positions.
        for (float d : {at.x - death.x, at.y - death.y, at.z - death.z})
        {
            EXPECT_GE(std::fabs(d), c.offset[0] - 0.01f) << label;
            EXPECT_LE(std::fabs(d), c.offset[1] + 0.01f) << label;
        }
    }
    cEffectSystem::Get().Clear();
}

TEST_F(BulletFixture, TheImpactMarkerShinesAboveThePredictedPointUntilTheCraterWaitIsOver)
{
    cMsgCreateBullet shot = Shot(BULLET_POOL_GRENADE, VisVector_cl(0, 0, 300), VisVector_cl(1000, 0, 0));
    // The marker belongs to this predicted point. The real impact below is at x = 50, far from it,
    // so the two cannot be mixed up.
    shot.mImpactPos = VisVector_cl(900, 40, 0);
    cBullet* bullet = Launch("Marked", shot);
    ASSERT_NE(bullet, nullptr);
    VisLightSource_cl* marker = bullet->GetImpactMarker();
    ASSERT_NE(marker, nullptr);
    EXPECT_FLOAT_EQ(marker->GetPosition().x, 900.0f);
    EXPECT_FLOAT_EQ(marker->GetPosition().y, 40.0f);
    // The light hangs 500 above the predicted ground point, and its reach of 1000 is twice that
    // height.
    EXPECT_FLOAT_EQ(marker->GetPosition().z, 500.0f);
    EXPECT_FLOAT_EQ(marker->GetRadius(), 1000.0f);
    EXPECT_STREQ(marker->GetProjectionTexture(), "target_ring.dds");
    EXPECT_NEAR(marker->GetProjectionAngle(), std::atan(1.0f) * 180.0f / PI, 1e-3f) << "atan(2 x 250 / 500)";
    EXPECT_EQ(marker->GetColor(), VColorRef(255, 128, 0, 255));
    // Counted with the marker included. At the end the marker is gone and one flash has come, so
    // the number is the same again.
    const int lights = VisLightSource_cl::GetLiveCount();

    bullet->OnTerrainHit(VisVector_cl(50, 0, 0));
    Think(*bullet, 2);
    ASSERT_EQ(bullet->GetDeathState(), cBullet::DEATH_WAIT) << "a crater waits its decal delay";
    EXPECT_EQ(bullet->GetImpactMarker(), marker) << "the marker outlives the flight by the wait";
    // DecalDelay 0.5 s is ten steps. After them the death is carried out and the bullet is back in
    // its pool.
    Think(*bullet, 10);
    EXPECT_EQ(Pools().GetSubPool(BULLET_POOL_GRENADE, 1)->GetInUseCount(), 0);
    EXPECT_EQ(bullet->GetImpactMarker(), nullptr);
    // Only compares addresses. The marker may already be freed, so nothing is read through the
    // pointer.
    bool markerLives = false;
    for (int i = 0; i < VisLightSource_cl::GetLiveCount(); ++i)
        markerLives = markerLives || VisLightSource_cl::GetLive(i) == marker;
    EXPECT_FALSE(markerLives) << "the marker light is gone";
    EXPECT_EQ(VisLightSource_cl::GetLiveCount(), lights) << "the explosion flash replaced it";

    // A class without marker texture, or a predicted point that is no place, shows none.
    cMsgCreateBullet plain = Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 300), VisVector_cl(1000, 0, 0));
    cBullet* unmarked = Launch("Plain", plain);
    ASSERT_NE(unmarked, nullptr);
    EXPECT_EQ(unmarked->GetImpactMarker(), nullptr);
    cMsgCreateBullet nowhere = Shot(BULLET_POOL_GRENADE, VisVector_cl(0, 0, 300), VisVector_cl(1000, 0, 0));
    // The class does have a marker texture here, so the missing marker is due to the broken point
    // alone.
    nowhere.mImpactPos = VisVector_cl(NAN, 0, 0);
    cBullet* lost = Launch("Marked", nowhere);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->GetImpactMarker(), nullptr);
}

// Reads the sounds back from the recorder's text entries. Both the right sound and the total are
// checked, because a second sound at the same impact would otherwise go unnoticed.
TEST_F(BulletFixture, HitSoundsPlayAtTheImpactByWhatWasHit)
{
    // The recorder is shared by the whole program, so its former state is kept and put back at the
    // end.
    const bool wasRecording = VRecorder::IsEnabled();
    VRecorder::SetEnabled(true);
    // Puts the water far below the ground, so the first three cases are plain ground hits.
    MyGameManager::GlobalManager().GetMission()->mWaterHeight = -500.0f;
    cBaseEntity& crate = Place("Crate", VisVector_cl(300, 0, 100));
    struct cCase
    {
        const char* name;
        // A plain function pointer is enough, since lambdas without captures convert to it; bullet
        // and crate come in as arguments.
        void (*hit)(cBullet&, cBaseEntity&);
        const char* expected;
    };
    // The three contacts have different heights, yet each sound is expected at z = 1.00, one unit
    // above the flat ground under x = 250.
    const cCase cases[] = {
        {"terrain", [](cBullet& b, cBaseEntity&) { b.OnTerrainHit(VisVector_cl(250, 0, 0)); },
         "Sound ground_hit at (250.00 0.00 1.00)"},
        {"any base entity", [](cBullet& b, cBaseEntity& e) { b.OnEntityHit(&e, nullptr); },
         "Sound ground_hit at (250.00 0.00 1.00)"},
        {"static", [](cBullet& b, cBaseEntity&) { b.OnStaticHit(VisVector_cl(250, 0, 40)); },
         "Sound ground_hit at (250.00 0.00 1.00)"},
    };
    for (const cCase& c : cases)
    {
        VRecorder::Clear();
        cBullet* bullet = Launch("Loud", Shot(BULLET_POOL_ROCKET, VisVector_cl(250, 0, 80), VisVector_cl(2000, 0, 0)));
        ASSERT_NE(bullet, nullptr);
        c.hit(*bullet, crate);
        Think(*bullet, 12);
        EXPECT_TRUE(Recorded(c.expected)) << c.name;
        EXPECT_EQ(CountRecorded("Sound "), 1) << c.name << ": one sound an impact";
    }
    // Over deep water the water sound plays where the path crossed the surface.
    MyGameManager::GlobalManager().GetMission()->mWaterHeight = 20.0f;
    VRecorder::Clear();
    cBullet* diver = Launch("Loud", Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 60), VisVector_cl(0, 0, -1000)));
    ASSERT_NE(diver, nullptr);
    Think(*diver, 12);
    EXPECT_EQ(CountRecorded("Sound water_hit at (0.00 0.00 20.00)"), 1);
    EXPECT_EQ(CountRecorded("Sound "), 1);
    // A class without hit sounds plays nothing.
    VRecorder::Clear();
    cBullet* quiet = Launch("Plain", Shot(BULLET_POOL_ROCKET, VisVector_cl(250, 0, 80), VisVector_cl(2000, 0, 0)));
    ASSERT_NE(quiet, nullptr);
    quiet->OnStaticHit(VisVector_cl(250, 0, 40));
    Think(*quiet, 12);
    EXPECT_EQ(CountRecorded("Sound "), 0);
    VRecorder::SetEnabled(wasRecording);
}

// ---------------------------------------------------------------- the bullet view

TEST_F(BulletFixture, AFollowedBulletLetsASkipEndItsViewOnlyAfterTheSkipTime)
{
    cPlayer& player = *MyGameManager::GlobalManager().GetPlayer(0);
    // The player comes from the global manager and outlives the test, so the role is set back to 0
    // at the end.
    player.SetRole(cPlayer::ROLE_ALL);
    cMission& mission = *MyGameManager::GlobalManager().GetMission();
    cBullet* bullet = Launch("Plain", Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 3000), VisVector_cl(500, 0, 0)));
    ASSERT_NE(bullet, nullptr);
    player.FollowBullet(bullet, false);
    cBulletTPSGameCamera* camera = player.GetBulletCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(bullet->GetFollowingPlayer(), &player);
    EXPECT_EQ(mission.mActiveCamera, camera);
    EXPECT_EQ(camera->GetMode(), cBulletTPSGameCamera::MODE_EXPLODE) << "neither guided nor a torpedo";
    EXPECT_FLOAT_EQ(camera->GetSkipTime(), 1.0f);

    Think(*bullet, 10);   // half a second of flight
    // Half a second is less than the skip time of 1 s: the request is turned down and the camera
    // must still hold its bullet.
    EXPECT_FALSE(camera->EndBulletView(false));
    EXPECT_EQ(camera->GetBullet(), bullet);
    // Makes 21 steps, or 1.05 s, which is past the skip time. Plain lives 1 s and its flight ends
    // at step 22, so the bullet still flies here; one more step would test its end instead of the
    // skip.
    Think(*bullet, 11);   // past a second
    EXPECT_TRUE(camera->EndBulletView(false));
    EXPECT_EQ(bullet->GetFollowingPlayer(), nullptr);
    EXPECT_EQ(player.GetFollowedBullet(), nullptr);
    EXPECT_FALSE(camera->IsViewing()) << "a skip shows no hit";
    EXPECT_FALSE(player.IsBulletViewActive());
    EXPECT_NE(mission.mActiveCamera, camera);
    player.SetRole(0);
}

TEST_F(BulletFixture, TheEndOfAFollowedBulletShowsItsHitFromFurtherBack)
{
    cPlayer& player = *MyGameManager::GlobalManager().GetPlayer(0);
    player.SetRole(cPlayer::ROLE_GUNNER);
    cBullet* bullet = Launch("Plain", Shot(BULLET_POOL_ROCKET, VisVector_cl(0, 0, 3000), VisVector_cl(500, 0, 0)));
    ASSERT_NE(bullet, nullptr);
    player.FollowBullet(bullet, false);
    cBulletTPSGameCamera* camera = player.GetBulletCamera();
    ASSERT_NE(camera, nullptr);
    Think(*bullet, 3);
    // Ends the flight without any contact. The camera has to let go of the bullet and start its
    // hit view from this alone.
    cBulletPoolManager::Destroy();   // the flight ends
    Steps(2);
    EXPECT_EQ(camera->GetBullet(), nullptr) << "the camera never holds an ended bullet";
    EXPECT_EQ(player.GetFollowedBullet(), nullptr);
    // The timer still holds its full time, because no StepUpdate has run on the camera yet.
    EXPECT_FLOAT_EQ(camera->GetHitTimer(), camera->GetHitTime());
    EXPECT_TRUE(player.IsBulletViewActive());
    // The hit view runs its time out, then the player's own view is back.
    int steps = 0;
    // Three seconds at 0.05 s are 60 steps; one more or less is allowed for rounding. The limit of
    // 100 stops the loop if the view never ends.
    while (player.IsBulletViewActive() && steps < 100)
    {
        camera->StepUpdate();
        ++steps;
    }
    EXPECT_NEAR(steps, 60, 1) << "three seconds of steps";
    EXPECT_FALSE(camera->IsViewing());
    player.SetRole(0);
}
