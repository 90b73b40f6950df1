// Kill effects filed by editor children: shown once their parent is no longer alive, ten
// looked at a step, following the parent or staying where it died.
#include "physics/cKillEffect.h"

#include "core/cTempDataDirectory.h"
#include "entities/cBaseEntity.h"
#include "physics/DestructibleChild_KillEffect.h"
#include "physics/cEffectSystem.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr const char* BURST = "data\\effect\\burst.xml";

// Reaches the protected life state, so a test can let an owner die without freeing it. The dead
// entity stays in the engine's list and can still be the parent its effect follows.
class cMortalEntity : public cBaseEntity
{
public:
    void Kill() { mLifeState = LIFE_DEAD; }
};

class KillEffects : public testing::Test
{
protected:
    void SetUp() override
    {
        Vision::SetApplication(&mApp);
        mData.Write(BURST, "group 1.0 1\n");
        Manager().Reset();
    }

    void TearDown() override
    {
        // Walking by index relies on Free leaving the list as it is. The entities go only in
        // FreeRemovedEntities, after the loop, and the managers are released while the application
        // is still set.
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
            Vision::Game().GetEntity(i)->Free();
        Vision::Game().FreeRemovedEntities();
        Manager().Reset();
        cEffectSystem::Get().Release();
        Vision::SetApplication(nullptr);
    }

    static cKillEffectManager& Manager() { return cKillEffectManager::Instance(); }

    cMortalEntity* MakeOwner(float x)
    {
        auto* entity = new cMortalEntity();   // the engine's entity list owns it
        entity->SetPosition(VisVector_cl(x, 0.0f, 0.0f));
        return entity;
    }

    // Live effects are matched by file name, so the result is a running total of the bursts shown
    // and still alive, not the number added by the last step.
    static int CountBursts()
    {
        int count = 0;
        for (int i = 0; i < VisParticleEffect_cl::GetLiveCount(); ++i)
            count += std::string(VisParticleEffect_cl::GetLive(i)->GetFileName()) == BURST ? 1 : 0;
        return count;
    }

    VisionApp_cl mApp;
    cTempDataDirectory mData;
};
}

// Ten looked at per step means 25 deaths need three steps: 10, then at most 20, then 25. The
// second value is only held below 25, and the fourth step is there to catch a burst that would
// fire again.
TEST_F(KillEffects, TwentyFiveDeathsInOneStepShowOverThreeSteps)
{
    std::vector<cMortalEntity*> owners;
    for (int i = 0; i < 25; ++i)
    {
        owners.push_back(MakeOwner(100.0f * static_cast<float>(i)));
        ASSERT_TRUE(Manager().Register(*owners.back(), BURST, false));
    }
    Manager().Update(0.05f);
    EXPECT_EQ(CountBursts(), 0) << "nothing while every owner lives";
    for (cMortalEntity* owner : owners)
        owner->Kill();
    std::vector<int> shown;
    for (int step = 0; step < 4; ++step)
    {
        Manager().Update(0.05f);
        shown.push_back(CountBursts());
    }
    EXPECT_EQ(shown[0], 10);
    EXPECT_LT(shown[1], 25);
    EXPECT_EQ(shown[2], 25) << "all within three steps, none skipped by a removal";
    EXPECT_EQ(shown[3], 25) << "each fires once";
    EXPECT_EQ(Manager().GetCount(), 0u);
}

TEST_F(KillEffects, AnAttachedEffectFollowsItsEntityAnotherStaysWhereItDied)
{
    cMortalEntity* follows = MakeOwner(0.0f);
    cMortalEntity* stays = MakeOwner(1000.0f);
    ASSERT_TRUE(Manager().Register(*follows, BURST, true));
    ASSERT_TRUE(Manager().Register(*stays, BURST, false));
    follows->Kill();
    stays->Kill();
    Manager().Update(0.05f);
    ASSERT_EQ(CountBursts(), 2);
    for (int i = 0; i < VisParticleEffect_cl::GetLiveCount(); ++i)
    {
        VisParticleEffect_cl* effect = VisParticleEffect_cl::GetLive(i);
        // The owners stand at x 0 and x 1000, so 500 tells their effects apart without relying on
        // the order of the live list.
        const bool nearFollower = effect->GetPosition().x < 500.0f;
        EXPECT_EQ(effect->GetParent(), nearFollower ? static_cast<VisObject3D_cl*>(follows) : nullptr);
    }
}

TEST_F(KillEffects, AChildWithoutAGameEntityParentFilesNothingAndAFullManagerRefuses)
{
    auto* child = static_cast<DestructibleChild_KillEffect*>(
        Vision::Game().CreateEntity("DestructibleChild_KillEffect", VisVector_cl(0.0f, 0.0f, 0.0f)));
    ASSERT_NE(child, nullptr);
    // The callback is run by hand, twice on the same child. Without a parent it files nothing, and
    // after AttachToParent it files one effect for the owner.
    child->OnDeserializationCallback();
    EXPECT_EQ(Manager().GetCount(), 0u);

    cMortalEntity* owner = MakeOwner(0.0f);
    ASSERT_TRUE(child->AttachToParent(owner));
    child->OnDeserializationCallback();
    EXPECT_EQ(Manager().GetCount(), 1u);
    // Counting starts at 1 because the child's own effect already takes one place. The loop fills
    // the rest, so the next Register is the first one over CAPACITY.
    for (uint32_t i = 1; i < cKillEffectManager::CAPACITY; ++i)
        ASSERT_TRUE(Manager().Register(*owner, BURST, false));
    EXPECT_FALSE(Manager().Register(*owner, BURST, false)) << "the 129th is refused";
    // Every filed effect belongs to this one owner, so its removal alone must bring the count from
    // full to zero.
    owner->Free();
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(Manager().GetCount(), 0u) << "an owner takes its kill effects with it";
}
