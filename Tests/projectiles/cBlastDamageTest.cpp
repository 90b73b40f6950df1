// Blasts of exploding entities: a killed entity's timer runs out after its delay and its class
// damages what stands near with a falloff over distance, sparing the entity itself.
#include "MyGameManager.h"
#include "ai/units/cUnitRegistry.h"
#include "states/cGameState.h"
#include "entities/EntityClassRegistry.h"
#include "entities/PendingDestruction.h"
#include "entities/cBaseEntity.h"
#include "entities/cBaseEntityClass.h"
#include "entities/cSpatialGrid.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenSetHP.h"
#include "net/cMsgStream.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "physics/cBlastDamage.h"
#include "physics/cBlastTimer.h"
#include "Support/cGameInPlayFixture.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Sets up a level in play with an entity grid and three classes. The barrel blasts for 100 within
// 1,100 units, the crate has 1,000 hit points to lose, and the dud has blast damage but no range
// set. A test places entities, sets off a blast directly or through the timer manager, and then
// runs Steps so that the damage reaches the hit points.
class BlastFixture : public cGameInPlayFixture
{
protected:
    void SetUp() override
    {
        cGameInPlayFixture::SetUp();
        ASSERT_TRUE(cUnitRegistry::Instance()->CreateLookupTables(VisVector_cl(-10000, -10000, 0),
                                                                  VisVector_cl(10000, 10000, 0), 1024));
        // The timer manager is shared between tests, so a timer left by an earlier one must not
        // count or fire here.
        cBlastTimerManager::Instance().Reset();

        cBaseEntityClass& barrel = AddClass("Barrel", 30.0f);
        barrel.mDamageRange = RADIUS;
        barrel.mBlastDamage.SetAll(100.0f);
        barrel.mBlastDelay = 0.5f;
        (void)AddClass("Crate", 1000.0f);
        cBaseEntityClass& dud = AddClass("Dud", 30.0f);
        dud.mBlastDamage.SetAll(100.0f);
    }

    void TearDown() override
    {
        // The entities go first, while the network table and the registry they were entered in
        // still stand; the base takes those down last.
        mEntities.clear();
        cBlastTimerManager::Instance().Reset();
        cGameInPlayFixture::TearDown();
    }

    static constexpr float RADIUS = 1100.0f;

    // An entity of the class filed in the level's entity grid, its body's edge `gap` units
    // from the origin along x.
    cBaseEntity& Place(const char* key, float gap)
    {
        mEntities.push_back(std::make_unique<cBaseEntity>());
        cBaseEntity& entity = *mEntities.back();
        // The key has to be set before the class is applied, since it names the class to use.
        entity.SetSettingsKey(key);
        entity.ApplyEntityClass();
        EXPECT_NE(Net().GetEntityTable()->Register(&entity), 0u);
        // A positive gap is measured to the edge: a gap of 10 puts the centre at 10 plus the
        // radius. Zero means the origin itself, where the blast source goes.
        entity.SetPosition(VisVector_cl(gap > 0.0f ? gap + entity.GetRadius() : 0.0f, 0.0f, 0.0f));
        // No step files the entity before the blast, so it is put in the grid by hand for the
        // blast's search to find it.
        cUnitRegistry::Instance()->GetEntityGrid()->UpdateCell(&entity, entity.GetPosition(), entity.GetGridCell());
        return entity;
    }

    // Held by pointer so that the references Place returned stay valid while the vector grows.
    // Erasing an element destroys its entity.
    std::vector<std::unique_ptr<cBaseEntity>> mEntities;
};

// The expected damage is 100 x (1100 - d) x 1.1 / 1100, held at 100. At d = 100 that is just 100,
// at 550 it is 55, at 1,099 it is 0.1 and at 1,100 nothing.
TEST_F(BlastFixture, DamageFallsOffOverTheRadiusAndTheSourceIsSpared)
{
    cBaseEntity& barrel = Place("Barrel", 0.0f);
    struct Case
    {
        float gap;
        float damage;
    } cases[] = {
        {0.0f, 100.0f},                    // touching
        {RADIUS / 11.0f, 100.0f},          // the inner eleventh takes it all
        {550.0f, 55.0f},                   // (R - d) x 1.1 / R
        {RADIUS - 1.0f, 0.1f},
        {RADIUS, 0.0f},
    };
    std::vector<cBaseEntity*> crates;
    // Place would put a gap of zero at the origin, so the touching case uses 0.001 to keep the
    // crate's edge beside the barrel's centre.
    for (const Case& c : cases)
        crates.push_back(&Place("Crate", c.gap == 0.0f ? 0.001f : c.gap));
    cBlastDamage blast;
    blast.Set(barrel.GetBaseEntityClass(), &barrel);
    blast.ApplyEntityBlast(nullptr);
    // Hit points do not change inside the blast call; the steps let the damage arrive.
    Steps(3);
    EXPECT_FLOAT_EQ(barrel.GetHP(), 30.0f) << "its own blast spares the source";
    for (size_t i = 0; i < crates.size(); ++i)
        EXPECT_NEAR(crates[i]->GetHP(), 1000.0f - cases[i].damage, 0.05f) << "gap " << cases[i].gap;
}

