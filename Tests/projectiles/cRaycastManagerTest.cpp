// Weapon rays queued and cast at most ten a step; flying bullets drawn between their steps.
#include "MyGameManager.h"
#include "entities/StaticEntityTestSupport.h"
#include "weapons/cBullet.h"
#include "weapons/cBulletRenderFrameManager.h"
#include "weapons/cRaycastManager.h"
#include "weapons/cWeapon.h"

#include "Physics/VisPhysicsRaycastBase_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisParticleEffect_cl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A query that counts how often it was made ready for a cast.
class CountingRay : public VisPhysicsRaycastBase_cl
{
public:
    // Runs the base reset first so the query is cleared as usual, then counts. mCasts equals the
    // number of casts only while the manager resets a query once for each cast and not when it is
    // queued; the zero count expected right after queuing depends on that.
    void Reset() override
    {
        VisPhysicsRaycastBase_cl::Reset();
        ++mCasts;
    }
    bool onHit(VisPhysicsHit_cl&) override { return true; }
    int mCasts = 0;
};

class RaycastQueue : public StaticEntityFixture
{
protected:
    RaycastQueue() : StaticEntityFixture("") {}

    void SetUp() override
    {
        StaticEntityFixture::SetUp();
        // The manager is a single instance shared by the tests, so entries left over from another
        // one would use up part of the ten casts a step and of the capacity.
        cRaycastManager::Instance().Reset();
    }

    void TearDown() override
    {
        // Also covers a test that an ASSERT ended early with rays still queued.
        cRaycastManager::Instance().Reset();
        StaticEntityFixture::TearDown();
    }

    // One weapon, one ray and one reference each, as the laser weapons hold them.
    struct cShooter
    {
        cWeapon weapon{nullptr, "Laser"};
        CountingRay ray;
        // -1 means no queue entry. The Raycast functions take it by reference and write it, so it
        // has to live as long as the entry.
        int32_t slot = -1;
    };

    static int CastCount(const std::vector<std::unique_ptr<cShooter>>& shooters)
    {
        int casts = 0;
        for (const auto& shooter : shooters)
            casts += shooter->ray.mCasts;
        return casts;
    }
};

TEST_F(RaycastQueue, TwentyFiveRaysAreCastTenTenAndFive)
{
    // Each shooter has its own heap allocation because the ray handed over here is cast in a later
    // step; stored by value, the shooters would move whenever the vector grew.
    std::vector<std::unique_ptr<cShooter>> shooters;
    for (int i = 0; i < 25; ++i)
    {
        shooters.push_back(std::make_unique<cShooter>());
        cShooter& s = *shooters.back();
        ASSERT_TRUE(Raycast_Queue(s.weapon, s.slot, s.ray, nullptr));
    }
    EXPECT_EQ(CastCount(shooters), 0) << "queuing casts nothing";
    // Running totals, not casts per step: 25 rays give 10, then 20, then the last 5 make 25, and
    // the fourth step finds an empty queue and adds nothing.
    const int expected[] = {10, 20, 25, 25};
    for (int step = 0; step < 4; ++step)
    {
        cRaycastManager::Instance().Update(0.05f);
        EXPECT_EQ(CastCount(shooters), expected[step]) << "after step " << step + 1;
    }
    // The total of 25 would also come out if one ray were cast twice and another skipped, so each
    // ray is checked by itself.
    for (const auto& s : shooters)
    {
        EXPECT_EQ(s->ray.mCasts, 1) << "every ray once";
        EXPECT_FALSE(Raycast_IsPending(s->weapon, s->slot));
    }
    EXPECT_EQ(cRaycastManager::Instance().GetCount(), 0u);
}

