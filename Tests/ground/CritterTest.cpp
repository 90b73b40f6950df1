// Critters: run or idle by the distance of their last step, "die" once, and a respawn that
// starts afresh from where it puts them.
#include "ai/units/AiUnitTestSupport.h"
#include "Support/SoldierSkeletonMesh.h"

#include "ai/ground/cCritterAI.h"
#include "ai/nav/cDriver.h"
#include "physics/cRagdoll.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr const char* SETTINGS = R"(
Hare.EntityClass = Unit_Critter
Hare.mSpeedMax = 15
)";

class Critters : public AiUnitFixture
{
protected:
    Critters() : AiUnitFixture(SETTINGS) {}

    cCritterAI* Critter()
    {
        cUnitDesc desc;
        desc.className = "cCritterAI";
        desc.team = "Critter";
        desc.settingsKey = "Hare";
        desc.position = VisVector_cl(50.0f, 60.0f, 0.0f);
        return static_cast<cCritterAI*>(MakeUnit(desc));
    }

    // One alive step after moving `distance` along x.
    static void StepBy(cCritterAI* critter, float distance)
    {
        const VisVector_cl& at = critter->GetPosition();
        critter->SetPosition(VisVector_cl(at.x + distance, at.y, at.z));
        critter->ThinkAlive();
    }
};
} // namespace

TEST_F(Critters, RunAndIdleStartAtTheirThresholdsAndHoldBetween)
{
    cCritterAI* critter = Critter();
    ASSERT_NE(critter->GetDriver(), nullptr);
    EXPECT_EQ(critter->GetAnimationState(), cCritterAI::ANIMATION_NONE);
    // A top speed of 15 makes 0.75 a step: run above 0.1875, idle below 0.0375.
    struct cStep
    {
        float mDistance;
        int mState;
        const char* mAnimation;
        int mStarts;
    };
    const cStep steps[] = {
        {0.0f, cCritterAI::ANIMATION_IDLE, "idle", 1},    // standing still from the first step
        {0.1f, cCritterAI::ANIMATION_IDLE, "idle", 1},    // between the two: unchanged
        {0.19f, cCritterAI::ANIMATION_RUN, "run", 2},
        {0.1f, cCritterAI::ANIMATION_RUN, "run", 2},
        {0.5f, cCritterAI::ANIMATION_RUN, "run", 2},      // running on starts nothing new
        {0.03f, cCritterAI::ANIMATION_IDLE, "idle", 3},
        {0.0f, cCritterAI::ANIMATION_IDLE, "idle", 3},
    };
    for (const cStep& step : steps)
    {
        SCOPED_TRACE(step.mDistance);
        StepBy(critter, step.mDistance);
        EXPECT_EQ(critter->GetAnimationState(), step.mState);
        EXPECT_STREQ(critter->GetAnimationName().AsChar(), step.mAnimation);
        EXPECT_TRUE(critter->IsAnimationLooping());
        EXPECT_EQ(critter->GetAnimationStarts(), step.mStarts);
    }
}

TEST_F(Critters, ADeadCritterPlaysDieOnceWithoutLoopAndNeverFires)
{
    cCritterAI* critter = Critter();
    StepBy(critter, 0.0f);
    const int starts = critter->GetAnimationStarts();
    critter->GetWeapons().SetPrimaryFireEnabled(true);
    critter->Die();
    EXPECT_STREQ(critter->GetAnimationName().AsChar(), "die");
    EXPECT_FALSE(critter->IsAnimationLooping());
    EXPECT_EQ(critter->GetAnimationStarts(), starts + 1);
    EXPECT_FALSE(critter->GetWeapons().IsPrimaryFireEnabled());
    // Taking an area switches fire off too.
    critter->GetWeapons().SetPrimaryFireEnabled(true);
    critter->EnsureArea();
    EXPECT_FALSE(critter->GetWeapons().IsPrimaryFireEnabled());
}

TEST_F(Critters, ARespawnMeasuresFromTheNewPlaceAndReleasesTheRagdoll)
{
    cCritterAI* critter = Critter();
    // A ragdoll wants a body with limbs; the critter borrows a soldier's.
    const VSmartPtr<VDynamicMesh> mesh = SoldierSkeletonMesh("test_critter.model");
    critter->SetMesh(mesh.GetPtr());
    StepBy(critter, 5.0f);
    ASSERT_EQ(critter->GetAnimationState(), cCritterAI::ANIMATION_RUN);
    critter->Die();
    const int ragdollsBefore = cRagdollManager::Instance().GetCount();
    ASSERT_TRUE(critter->StartRagdoll(VisVector_cl(), VisVector_cl(), false));
    ASSERT_TRUE(critter->HasRagdoll());
    EXPECT_EQ(cRagdollManager::Instance().GetCount(), ragdollsBefore + 1);

    VisMatrix3x3_cl rotation;
    const VisVector_cl place(900.0f, 800.0f, 0.0f);
    critter->Respawn(place, rotation);
    EXPECT_FALSE(critter->HasRagdoll());
    EXPECT_EQ(cRagdollManager::Instance().GetCount(), ragdollsBefore) << "its record went with the reference";
    EXPECT_EQ(critter->GetAnimationState(), cCritterAI::ANIMATION_NONE);
    EXPECT_FLOAT_EQ(critter->GetLastPosition().x, critter->GetPosition().x);
    // The jump to the respawn place is no run: standing there, it idles.
    critter->ThinkAlive();
    EXPECT_EQ(critter->GetAnimationState(), cCritterAI::ANIMATION_IDLE);
}