TEST_F(BlastFixture, AKilledEntityBlastsAfterItsDelay)
{
    cBaseEntity& barrel = Place("Barrel", 0.0f);
    cBaseEntity& crate = Place("Crate", 10.0f);
    barrel.OnKilled();
    const float delay = barrel.GetBlastDelaySeconds();
    // The delay lies between three quarters and the whole of the class's 0.5 s, so the test reads
    // it back instead of assuming one value.
    EXPECT_GE(delay, 0.375f);
    EXPECT_LT(delay, 0.5f);
    EXPECT_EQ(cBlastTimerManager::Instance().GetCount(), 1u);
    // The small subtraction keeps float noise from adding a step: a quotient of 8.00001 gives 8,
    // not 9.
    const int steps = static_cast<int>(std::ceil(delay / cBlastTimer::STEP_SECONDS - 1e-4f));
    // Runs one pass fewer than the delay needs, leaving the last for the single call below. Each
    // pass moves the timer by its fixed step, even though the argument is zero.
    for (int i = 1; i < steps; ++i)
        cBlastTimerManager::Instance().Update(0.0f);
    Steps(3);
    EXPECT_FLOAT_EQ(crate.GetHP(), 1000.0f) << "not before its delay";
    cBlastTimerManager::Instance().Update(0.0f);
    Steps(3);
    EXPECT_FLOAT_EQ(crate.GetHP(), 900.0f);
    EXPECT_EQ(cBlastTimerManager::Instance().GetCount(), 0u) << "a timer blasts once";
}

TEST_F(BlastFixture, ATimerWhoseOwnerGoesNeverFiresAndOthersStillRunThatPass)
{
    cBaseEntity& first = Place("Barrel", 0.0f);
    cBaseEntity& second = Place("Barrel", 0.0f);
    cBaseEntity& crate = Place("Crate", 10.0f);
    first.OnKilled();
    second.OnKilled();
    EXPECT_EQ(cBlastTimerManager::Instance().GetCount(), 2u);
    // Destroying the barrel takes its timer along, so the count falls from two to one. The
    // reference first is dead from here on.
    mEntities.erase(mEntities.begin());   // the first barrel goes before its blast
    EXPECT_EQ(cBlastTimerManager::Instance().GetCount(), 1u);
    // Ten passes have to cover the longest delay, just under 0.5 s. One blast leaves the crate
    // 900; a second would leave 800.
    for (int i = 0; i < 10; ++i)
        cBlastTimerManager::Instance().Update(0.0f);
    Steps(3);
    EXPECT_FLOAT_EQ(crate.GetHP(), 900.0f) << "one blast only";
}

// The dud has 100 blast damage but no range set, and the reach is tested before the direct hit, so
// even a crate named as hit loses nothing.
TEST_F(BlastFixture, AReachBelowOneDoesNothingEvenWithADirectHit)
{
    cBaseEntity& dud = Place("Dud", 0.0f);
    cBaseEntity& crate = Place("Crate", 0.0f);
    cBlastDamage blast;
    blast.Set(dud.GetBaseEntityClass(), &dud);
    blast.ApplyEntityBlast(&crate);
    Steps(3);
    EXPECT_EQ(blast.GetHitCount(), 0);
    EXPECT_FLOAT_EQ(crate.GetHP(), 1000.0f);
}

TEST_F(BlastFixture, ADirectHitCountsAsDistanceZeroAndASlowBlastSpeedKeepsItsDefault)
{
    cBaseEntity& barrel = Place("Barrel", 0.0f);
    cBaseEntity& far = Place("Crate", 5000.0f);   // outside the grid search
    cBlastDamage blast;
    blast.Set(barrel.GetBaseEntityClass(), &barrel);
    // At 5,000 units the crate lies far outside the 1,100 reach, so the full 100 can come only
    // from being passed as the direct hit.
    blast.ApplyEntityBlast(&far);
    Steps(3);
    EXPECT_FLOAT_EQ(far.GetHP(), 900.0f);

    // Zero and negative speeds are both refused, and the default stays in force.
    cBlastDamage::SetBlastSpeed(0.0f);
    EXPECT_FLOAT_EQ(cBlastDamage::GetBlastSpeed(), cBlastDamage::DEFAULT_BLAST_SPEED);
    cBlastDamage::SetBlastSpeed(-5.0f);
    EXPECT_FLOAT_EQ(cBlastDamage::GetBlastSpeed(), cBlastDamage::DEFAULT_BLAST_SPEED);
}
}