TEST_F(RaycastQueue, ARayTheFullQueueRefusesIsNeverCast)
{
    std::vector<std::unique_ptr<cShooter>> shooters;
    for (uint32_t i = 0; i < cRaycastManager::CAPACITY; ++i)
    {
        shooters.push_back(std::make_unique<cShooter>());
        cShooter& s = *shooters.back();
        ASSERT_TRUE(Raycast_Queue(s.weapon, s.slot, s.ray, nullptr)) << i;
    }
    cShooter late;
    EXPECT_FALSE(Raycast_Queue(late.weapon, late.slot, late.ray, nullptr));
    // A refusal leaves the slot at -1, so the weapon never holds a number that belongs to another
    // weapon's entry.
    EXPECT_EQ(late.slot, -1);
    // Twenty steps of ten casts drain at most 200 rays. If CAPACITY grows beyond that, this loop
    // needs more steps or the total below falls short.
    for (int step = 0; step < 20; ++step)
        cRaycastManager::Instance().Update(0.05f);
    EXPECT_EQ(late.ray.mCasts, 0);
    EXPECT_EQ(CastCount(shooters), static_cast<int>(cRaycastManager::CAPACITY));
}

TEST_F(RaycastQueue, APlayersRayIsCastAtOnceAndARemovedRayNever)
{
    cShooter player;
    // The cast happens inside the call, with no Update in between, and leaves no entry pending.
    Raycast_CastNow(player.weapon, player.slot, player.ray, nullptr);
    EXPECT_EQ(player.ray.mCasts, 1) << "read by the same shot";
    EXPECT_FALSE(Raycast_IsPending(player.weapon, player.slot));

    cShooter computer;
    ASSERT_TRUE(Raycast_Queue(computer.weapon, computer.slot, computer.ray, nullptr));
    EXPECT_TRUE(Raycast_IsPending(computer.weapon, computer.slot));
    cShooter other;
    // A slot number alone does not identify an entry: the pending check also compares the weapon,
    // so a stale or borrowed number reads as not pending.
    EXPECT_FALSE(Raycast_IsPending(other.weapon, computer.slot)) << "the slot is the first weapon's";
    Raycast_Remove(computer.weapon, computer.slot);
    EXPECT_EQ(computer.slot, -1);
    cRaycastManager::Instance().Update(0.05f);
    EXPECT_EQ(computer.ray.mCasts, 0) << "a deactivated weapon's ray goes with it";
}

TEST_F(RaycastQueue, TheRunningGameStepsTheQueue)
{
    cShooter s;
    ASSERT_TRUE(Raycast_Queue(s.weapon, s.slot, s.ray, nullptr));
    // Steps the queue through the game's own update list instead of calling the manager directly,
    // so this fails if the manager is not registered there or is updated twice in one step.
    ComponentManagers_UpdateFrameList();
    EXPECT_EQ(s.ray.mCasts, 1) << "the raycast manager is on the fixed-step list";
}

class BulletRenderFrame : public StaticEntityFixture
{
protected:
    BulletRenderFrame() : StaticEntityFixture("") {}

    void SetUp() override
    {
        StaticEntityFixture::SetUp();
        cBulletRenderFrameManager::Instance().Reset();
    }

    void TearDown() override
    {
        cBulletRenderFrameManager::Instance().Reset();
        // The interpolation is kept in the global game manager, and the tests leave 0.25 or 0.5
        // there. Setting it back to zero keeps it from leaking into later tests.
        MyGameManager::GlobalManager().RenderFrameTick(0.0f);
        StaticEntityFixture::TearDown();
    }

    // A bullet that flew from `from` to `to` in its last step, facing along x.
    cBullet* Flying(const VisVector_cl& from, const VisVector_cl& to)
    {
        cBullet* bullet = Create<cBullet>("cBullet", from);
        if (!bullet)
            return nullptr;
        // The history is restarted at the start point before the move, so the step keeps two
        // different ends to interpolate between. Restarting it after the move would wipe out that
        // step.
        bullet->ResetPositionHistory(from);
        bullet->SetPosition(to);
        // One orientation for the whole step keeps turning out of the expected positions.
        bullet->ResetRotationHistory(VisMatrix3x3_cl());
        return bullet;
    }

    static void Frame(float interpolation)
    {
        // The tick has to come first: Update gets only the frame time and takes the interpolation
        // from the global manager, so in the other order it would draw with the previous frame's
        // fraction.
        MyGameManager::GlobalManager().RenderFrameTick(interpolation);
        cBulletRenderFrameManager::Instance().Update(0.016f);
    }
};

