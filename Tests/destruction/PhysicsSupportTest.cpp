/*
 * Checks the managers that act on physics entities over time: buoyancy, the two under-water
 * watches and the wait for a body. An entity files a record with a manager through its own calls,
 * the test steps that manager by hand, and the outcome is read from the body and from the entity's
 * record queries. Because the managers are shared singletons, the fixture empties them before and
 * after each test. The water height comes from the mission, so it is set once the base scene has
 * been built.
 */
#include "entities/cPhysXEntityTestScene.h"

#include "entities/cEntityNotifyQueue.h"
#include "mission/cMission.h"
#include "physics/cBuoyancy.h"
#include "physics/cCopyPhysicsToRender.h"
#include "physics/cNoPhysics.h"
#include "physics/cRemoveUnderWater.h"

#include "Physics/vPhysXActor.h"

#include <cmath>

namespace
{
constexpr float WATER = 0.0f;
constexpr float STEP = 0.05f;

// Crates (a 100-unit box: 1,000,000 cubic units) around a water surface at height 0.
class PhysicsSupport : public cPhysXEntityTestScene
{
protected:
    void SetUp() override
    {
        cPhysXEntityTestScene::SetUp();
        ASSERT_NE(MyGameManager::GlobalManager().GetMission(), nullptr);
        MyGameManager::GlobalManager().GetMission()->mWaterHeight = WATER;
        ResetManagers();
    }

    void TearDown() override
    {
        // The records are emptied before the base takes its scene down, so none of them outlives
        // the entities it was filed for.
        ResetManagers();
        EntityNotifyQueue_Get().Clear();
        cPhysXEntityTestScene::TearDown();
    }

    static void ResetManagers()
    {
        cBuoyancyManager::Instance().Reset();
        cCopyPhysicsToRenderManager::Instance().Reset();
        cNoPhysicsManager::Instance().Reset();
        cRemoveUnderWaterManager::Instance().Reset();
        cDisableUnderWaterManager::Instance().Reset();
    }

    // The crate measures 100 along each edge, 1,000,000 cubic units in all. The flat model has no
    // height and so no volume, which gives the massless case.
    const char* ModelTable() const override
    {
        return R"({"models":[
            {"path":"data\\a\\crate.Model","boundingBox":{"min":[0,-50,0],"max":[100,50,100]}},
            {"path":"data\\a\\flat.Model","boundingBox":{"min":[0,0,0],"max":[100,100,0]}}]})";
    }

    // A crate under water with its model and a woken, gravity-free body.
    cPhysXEntity* Sunk(const char* model = CRATE, float z = -50.0f)
    {
        cPhysXEntity* crate = Create(VisVector_cl(0.0f, 0.0f, z));
        if (!crate)
            return nullptr;
        // The model is set before buoyancy is switched on, because the buoyancy mass comes from
        // the model's box.
        crate->SetModelFile(model);
        EXPECT_TRUE(crate->SetMeshFromModelFile());
        // With gravity off, the speeds read after a step show what buoyancy did and nothing else.
        crate->RaiseBodyFlag(V_PHYSX_BF_DISABLE_GRAVITY);
        crate->WakeUp();
        crate->SetBuoyancy(true, false);
        EXPECT_TRUE(crate->HasBuoyancy());
        return crate;
    }

    static void BuoyancyStep() { cBuoyancyManager::Instance().Update(STEP); }
};
}

TEST_F(PhysicsSupport, TheBuoyancyMassIsTheScaledModelVolumeInMillionsCappedAt20)
{
    // 1000 x 200 x 100 is 20 million and lands exactly on the cap, while 1000 x 1000 x 100 would
    // be 100 and is cut to 20. A flat box and a NaN edge both give 0.
    struct cCase
    {
        VisVector_cl size;
        VisVector_cl scaling;
        float mass;
    };
    const cCase cases[] = {
        {VisVector_cl(100.0f, 100.0f, 100.0f), VisVector_cl(1.0f, 1.0f, 1.0f), 1.0f},
        {VisVector_cl(100.0f, 100.0f, 100.0f), VisVector_cl(2.0f, 1.0f, 1.0f), 2.0f},
        {VisVector_cl(1000.0f, 200.0f, 100.0f), VisVector_cl(1.0f, 1.0f, 1.0f), 20.0f},
        {VisVector_cl(1000.0f, 1000.0f, 100.0f), VisVector_cl(1.0f, 1.0f, 1.0f), 20.0f},
        {VisVector_cl(1000.0f, 1000.0f, 0.0f), VisVector_cl(1.0f, 1.0f, 1.0f), 0.0f},
        {VisVector_cl(NAN, 1.0f, 1.0f), VisVector_cl(1.0f, 1.0f, 1.0f), 0.0f},
    };
    for (const cCase& c : cases)
        EXPECT_FLOAT_EQ(cBuoyancy::MassForBox(c.size, c.scaling), c.mass) << c.size.x << " " << c.scaling.x;
}

