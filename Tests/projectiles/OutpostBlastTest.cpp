// The outpost in play: the fuel barrel killed by a set-HP message explodes after its delay and
// hurts both crates beside it by falloff; the effect system has its stand-ins from the level load.
#include "core/GameWalkFixture.h"

#include "entities/cBaseEntity.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenSetHP.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"
#include "physics/cBlastTimer.h"
#include "physics/cEffectSystem.h"
#include "weapons/cRaycastManager.h"
#include "weapons/cWeapon.h"

#include "Physics/VisPhysicsRaycastBase_cl.h"
#include "Vision/VisLightSource_cl.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
class OutpostBlast : public GameWalkFixture
{
protected:
    void SetUp() override
    {
        GameWalkFixture::SetUp();
        if (HasFatalFailure())
            return;
        mPreviousSetHP = cMsgSetHP::sHandler;
        mPreviousKill = cMsgKill::sHandler;
        BaseEntity_RegisterMessageHandlers();
        StartFirstLevelAsHost();
        EnterPlay();
    }

    void TearDown() override
    {
        GameWalkFixture::TearDown();
        cMsgSetHP::sHandler = mPreviousSetHP;
        cMsgKill::sHandler = mPreviousKill;
    }

    static std::vector<cBaseEntity*> ByKey(const char* key)
    {
        std::vector<cBaseEntity*> found;
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
            if (auto* entity = dynamic_cast<cBaseEntity*>(Vision::Game().GetEntity(i)))
                if (entity->GetObjectKey() && std::strcmp(entity->GetObjectKey(), key) == 0)
                    found.push_back(entity);
        return found;
    }

    cMsgSetHP::tHandler mPreviousSetHP = nullptr;
    cMsgKill::tHandler mPreviousKill = nullptr;
};

TEST_F(OutpostBlast, TheKilledFuelBarrelExplodesAfterItsDelayAndHurtsBothCrates)
{
    EXPECT_NE(cEffectSystem::Get().GetNullEffect(), nullptr);
    EXPECT_NE(cEffectSystem::Get().GetErrorEffect(), nullptr);

    const std::vector<cBaseEntity*> barrels = ByKey("FuelBarrel");
    const std::vector<cBaseEntity*> crates = ByKey("Crate");
    ASSERT_EQ(barrels.size(), 1u);
    ASSERT_EQ(crates.size(), 2u);
    cBaseEntity* barrel = barrels[0];
    const float crateHP = crates[0]->GetHP();
    ASSERT_GT(crateHP, 0.0f);

    cMsgSetHP* kill = CreateMsgSetHP();
    ASSERT_NE(kill, nullptr);
    kill->mHP = 0.0f;
    cNetworkManager::Instance()->Send(barrel, kill);
    ASSERT_TRUE(RunFramesUntil([&] { return barrel->GetHP() <= 0.0f; }, 60));
    ASSERT_TRUE(RunFramesUntil([&] { return cBlastTimerManager::Instance().GetCount() == 1u; }, 60));
    EXPECT_FLOAT_EQ(crates[0]->GetHP(), crateHP) << "the blast waits for its delay";
    EXPECT_FLOAT_EQ(crates[1]->GetHP(), crateHP);

    ASSERT_TRUE(RunFramesUntil([&] { return crates[0]->GetHP() < crateHP && crates[1]->GetHP() < crateHP; }, 200));
    EXPECT_EQ(cBlastTimerManager::Instance().GetCount(), 0u);
    // Both stand as far from the barrel, well inside its reach but outside the full-damage core.
    EXPECT_NEAR(crates[0]->GetHP(), crates[1]->GetHP(), 0.5f);
    EXPECT_GT(crates[0]->GetHP(), crateHP - 40.0f) << "less than the full blast";
}

// What the running game steps for the weapons and effects: a queued weapon ray is cast by the
// step's pass, a flash rises and fades away through the play state's steps.
TEST_F(OutpostBlast, InPlayQueuedRaysAreCastAndFlashesFadeAway)
{
    struct CountingRay : VisPhysicsRaycastBase_cl
    {
        void Reset() override
        {
            VisPhysicsRaycastBase_cl::Reset();
            ++mCasts;
        }
        bool onHit(VisPhysicsHit_cl&) override { return true; }
        int mCasts = 0;
    } ray;
    ray.vRayStart = VisVector_cl(0.0f, 0.0f, 2000.0f);
    ray.vRayEnd = VisVector_cl(0.0f, 0.0f, -2000.0f);
    cWeapon weapon(nullptr, "Laser");
    int32_t slot = -1;
    ASSERT_TRUE(Raycast_Queue(weapon, slot, ray, nullptr));
    ASSERT_TRUE(RunFramesUntil([&] { return ray.mCasts > 0; }, 10));
    EXPECT_EQ(ray.mCasts, 1);
    EXPECT_FALSE(Raycast_IsPending(weapon, slot));

    // A 2 s rise to intensity 3, then as long a fall.
    VSmartPtr<VisLightSource_cl> flash =
        cEffectSystem::Get().CreateFlashLight(VisVector_cl(0.0f, 0.0f, 100.0f), 2.0f, 3.0f, 0.0f, 300.0f);
    ASSERT_NE(flash, nullptr);
    EXPECT_GT(flash->GetFadeFar(), 0.0f) << "it fades at the level's far clip";
    float brightest = 0.0f;
    int frames = 0;
    ASSERT_TRUE(RunFramesUntil(
        [&] {
            brightest = std::max(brightest, flash->GetIntensity());
            ++frames;
            return cEffectSystem::Get().GetFlashLightCount() == 0;
        },
        60));
    EXPECT_GT(brightest, 2.5f);
    EXPECT_LE(brightest, 3.0f);
    EXPECT_GE(frames, 8) << "four seconds of flash";
    EXPECT_FLOAT_EQ(flash->GetIntensity(), 0.0f);
}
}
