/*
 * Checks what a train car does as a unit in the scene: its smoke effect, its halt flag in the
 * saved game state, and its death by a rocket. Car() puts a fully loaded, running car on a shared
 * rail, and Step() brings it up to speed where a test needs that. The smoke comes from an effect
 * that SetUp() builds in memory and registers with the effect system. Rails and links are global
 * and are emptied after each test.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "ai/ground/cRailLinks.h"
#include "ai/ground/cTrainAI.h"
#include "ai/ground/cTrainDriver.h"
#include "entities/cDamageInfo.h"
#include "physics/cEffectSystem.h"

#include "Vision/VArchive.h"
#include "Vision/VisParticleEffectFile_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"
#include "Physics/vPhysXActor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The settings name only the file, while the effect is registered under this full path. The two
// must agree, or the locomotive would not get the effect built here.
constexpr const char* SMOKE_PATH = "data\\effect\\nav_train_smoke.xml";
// NavPlain names no effect and so gets no smoke. NavBlasted has equal minimum and maximum
// velocities, which leaves one possible result, 300 upward, for the test to check.
constexpr const char* TRAIN_SETTINGS = "NavSmoky.EntityClass = Unit_Train\n"
                                       "NavSmoky.mSpeedMax = 40\n"
                                       "NavSmoky.mAccelMax = 20\n"
                                       "NavSmoky.mBreakMax = 30\n"
                                       "NavSmoky.mAccelTime = 4\n"
                                       "NavSmoky.mLength = 100\n"
                                       "NavSmoky.mDustEffectGround = nav_train_smoke.xml\n"
                                       "NavPlain.EntityClass = Unit_Train\n"
                                       "NavPlain.mSpeedMax = 40\n"
                                       "NavPlain.mLength = 100\n"
                                       "NavBlasted.EntityClass = Unit_Train\n"
                                       "NavBlasted.mSpeedMax = 40\n"
                                       "NavBlasted.mLength = 100\n"
                                       "NavBlasted.mExplodeVelocityAddonMin = 0/0/300\n"
                                       "NavBlasted.mExplodeVelocityAddonMax = 0/0/300\n";

class TrainUnit : public AiUnitFixture
{
protected:
    TrainUnit() : AiUnitFixture(TRAIN_SETTINGS) {}

    // Registers the effect in the cache, so that no file is needed on disk. It has two groups to
    // show that the smoke's alpha reaches each of them, and they are endless so that the effect
    // does not run out during a test.
    void SetUp() override
    {
        AiUnitFixture::SetUp();
        auto* file = new VisParticleEffectFile_cl(SMOKE_PATH);
        VisParticleGroupDesc_cl group;
        group.mEndless = true;
        file->AddGroup(group);
        file->AddGroup(group);
        cEffectSystem::Get().SetCachedEffect(SMOKE_PATH, file);
    }

    // Links and rails are global, so they are dropped here before the base fixture goes down;
    // otherwise the next test's Car() would find the old rail.
    void TearDown() override
    {
        cRailLinks::Get().Clear();
        VisScene_cl::Get().Clear();
        AiUnitFixture::TearDown();
    }

    // Runs the whole loading sequence in order: variables, OnSceneVariablesApplied(), the
    // deserialization callback, then the driver is set running. Returns null when creation fails.
    cTrainAI* Car(const char* settingsKey, float x)
    {
        // The first car of a test lays the rail and later ones share it, so the key stays unique
        // in the scene.
        if (!VisScene_cl::Get().SearchPath("Rail"))
        {
            auto* rail = new VisPath_cl();
            rail->SetObjectKey("Rail");
            EXPECT_TRUE(rail->SetNodes({VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(6000.0f, 0.0f, 0.0f)}, false));
            VisScene_cl::Get().AddPath(rail);
        }
        cTrainAI* car = Create<cTrainAI>("cTrainAI", VisVector_cl(x, 0.0f, 0.0f));
        if (!car)
            return nullptr;
        EXPECT_TRUE(car->SetVariable("mTeam", "Enemy"));
        EXPECT_TRUE(car->SetVariable("mSettingsKey", settingsKey));
        EXPECT_TRUE(car->SetVariable("mPathKey", "Rail"));
        car->OnSceneVariablesApplied();
        car->OnDeserializationCallback();
        car->GetDriver()->SetRunning(true);
        return car;
    }

    // Steps of 0.05 seconds: 200 of them are ten seconds.
    static void Step(cTrainAI* car, int steps)
    {
        for (int i = 0; i < steps; ++i)
            car->GetDriver()->Update(0.05f);
    }

    static uint8_t Alpha(const VisParticleEffect_cl& smoke, int group)
    {
        return smoke.GetGroupAmbientColor(group).GetAlpha();
    }
};
}

TEST_F(TrainUnit, TheSmokeEffectRidesTheLocomotiveGrowsWithSpeedAndStaysBehindFarAway)
{
    cTrainAI* loco = Car("NavSmoky", 500.0f);
    cTrainAI* wagon = Car("NavPlain", 1500.0f);
    ASSERT_TRUE(loco && wagon);
    loco->SetupBones();
    wagon->SetupBones();
    EXPECT_EQ(wagon->GetSmokeEffect(), nullptr) << "a class without the effect makes none";
    VisParticleEffect_cl* smoke = loco->GetSmokeEffect();
    ASSERT_NE(smoke, nullptr);
    // A second call must keep the effect it already has and not spawn another.
    loco->SetupBones();
    EXPECT_EQ(loco->GetSmokeEffect(), smoke) << "spawned once";
    EXPECT_EQ(smoke->GetParent(), loco);

    loco->UpdateSmoke(100.0f);
    EXPECT_TRUE(smoke->IsPaused()) << "at rest";
    EXPECT_FLOAT_EQ(smoke->GetIntensity(), 0.0f);
    EXPECT_EQ(Alpha(*smoke, 0), 0);

    Step(loco, 200);
    loco->UpdateSmoke(100.0f);
    const float f = loco->GetSmokeIntensity();
    ASSERT_GT(f, 0.0f);
    EXPECT_FALSE(smoke->IsPaused());
    EXPECT_FLOAT_EQ(smoke->GetIntensity(), f);
    // The cast cuts off the fraction: full intensity gives 255.5 and so 255, and 0.9 gives 229.95
    // and so 229.
    for (int group = 0; group < 2; ++group)
        EXPECT_EQ(Alpha(*smoke, group), static_cast<uint8_t>(f * 255.5f)) << group;
    EXPECT_EQ(smoke->GetParent(), loco);

    loco->UpdateSmoke(3600.0f);
    EXPECT_TRUE(smoke->IsPaused()) << "beyond 3500";
    EXPECT_EQ(smoke->GetParent(), nullptr) << "left behind";
    EXPECT_EQ(Alpha(*smoke, 1), 0);

    // The locomotive drives on for two seconds without its smoke, so the position check below
    // passes only if the effect is brought back to it.
    Step(loco, 40);
    loco->UpdateSmoke(3400.0f);
    EXPECT_FALSE(smoke->IsPaused());
    EXPECT_EQ(smoke->GetParent(), loco) << "back at the locomotive";
    EXPECT_NEAR(smoke->GetPosition().x, loco->GetPosition().x, 1e-2f);
    EXPECT_NEAR(smoke->GetPosition().y, loco->GetPosition().y, 1e-2f);
}

TEST_F(TrainUnit, TheHaltFlagFollowsTheEntitysGameState)
{
    cTrainAI* source = Car("NavPlain", 500.0f);
    cTrainAI* copy = Car("NavPlain", 900.0f);
    ASSERT_TRUE(source && copy);
    for (const bool halted : {true, false})
    {
        source->SetHalted(halted);
        // The copy starts with the opposite flag, so a load that did nothing would be noticed.
        copy->SetHalted(!halted);
        VArchive out;
        source->SerializeGameState(out);
        VArchive expected;
        // The saved order is the hit points, a zero byte and then the halt flag.
        expected << source->GetHP() << static_cast<uint8_t>(0) << halted;
        // The sizes have to match first, because the comparison below reads as many bytes from
        // expected as out holds.
        ASSERT_EQ(out.GetSize(), expected.GetSize());
        EXPECT_TRUE(std::equal(out.GetData(), out.GetData() + out.GetSize(), expected.GetData())) << halted;

        VArchive in(out.GetData(), out.GetSize());
        copy->SerializeGameState(in);
        EXPECT_FALSE(in.HasError());
        EXPECT_EQ(copy->IsHalted(), halted);
    }
    VArchive broken;
    // 7 stands where the flag belongs. The last round above left the copy not halted, so it has to
    // stay that way and not take the 7 as true.
    broken << 100.0f << static_cast<uint8_t>(0) << static_cast<uint8_t>(7);
    VArchive in(broken.GetData(), broken.GetSize());
    copy->SerializeGameState(in);
    EXPECT_FALSE(copy->IsHalted()) << "a byte that is no flag changes nothing";
}

TEST_F(TrainUnit, ACarKilledByARocketLeavesItsRailThrownUp)
{
    cTrainAI* car = Car("NavBlasted", 500.0f);
    ASSERT_NE(car, nullptr);
    // The kill needs a physics actor to throw, so one is loaded if the car has none yet.
    if (!car->GetActor())
        car->LoadPhysics();
    ASSERT_NE(car->GetActor(), nullptr);
    cDamageInfo damage;
    damage.mWeaponType = WEAPON_ROCKET;
    // OnKilled() takes no arguments, so the hit has to come first to tell the car that a rocket
    // struck it.
    car->OnHit(damage, 0.0f);
    static_cast<cAiUnit*>(car)->OnKilled();   // the kill message's effect
    ASSERT_NE(car->GetActor(), nullptr);
    // A kinematic actor is moved by its owner and does not respond to forces, so the car must stop
    // being one before it can fly.
    EXPECT_FALSE(car->GetActor()->IsKinematic()) << "free of its rail";
    // 300 up from the class, 5 more for a rocket, from rest.
    EXPECT_NEAR(car->GetActor()->GetLinearVelocity().z, 305.0f, 1.0f);
}