TEST_F(PhysicsSupport, AFirstContactStopsTheBodyAndSpinsItThenBothFadeAndTheWaterLetsGo)
{
    cPhysXEntity* crate = Sunk();
    ASSERT_NE(crate, nullptr);
    crate->SetVelocity(VisVector_cl(30.0f, 0.0f, -200.0f, 0.0f));
    BuoyancyStep();
    vPhysXActor* actor = crate->GetActor();
    EXPECT_NEAR(actor->GetLinearVelocity().x, 0.0f, 1e-4f) << "the first contact stops the body";
    EXPECT_NEAR(actor->GetMass(), 1.0f, 1e-4f);
    // The direction is random, so only the length of the spin can be checked: 5 / 1 = 5.
    const VisVector_cl spin = actor->GetAngularVelocity();
    const float spinLength = std::sqrt(spin.x * spin.x + spin.y * spin.y + spin.z * spin.z);
    EXPECT_NEAR(spinLength, 5.0f, 1e-3f) << "5 / mass along a random direction";

    // Falling again: the brake takes back the falling speed in full, fading over 3.25 s.
    crate->SetVelocity(VisVector_cl(0.0f, 0.0f, -200.0f, 0.0f));
    BuoyancyStep();
    // One step of 0.05 s into 3.25 s, the brake has lost 0.05 / 3.25 of its strength, so about
    // -3.08 of the -200 remains. The spin fades over 1 s instead and drops from 5 to 4.75.
    EXPECT_NEAR(actor->GetLinearVelocity().z, -200.0f * STEP / 3.25f, 0.5f);
    const VisVector_cl faded = actor->GetAngularVelocity();
    EXPECT_NEAR(std::sqrt(faded.x * faded.x + faded.y * faded.y + faded.z * faded.z), 5.0f * (1.0f - STEP / 1.0f), 1e-3f);

    // Sink time 3.25 s and spin time 1 s for mass 1 (T1 and T2 with the mass of 1 stored so far).
    int steps = 2;
    // Counting starts at 2 for the two steps already made; the limit of 200 ends the loop if the
    // record never goes.
    while (crate->HasBuoyancy() && steps < 200)
    {
        BuoyancyStep();
        ++steps;
    }
    // The first contact is one step, and 3.25 s at 0.05 s a step are 65 more. The spin's 1 s is
    // over long before that, so the longer time decides when the record goes.
    EXPECT_EQ(steps, 66) << "the record goes once both times have passed";
    EXPECT_NEAR(actor->GetAngularVelocity().x, 0.0f, 1e-5f);
}

TEST_F(PhysicsSupport, AMasslessBodyGetsNoSpinAndOnlyItsFallIsBraked)
{
    cPhysXEntity* plate = Sunk("data\\a\\flat.Model");
    ASSERT_NE(plate, nullptr);
    const float massBefore = plate->GetActor()->GetMass();
    // Any spin is cleared first, so the exact comparisons with 0 below show that the step added
    // none. A spin of 5 / mass would divide by zero here.
    plate->SetAngularVelocity(VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f));
    BuoyancyStep();
    const VisVector_cl spin = plate->GetActor()->GetAngularVelocity();
    EXPECT_EQ(spin.x, 0.0f);
    EXPECT_EQ(spin.y, 0.0f);
    EXPECT_EQ(spin.z, 0.0f);
    EXPECT_NEAR(plate->GetActor()->GetMass(), massBefore, 1e-5f) << "a mass of 0 never reaches the body";
    plate->SetVelocity(VisVector_cl(0.0f, 0.0f, -100.0f, 0.0f));
    BuoyancyStep();
    EXPECT_GT(plate->GetActor()->GetLinearVelocity().z, -100.0f);
}

