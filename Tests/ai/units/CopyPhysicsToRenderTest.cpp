/*
 * Checks the pass that copies the pose of moving physics bodies to their models. The tests move a
 * crate's body, by simulation or directly, run the pass and compare the model's pose, the crate's
 * record in the manager and the queued notices. The manager and the notify queue are shared by all
 * tests, so the fixture empties both before and after each one.
 */
#include "entities/cPhysXEntityTestScene.h"

#include "entities/cEntityNotifyQueue.h"
#include "physics/cCopyPhysicsToRender.h"

#include "Physics/vPhysXActor.h"

#include <cstring>

namespace
{
// Crates whose bodies the physics layer moves; the pass runs as the mission's step runs it,
// after the physics results are in.
class CopyPhysicsToRender : public cPhysXEntityTestScene
{
protected:
    void SetUp() override
    {
        cPhysXEntityTestScene::SetUp();
        cCopyPhysicsToRenderManager::Instance().Reset();
        EntityNotifyQueue_Get().Clear();
    }

    void TearDown() override
    {
        EntityNotifyQueue_Get().Clear();
        cCopyPhysicsToRenderManager::Instance().Reset();
        cPhysXEntityTestScene::TearDown();
    }

    // The order matters: FetchResults makes the simulated poses available, and the pass reads them
    // from the actors.
    static void PhysicsStepThenPass()
    {
        Scene().Simulate(0.05f);
        Scene().FetchResults();
        CopyPhysicsToRender_StepPass();
    }

    // Counts only the entries for this entity with value 0 and the pass's own label, so other
    // notices do not disturb the result.
    static int QueuedFor(const cPhysXEntity* entity)
    {
        const cEntityNotifyQueue& queue = EntityNotifyQueue_Get();
        int count = 0;
        for (int i = 0; i < queue.GetCount(); ++i)
            if (queue.GetEntry(i).mEntity.RefersTo(entity) && queue.GetEntry(i).mValue == 0 &&
                std::strcmp(queue.GetEntry(i).mLabel, "CopyPhysicsToRender") == 0)
                ++count;
        return count;
    }
};
}

TEST_F(CopyPhysicsToRender, AFallingBodyCarriesItsModelAndTrackedPoseWithIt)
{
    cPhysXEntity* crate = Create(VisVector_cl(0.0f, 0.0f, 500.0f));
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(crate->HasCopyPhysicsToRender()) << "a dynamic body gets its record when its physics loads";
    ASSERT_TRUE(crate->SetMeshFromModelFile());
    // A loaded body sleeps, and a sleeping body is not copied, so without this call the crate
    // would stay where it was made.
    crate->WakeUp();
    crate->SetAngularVelocity(VisVector_cl(0.0f, 0.0f, 2.0f, 0.0f));
    for (int i = 0; i < 5; ++i)
        PhysicsStepThenPass();

    const vPhysXActor* actor = crate->GetActor();
    ASSERT_NE(actor, nullptr);
    EXPECT_LT(actor->GetPosition().z, 499.0f) << "gravity pulled the body down";
    ExpectVector(crate->GetPosition(), actor->GetPosition().x, actor->GetPosition().y, actor->GetPosition().z);
    ExpectVector(crate->GetTrackedPosition(), actor->GetPosition().x, actor->GetPosition().y, actor->GetPosition().z);
    // The previous position has to lie above the present one but close to it, as it is the pose of
    // one step earlier.
    EXPECT_LT(crate->GetPreviousTrackedPosition().z - crate->GetTrackedPosition().z, 50.0f);
    EXPECT_GT(crate->GetPreviousTrackedPosition().z, crate->GetTrackedPosition().z);
    const VisMatrix3x3_cl body = actor->GetRotation();
    const VisMatrix3x3_cl model = crate->GetRotationMatrix();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(model(row, column), body(row, column), 1e-5f);
    // The cached centre is the model box's (0..100, -50..50, 0..100) centre at the new pose.
    const VisVector_cl centre = body * VisVector_cl(50.0f, 0.0f, 50.0f) + actor->GetPosition();
    ExpectVector(crate->GetBoundsCentre(), centre.x, centre.y, centre.z);
}

