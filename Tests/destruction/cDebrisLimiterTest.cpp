// The debris limiter: the lent pool recycles its oldest, listed wrecks and smoke stay bounded.
#include "physics/cDebrisLimiter.h"

#include "core/cTempDataDirectory.h"
#include "entities/cRefTargetEntity.h"
#include "physics/cEffectSystem.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The limiter is a single object that outlives each test, so set-up and tear-down both bring it
// back to its default limits. Through it the tests reach three separate stores: the debris pool
// with its lent entities, the list of removable wrecks and the list of smoke effects.
class DebrisLimiter : public testing::Test
{
protected:
    void SetUp() override
    {
        Vision::SetApplication(&mApp);
        // Needed by the smoke test, which spawns this effect by its path.
        mData.Write("data\\effect\\smoke.xml", "group endless 0\n");
        Limiter().SetLimits(cDebrisLimiter::DEFAULT_MAX_EFFECTS, cDebrisLimiter::DEFAULT_MAX_REMOVABLE_PARTS);
        // Wrecks of earlier tests are gone; make room for this test's own.
        for (int i = 0; i < 64; ++i)
            Limiter().RemoveOneHiddenPart();
    }

    void TearDown() override
    {
        // Runs while the entities still exist, so the limiter can let go of its own before the
        // world deletes them.
        Limiter().Reset();
        // Free just marks an entity, so neither the count nor the indices shift during the loop.
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
            Vision::Game().GetEntity(i)->Free();
        Vision::Game().FreeRemovedEntities();
        Limiter().SetLimits(cDebrisLimiter::DEFAULT_MAX_EFFECTS, cDebrisLimiter::DEFAULT_MAX_REMOVABLE_PARTS);
        cEffectSystem::Get().Release();
        // The application is a member of the fixture and is destroyed right after this, so the
        // engine must not keep a pointer to it.
        Vision::SetApplication(nullptr);
    }

    static cDebrisLimiter& Limiter() { return cDebrisLimiter::Get(); }

    // Makes a plain entity to stand for a wreck. The flag is what the limiter goes by when it
    // looks for hidden ones to remove. The result is null if the entity cannot be created.
    static cRefTargetEntity* MakeWreck(bool seen)
    {
        auto* wreck = static_cast<cRefTargetEntity*>(
            Vision::Game().CreateEntity("cRefTargetEntity", VisVector_cl(0.0f, 0.0f, 0.0f)));
        if (wreck)
            wreck->SetVisibleInLastFrames(seen);
        return wreck;
    }

    VisionApp_cl mApp;
    cTempDataDirectory mData;
};
}

TEST_F(DebrisLimiter, NothingIsLentBeforeThePoolExistsAndThe257thTakesTheOldest)
{
    EXPECT_EQ(Limiter().AcquireDebrisEntity(), nullptr);
    Limiter().PreparePool();
    ASSERT_EQ(Limiter().GetPoolCount(), cDebrisLimiter::POOL_SIZE);
    std::vector<VisBaseEntity_cl*> lent;
    // Lends out the whole pool, so the next request finds no free entity.
    for (int i = 0; i < cDebrisLimiter::POOL_SIZE; ++i)
        lent.push_back(Limiter().AcquireDebrisEntity());
    EXPECT_EQ(Limiter().GetPoolCount(), 0);
    // The pool does not grow. The entity lent first is taken back and lent again, which moves it
    // from index 0 to 255 and lets the second one move up to index 0.
    VisBaseEntity_cl* again = Limiter().AcquireDebrisEntity();
    EXPECT_EQ(again, lent.front());
    EXPECT_EQ(Limiter().GetInUse(cDebrisLimiter::POOL_SIZE - 1), lent.front()) << "now the newest";
    EXPECT_EQ(Limiter().GetInUse(0), lent[1]);
    EXPECT_EQ(Limiter().GetInUseCount(), cDebrisLimiter::POOL_SIZE);

    // A reset also gives up the pool, so lending fails again just as it did at the start.
    Limiter().Reset();
    EXPECT_EQ(Limiter().AcquireDebrisEntity(), nullptr) << "nothing between a reset and the next level";
}

TEST_F(DebrisLimiter, DebrisCloserThanThirtyUnitsIsRefused)
{
    Limiter().PreparePool();
    VisBaseEntity_cl* debris = Limiter().AcquireDebrisEntity();
    ASSERT_NE(debris, nullptr);
    debris->SetPosition(VisVector_cl(100.0f, 100.0f, 0.0f));
    struct Case
    {
        float distance;
        bool far;
    };
    // The offset is along z alone, so it equals the distance and shows that height counts too. 29
    // is below the limit of 30 and is refused, 31 passes, and the very same spot is refused.
    for (const Case& c : {Case{29.0f, false}, Case{31.0f, true}, Case{0.0f, false}})
    {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(Limiter().IsFarFromDebris(VisVector_cl(100.0f, 100.0f, c.distance)), c.far);
    }
}