TEST_F(PhysicsSupport, AboveTheWaterNothingHappensAndWithoutABodyTheRecordGoes)
{
    cPhysXEntity* dry = Sunk(CRATE, 10.0f);
    ASSERT_NE(dry, nullptr);
    dry->SetVelocity(VisVector_cl(30.0f, 0.0f, 0.0f, 0.0f));
    // 100 steps are 5 s, longer than the 3.25 s after which a crate in the water loses its record.
    // That the record is still there shows that its time does not run above the surface.
    for (int i = 0; i < 100; ++i)
        BuoyancyStep();
    EXPECT_TRUE(dry->HasBuoyancy());
    EXPECT_NEAR(dry->GetActor()->GetLinearVelocity().x, 30.0f, 1e-3f);

    cPhysXEntity* bare = Sunk();
    ASSERT_NE(bare, nullptr);
    // Taking the body away leaves the record in place until the next step finds no body and drops
    // it; the dry crate's record is untouched by that.
    bare->RemovePhysicsActor();
    BuoyancyStep();
    EXPECT_FALSE(bare->HasBuoyancy());
    EXPECT_TRUE(dry->HasBuoyancy());
    bare->SetBuoyancy(true, false);
    // Switching buoyancy off leaves no record, without waiting for a step.
    bare->SetBuoyancy(false, false);
    EXPECT_FALSE(bare->HasBuoyancy());
}

TEST_F(PhysicsSupport, UnderWaterWatchesVisit32RecordsAStepAndStopAtTheWrap)
{
    // Bodies far above the water stay; the bare ones show which records a step examined.
    std::vector<cPhysXEntity*> watched;
    for (int i = 0; i < 40; ++i)
    {
        cPhysXEntity* crate = Create(VisVector_cl(200.0f * static_cast<float>(i), 0.0f, 1000.0f));
        ASSERT_NE(crate, nullptr);
        crate->EnsureRemoveUnderWater();
        watched.push_back(crate);
    }
    cRemoveUnderWaterManager& manager = cRemoveUnderWaterManager::Instance();
    ASSERT_EQ(manager.GetCount(), 40u);
    // The bodies go only after the watches are filed. A record without a body is dropped when it
    // is examined, so the missing records mark the ones a step visited.
    for (cPhysXEntity* crate : watched)
        crate->RemovePhysicsActor();
    auto watching = [&] {
        int count = 0;
        for (cPhysXEntity* crate : watched)
            count += crate->HasRemoveUnderWater() ? 1 : 0;
        return count;
    };
    manager.Update(STEP);
    // 40 records less the 32 visited leave 8, and the loop below confirms that they went in the
    // order of filing.
    EXPECT_EQ(watching(), 8);
    for (int i = 0; i < 32; ++i)
        EXPECT_FALSE(watched[static_cast<size_t>(i)]->HasRemoveUnderWater()) << i;
    manager.Update(STEP);
    EXPECT_EQ(watching(), 0);

    // With records that stay, the cursor runs 0..31, then 32..39 and stops, then 0 again.
    for (cPhysXEntity* crate : watched)
    {
        (void)crate->CreateRigidBody();
        // With a body again and far above the water, a crate gives the watch no reason to drop its
        // record, so all 40 stay and the cursor alone shows the progress.
        crate->LoadPhysics();
        crate->EnsureRemoveUnderWater();
    }
    ASSERT_EQ(manager.GetCount(), 40u);
    manager.Update(STEP);
    EXPECT_EQ(manager.GetRecords().GetCursor(), 32u);
    manager.Update(STEP);
    // Only 8 records were left before the end. The step stops there instead of using its other 24
    // visits from the start, so no record is examined twice in one step.
    EXPECT_EQ(manager.GetRecords().GetCursor(), 0u);
    manager.Update(STEP);
    EXPECT_EQ(manager.GetRecords().GetCursor(), 32u);
}