TEST_F(CopyPhysicsToRender, ASleepingBodyLeavesTheRenderPoseAlone)
{
    cPhysXEntity* crate = Create(VisVector_cl(0.0f, 0.0f, 500.0f));
    ASSERT_NE(crate, nullptr);
    ASSERT_TRUE(crate->GetActor()->IsSleeping()) << "loaded bodies rest until touched";
    // The qualified call runs the VisObject3D_cl version and passes over any override, so the
    // model is placed apart from its body; a copy would pull it back to the height of 500.
    crate->VisObject3D_cl::SetPosition(VisVector_cl(7.0f, 8.0f, 9.0f));
    for (int i = 0; i < 3; ++i)
        PhysicsStepThenPass();
    ExpectVector(crate->GetPosition(), 7.0f, 8.0f, 9.0f);
    EXPECT_TRUE(crate->HasCopyPhysicsToRender());
}

TEST_F(CopyPhysicsToRender, ABodyBeyondTheWorldOnAnyAxisIsTakenOutOfPlay)
{
    struct cCase
    {
        VisVector_cl position;
        bool outside;
    };
    // A body exactly at 350000 is still inside and one at 350100 is outside; each axis is tried,
    // with both signs among the cases.
    const cCase cases[] = {
        {VisVector_cl(350000.0f, 0.0f, 0.0f), false},  {VisVector_cl(0.0f, -350000.0f, 0.0f), false},
        {VisVector_cl(350100.0f, 0.0f, 0.0f), true},   {VisVector_cl(0.0f, -350100.0f, 0.0f), true},
        {VisVector_cl(0.0f, 0.0f, 351000.0f), true},   {VisVector_cl(0.0f, 0.0f, -360000.0f), true},
    };
    for (const cCase& c : cases)
    {
        EntityNotifyQueue_Get().Clear();
        cPhysXEntity* crate = Create();
        ASSERT_NE(crate, nullptr);
        crate->GetActor()->SetPosition(c.position);   // a teleport wakes the body
        crate->GetActor()->WakeUp();
        // The pass runs without a simulation step and gravity is off, so the body is still exactly
        // at the tested position when it is copied.
        crate->RaiseBodyFlag(V_PHYSX_BF_DISABLE_GRAVITY);
        CopyPhysicsToRender_StepPass();
        EXPECT_EQ(QueuedFor(crate), c.outside ? 1 : 0) << c.position.x << " " << c.position.y << " " << c.position.z;
        // A body outside is reported once and not copied, so the model stays at the origin where
        // it was created.
        if (c.outside)
            ExpectVector(crate->GetPosition(), 0.0f, 0.0f, 0.0f);
        else
            ExpectVector(crate->GetPosition(), c.position.x, c.position.y, c.position.z);
    }
}

TEST_F(CopyPhysicsToRender, AReleasedBodyLosesItsRecordAndAStaticOneNeverHasOne)
{
    cPhysXEntity* crate = Create(VisVector_cl(0.0f, 0.0f, 100.0f));
    ASSERT_NE(crate, nullptr);
    ASSERT_TRUE(crate->HasCopyPhysicsToRender());
    // Counted while the crate still has its record, so that losing it shows as exactly one fewer
    // after the pass.
    const uint32_t before = cCopyPhysicsToRenderManager::Instance().GetCount();
    crate->RemovePhysicsActor();
    CopyPhysicsToRender_StepPass();
    EXPECT_FALSE(crate->HasCopyPhysicsToRender());
    EXPECT_EQ(cCopyPhysicsToRenderManager::Instance().GetCount(), before - 1);
    ExpectVector(crate->GetPosition(), 0.0f, 0.0f, 100.0f);

    cPhysXEntity* wall = Create(VisVector_cl(500.0f, 0.0f, 0.0f), false);
    ASSERT_NE(wall, nullptr);
    // The type is set before LoadPhysics because a dynamic body gets its record during loading;
    // the wall ends up with an actor but no record.
    wall->SetPhysicsType(cPhysXEntity::PHYSICS_STATIC);
    (void)wall->CreateRigidBody();
    wall->LoadPhysics();
    ASSERT_NE(wall->GetActor(), nullptr);
    EXPECT_FALSE(wall->HasCopyPhysicsToRender());
}