TEST_F(DebrisLimiter, ThePartListDropsItsOldestAtOnceAndHiddenOnesOneAStep)
{
    // 40 effects and 20 wrecks, a list short enough to fill here.
    Limiter().SetLimits(40, 20);
    // Wrecks from elsewhere may still be listed, so just the missing ones are added: with 3
    // present, 17 are made.
    const int before = Limiter().GetRemovablePartCount();
    std::vector<cRefTargetEntity*> wrecks;
    for (int i = 0; i < 20 - before; ++i)
    {
        // Made as seen, so that what removes one of them further down is the full list and not its
        // being hidden.
        wrecks.push_back(MakeWreck(true));
        Limiter().AddRemovablePart(wrecks.back());
        EXPECT_FALSE(wrecks.back()->GetThinkFunctionStatus()) << "a listed wreck thinks no more";
    }
    ASSERT_EQ(Limiter().GetRemovablePartCount(), 20);
    cRefTargetEntity* extra = MakeWreck(true);
    Limiter().AddRemovablePart(extra);
    EXPECT_EQ(Limiter().GetRemovablePartCount(), 20);
    // The first wreck made here is the oldest of the list just when the list began empty.
    // Otherwise an older one goes in its place.
    if (before == 0)
    {
        EXPECT_TRUE(wrecks.front()->IsRemoved()) << "the 21st removes the first, seen or not";
    }

    // Seen wrecks stay; the next hidden one goes in their place, one a step.
    cRefTargetEntity* hiddenA = wrecks[5];
    cRefTargetEntity* hiddenB = wrecks[7];
    hiddenA->SetVisibleInLastFrames(false);
    hiddenB->SetVisibleInLastFrames(false);
    Limiter().RemoveOneHiddenPart();
    EXPECT_TRUE(hiddenA->IsRemoved());
    EXPECT_FALSE(hiddenB->IsRemoved());
    EXPECT_FALSE(wrecks[6]->IsRemoved());
    Limiter().RemoveOneHiddenPart();
    EXPECT_TRUE(hiddenB->IsRemoved());
}

TEST_F(DebrisLimiter, TheOldestSmokeFinishesBeyondTheLimitAndAllAtReset)
{
    std::vector<VisParticleEffect_cl*> smokes;
    // One more than the limit of 40 from SetUp. The effects stand 1000 apart, so each can be
    // tested for distance without its neighbours getting in the way.
    for (int i = 0; i < 41; ++i)
    {
        VisParticleEffect_cl* smoke = cEffectSystem::Get().SpawnParticleEffect(
            "data\\effect\\smoke.xml", VisVector_cl(1000.0f * static_cast<float>(i), 0.0f, 0.0f),
            VisVector_cl(0.0f, 0.0f, 0.0f), 1.0f);
        ASSERT_NE(smoke, nullptr);
        smokes.push_back(smoke);
        Limiter().AddEffect(smoke);
    }
    EXPECT_EQ(Limiter().GetEffectCount(), 40);
    EXPECT_TRUE(smokes[0]->IsFinished()) << "the 41st finishes the oldest";
    EXPECT_FALSE(smokes[0]->GetHandleWhenVisible());
    EXPECT_FALSE(smokes[1]->IsFinished());
    // Measured from the second smoke at x = 1000, which is still listed. At 199 a new effect is
    // too close, at 201 it is far enough.
    EXPECT_FALSE(Limiter().IsFarFromDebrisEffects(VisVector_cl(1000.0f, 199.0f, 0.0f)));
    EXPECT_TRUE(Limiter().IsFarFromDebrisEffects(VisVector_cl(1000.0f, 201.0f, 0.0f)));
    Limiter().Reset();
    EXPECT_EQ(Limiter().GetEffectCount(), 0);
    // Covers the one finished by the limit as well as the 40 that the reset had to finish.
    for (VisParticleEffect_cl* smoke : smokes)
        EXPECT_TRUE(smoke->IsFinished());
}

// A scene torn down without the limiter's reset: the world destroyed the debris entities, so the
// limiter lends and frees none of them again, and the next level's pool is whole.
TEST_F(DebrisLimiter, ASceneTornDownWithoutItsResetLeavesNothingToFreeTwice)
{
    Limiter().PreparePool();
    VisBaseEntity_cl* lent = Limiter().AcquireDebrisEntity();
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(Limiter().GetInUse(0), lent);
    // Frees the lent entity and the rest of the pool behind the limiter's back, as a world does
    // that is torn down by itself.
    for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        Vision::Game().GetEntity(i)->Free();
    Vision::Game().FreeRemovedEntities();
    // The entry is still there but reads as null, so the limiter notices that its entity was
    // destroyed and does not hand out a stale pointer.
    EXPECT_EQ(Limiter().GetInUse(0), nullptr) << "the lent entity is gone";
    // The destroyed debris must no longer take part in the distance test.
    EXPECT_TRUE(Limiter().IsFarFromDebris(VisVector_cl(0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(Limiter().AcquireDebrisEntity(), nullptr) << "nothing left to lend";
    // A plain entity of the next scene, possibly at a freed address, is no debris of the last.
    VisBaseEntity_cl* stranger = Vision::Game().CreateEntity("VisBaseEntity_cl", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(stranger, nullptr);
    // Has to replace the 255 pooled entities and the lent one that are gone, which gives a full
    // pool of 256 again.
    Limiter().PreparePool();
    EXPECT_EQ(Limiter().GetPoolCount(), cDebrisLimiter::POOL_SIZE);
    EXPECT_TRUE(Vision::Game().IsListed(stranger)) << "the limiter frees only its own";
    // This time the limiter frees entities itself, and the stranger must survive that too.
    Limiter().Reset();
    EXPECT_TRUE(Vision::Game().IsListed(stranger));
}