TEST_F(PhysicsSupport, ASunkBodyLosesItsPhysicsAndADisabledOneIsFrozenBelowTheirDepths)
{
    // The crate's largest edge and its height are both 100.
    struct cCase
    {
        bool disable;
        float z;
        bool acted;
    };
    // Each pair lies one unit either side of a limit. With the water at 0, removal happens at -201
    // but not at -199, and disabling at -401 but not at -399.
    const cCase cases[] = {
        {false, WATER - 100.0f - 100.0f + 1.0f, false},
        {false, WATER - 100.0f - 100.0f - 1.0f, true},
        {true, WATER - 100.0f - 300.0f + 1.0f, false},
        {true, WATER - 100.0f - 300.0f - 1.0f, true},
    };
    for (const cCase& c : cases)
    {
        EntityNotifyQueue_Get().Clear();
        cPhysXEntity* crate = Create(VisVector_cl(0.0f, 0.0f, c.z));
        ASSERT_NE(crate, nullptr);
        ASSERT_TRUE(crate->SetMeshFromModelFile());
        // Thinking is switched on first, so that its being off afterwards is the watch's doing.
        crate->SetThinkFunctionStatus(true);
        if (c.disable)
        {
            crate->EnsureDisableUnderWater();
            cDisableUnderWaterManager::Instance().Update(STEP);
            EXPECT_EQ(crate->HasDisableUnderWater(), !c.acted) << c.z;
            // Disabling keeps the body, frozen and without collision, whereas the removal watch in
            // the other branch takes it away.
            ASSERT_NE(crate->GetActor(), nullptr);
            // The masked flags are compared with the whole value, so a body with just part of the
            // frozen bits set would not count.
            const bool frozen = (crate->GetActor()->GetBodyFlags() & V_PHYSX_BF_FROZEN) == V_PHYSX_BF_FROZEN;
            const bool untouchable = (crate->GetActor()->GetActorFlags() & V_PHYSX_AF_DISABLE_COLLISION) != 0;
            EXPECT_EQ(frozen, c.acted) << c.z;
            EXPECT_EQ(untouchable, c.acted) << c.z;
        }
        else
        {
            crate->EnsureRemoveUnderWater();
            cRemoveUnderWaterManager::Instance().Update(STEP);
            EXPECT_EQ(crate->HasRemoveUnderWater(), !c.acted) << c.z;
            EXPECT_EQ(crate->GetActor() == nullptr, c.acted) << c.z;
            EXPECT_EQ(EntityNotifyQueue_Get().GetCount(), 0) << "only units are reported";
        }
        EXPECT_EQ(crate->GetThinkFunctionStatus(), !c.acted) << c.z;
        // A crate that was not acted on keeps its record; without this it would be stepped again
        // in the next case.
        cRemoveUnderWaterManager::Instance().Reset();
        cDisableUnderWaterManager::Instance().Reset();
    }
}

TEST_F(PhysicsSupport, AWaitingEntityStaysAtItsPendingPlaceUntilItsPhysicsIsBuilt)
{
    // Without a range state: a body at once; with it, only near the view, every 8th call.
    cPhysXEntity* withBody = Create(VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(withBody, nullptr);
    withBody->EnsureNoPhysics();
    cPhysXEntity* waiting = Create(VisVector_cl(0.0f, 0.0f, 0.0f), false);
    ASSERT_NE(waiting, nullptr);
    waiting->SetPhysicsByRangeState(1);
    waiting->SetPendingPosition(MyGameManager::GlobalManager().GetViewPosition());
    // The qualified call uses the base object's SetPosition and passes by the entity's own, so the
    // model's place and the pending place are set separately.
    waiting->VisObject3D_cl::SetPosition(MyGameManager::GlobalManager().GetViewPosition());
    waiting->EnsureNoPhysics();
    cPhysXEntity* far = Create(VisVector_cl(0.0f, 0.0f, 0.0f), false);
    ASSERT_NE(far, nullptr);
    far->SetPhysicsByRangeState(1);
    const VisVector_cl farAway = MyGameManager::GlobalManager().GetViewPosition() + VisVector_cl(5000.0f, 0.0f, 0.0f);
    far->SetPendingPosition(farAway);
    far->VisObject3D_cl::SetPosition(farAway);
    far->EnsureNoPhysics();

    cNoPhysicsManager::Instance().Pass();
    EXPECT_FALSE(withBody->HasNoPhysics());
    EXPECT_TRUE(withBody->HasCopyPhysicsToRender());
    // The pass above counts as the first. From 99 the five passes bring the counter to 104, which
    // is 13 x 8 and the first multiple of 8 after 99.
    int calls = 1;
    while (waiting->HasNoPhysics() && calls < 20)
    {
        cNoPhysicsManager::Instance().Pass();
        ++calls;
    }
    EXPECT_EQ(calls, 5) << "the counter starts at 99: the range is checked at 104";
    EXPECT_NE(waiting->GetActor(), nullptr);
    EXPECT_TRUE(waiting->HasCopyPhysicsToRender());
    // The far entity went through the same passes, but at 5000 units from the view it gets no body
    // and still reports its pending place.
    EXPECT_TRUE(far->HasNoPhysics());
    EXPECT_EQ(far->GetActor(), nullptr);
    ExpectVector(far->GetTrackedPosition(), farAway.x, farAway.y, farAway.z);
}
