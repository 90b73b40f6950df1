// The outpost in play: the warehouse killed by a set-HP message breaks into its twelve
// blocks, which fall, come to rest and leave a wreck, rubble and smoke within the debris
// limits; every peer shuffles its blocks the same way. The barn sinks in by its animation.
#include "core/OutpostPlayFixture.h"

#include "entities/cBaseEntity.h"
#include "entities/cBaseEntityClass.h"
#include "entities/cDestructionSettings.h"
#include "entities/cEntityDestruction.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenSetHP.h"
#include "physics/cBuildingParts.h"
#include "physics/cDebrisLimiter.h"
#include "physics/cKillEffect.h"

#include "Physics/vPhysXModule.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisSkeletalAnimation.h"

#include <cstring>
#include <vector>

namespace
{
constexpr const char* KILL_EFFECT = "data\\effect\\explosion_ground_burning_s1.xml";

class OutpostCollapse : public OutpostPlayFixture
{
protected:
    static int CountLiveEffects(const char* fileName)
    {
        int count = 0;
        for (int i = 0; i < VisParticleEffect_cl::GetLiveCount(); ++i)
            count += std::strcmp(VisParticleEffect_cl::GetLive(i)->GetFileName(), fileName) == 0 ? 1 : 0;
        return count;
    }

    // The parts entity a killed building makes, once set up; null when none comes in 40 frames.
    cBuildingParts* PlayUntilBuildingPartsSetUp()
    {
        cBuildingParts* parts = nullptr;
        (void)PlayUntil(
            [&] {
                for (int i = 0; i < Vision::Game().GetEntityCount() && !parts; ++i)
                    if (auto* made = dynamic_cast<cBuildingParts*>(Vision::Game().GetEntity(i)))
                        if (made->IsSetUp())
                            parts = made;
                return parts != nullptr;
            },
            40);
        return parts;
    }

    static std::vector<int> BoneOrder(const cBuildingParts& parts)
    {
        std::vector<int> bones;
        for (const cBuildingPart& part : parts.mParts)
            bones.push_back(part.mBone);
        return bones;
    }
};
}

TEST_F(OutpostCollapse, TheKilledWarehouseCollapsesSettlesAndLeavesAWreckWithinTheLimits)
{
    cBaseEntity* warehouse = ByKey("Warehouse");
    ASSERT_NE(warehouse, nullptr);
    const VisVector_cl place = warehouse->GetPosition();
    const int wrecksBefore = cDebrisLimiter::Get().GetRemovablePartCount();
    EXPECT_EQ(cKillEffectManager::Instance().GetCount(), 1u) << "the warehouse's kill effect child filed it";
    ASSERT_EQ(cDebrisLimiter::Get().GetPoolCount(), cDebrisLimiter::POOL_SIZE) << "the pool is made at level load";
    warehouse->SendSetHPMessage(0.0f);

    cBuildingParts* parts = PlayUntilBuildingPartsSetUp();
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(parts->mParts.size(), 12u) << "the twelve blocks of the parts model";
    ASSERT_TRUE(PlayUntil([&] { return parts->mPendingActors.empty(); }, 10));
    int bodies = 0;
    for (const cBuildingPart& part : parts->mParts)
        bodies += part.mActor ? 1 : 0;
    EXPECT_EQ(bodies, 12);
    EXPECT_TRUE(PlayUntil([] { return CountLiveEffects(KILL_EFFECT) > 0; }, 4)) << "the editor's kill effect plays";
    const std::vector<int> order = BoneOrder(*parts);

    // The blocks fall one by one and end settled or gone; the wreck stays and is listed.
    ASSERT_TRUE(PlayUntil([&] { return parts->mRemainingTime <= 0.0f || parts->IsRemoved(); }, 200));
    EXPECT_EQ(cBuildingParts::GetLivePartActors(), 0);
    int settled = 0;
    for (const cBuildingPart& part : parts->mParts)
        settled += part.mSettled ? 1 : 0;
    EXPECT_GT(settled, 0) << "blocks come to rest on the ground";
    EXPECT_FALSE(parts->IsRemoved()) << "a settled wreck stays";
    EXPECT_EQ(cDebrisLimiter::Get().GetRemovablePartCount(), wrecksBefore + 1) << "the wreck is handed over";
    EXPECT_LE(cDebrisLimiter::Get().GetEffectCount(), static_cast<int>(cDebrisLimiter::Get().GetMaxEffects()));
    EXPECT_GT(cDebrisLimiter::Get().GetInUseCount(), 0) << "rubble from junk1,junk2 lies around";
    EXPECT_LE(cDebrisLimiter::Get().GetInUseCount(), 8) << "the warehouse's leftover budget";

    // Another peer breaking the same building shuffles its blocks alike.
    auto* peer = static_cast<cBuildingParts*>(Vision::Game().CreateEntity("cBuildingParts", place));
    ASSERT_NE(peer, nullptr);
    peer->mBlock = parts->mBlock;
    peer->mCollapseMode = parts->mCollapseMode;
    peer->mRandom.Seed(cEntityDestruction::ComputeBuildingPartsSeed(place));
    peer->mRandom.Reload();
    peer->SetMesh(parts->GetMesh());
    peer->SetUp();
    EXPECT_EQ(BoneOrder(*peer), order);
    peer->Free();
}

// The barn's class names a destroy animation: killed, it plays "collapse" from its model's
// animation set instead of falling apart, and the wreck stays once the four seconds have played.
TEST_F(OutpostCollapse, TheKilledBarnSinksInByItsDestroyAnimationAndItsWreckStays)
{
    cBaseEntity* barn = ByKey("Barn");
    ASSERT_NE(barn, nullptr);
    barn->SendSetHPMessage(0.0f);
    cBuildingParts* parts = PlayUntilBuildingPartsSetUp();
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(parts->mCollapseMode, cDestructionSettings::ANIMATED);
    ASSERT_NE(parts->GetDestroyAnimation(), nullptr);
    EXPECT_FLOAT_EQ(parts->GetDestroyAnimation()->GetLength(), 4.0f);
    EXPECT_TRUE(parts->IsAnimationPlaying());
    // A frame is five steps: four seconds are sixteen frames.
    ASSERT_TRUE(PlayUntil([&] { return !parts->IsAnimationPlaying(); }, 20));
    EXPECT_GE(parts->GetDestroyAnimation()->GetTime(), 4.0f - 0.05f);
    // Past the block's ten seconds the wreck is still there.
    for (int frame = 0; frame < 50; ++frame)
        PlayFrame();
    EXPECT_FALSE(parts->IsRemoved()) << "the animated wreck stays";
}