TEST_F(BulletRenderFrame, AWobblingBulletShowsItsModelAndTrailOffByTheirShares)
{
    cBullet* bullet = Flying(VisVector_cl(0.0f, 0.0f, 100.0f), VisVector_cl(100.0f, 0.0f, 100.0f));
    ASSERT_NE(bullet, nullptr);
    // Both offsets are equal, so blending them at any fraction still gives 12 and the y checks
    // depend on the shares alone.
    const VisVector_cl wobble[2] = {VisVector_cl(0.0f, 12.0f, 0.0f), VisVector_cl(0.0f, 12.0f, 0.0f)};
    int32_t slot = BulletRenderFrame_Add(*bullet, wobble, 0.5f);
    ASSERT_GE(slot, 0);
    // The smart pointer keeps the effect alive after the bullet's entry is removed, so its
    // finished state can still be read below.
    VSmartPtr<VisParticleEffect_cl> trail = new VisParticleEffect_cl("data\\effect\\rocket_trail.xml",
                                                                     VisVector_cl(0.0f, 0.0f, 0.0f));
    BulletRenderFrame_SetTrail(*bullet, slot, trail.GetPtr());

    Frame(0.25f);
    // Read through the base class, the position is the drawn one; the flight's own position comes
    // from GetTrackedPosition. Here they differ: 0 + 0.25 * 100 = 25 drawn against 100 flown.
    const VisObject3D_cl& model = *bullet;
    EXPECT_NEAR(model.GetPosition().x, 25.0f, 1e-3f) << "a quarter of the way through the step";
    EXPECT_NEAR(model.GetPosition().y, 12.0f, 1e-3f);
    EXPECT_NEAR(model.GetPosition().z, 100.0f, 1e-3f);
    EXPECT_NEAR(trail->GetPosition().x, 25.0f, 1e-3f);
    EXPECT_NEAR(trail->GetPosition().y, 6.0f, 1e-3f) << "the trail follows half the wobble";
    EXPECT_NEAR(bullet->GetTrackedPosition().x, 100.0f, 1e-3f) << "drawing never moves the flight";

    BulletRenderFrame_Remove(*bullet, slot);
    EXPECT_EQ(slot, -1);
    EXPECT_TRUE(trail->IsFinished()) << "a dying bullet's trail stops";
    EXPECT_FALSE(trail->GetHandleWhenVisible());
}

TEST_F(BulletRenderFrame, ResetFinishesEveryTrailAndAFullManagerLeavesBulletsUnsmoothed)
{
    std::vector<VSmartPtr<VisParticleEffect_cl>> trails;
    int32_t lastSlot = -1;
    for (uint32_t i = 0; i < cBulletRenderFrameManager::CAPACITY; ++i)
    {
        cBullet* bullet = Flying(VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(10.0f, 0.0f, 0.0f));
        ASSERT_NE(bullet, nullptr);
        lastSlot = BulletRenderFrame_Add(*bullet, nullptr, 1.0f);
        ASSERT_GE(lastSlot, 0) << i;
        // Bullets 0, 64, 128 and so on carry a trail, which spreads the trails over the manager's
        // slots.
        if (i % 64 == 0)
        {
            trails.emplace_back(new VisParticleEffect_cl("data\\effect\\rocket_trail.xml", VisVector_cl()));
            BulletRenderFrame_SetTrail(*bullet, lastSlot, trails.back().GetPtr());
        }
    }
    cBullet* late = Flying(VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(10.0f, 0.0f, 0.0f));
    ASSERT_NE(late, nullptr);
    // A full manager answers -1, and the bullet goes on without an entry.
    EXPECT_EQ(BulletRenderFrame_Add(*late, nullptr, 1.0f), -1);
    Frame(0.5f);
    // Halfway through the step a smoothed bullet would be drawn at x = 5; this one has no entry
    // and stays at 10.
    const VisObject3D_cl& unsmoothed = *late;
    EXPECT_NEAR(unsmoothed.GetPosition().x, 10.0f, 1e-3f) << "placed where its step left it";

    cBulletRenderFrameManager::Instance().Reset();
    EXPECT_EQ(cBulletRenderFrameManager::Instance().GetCount(), 0u);
    for (const auto& trail : trails)
        EXPECT_TRUE(trail->IsFinished());
}
}
