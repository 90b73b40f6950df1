/*
 * Exercises the record that blends an entity's engine pose between its last two simulated poses. A
 * step pass compares the tracked poses with what it saw before and sets change bits for position
 * and rotation; a frame pass then writes the blended value for the parts whose bit is set. The
 * entity's own setters move the tracked pose, while the engine-level setters move just the visible
 * object, and the tests use that difference to see what a frame pass has written. The last test
 * covers when an entity has a record at all.
 */
#include "entities/cCopyTransformToVision.h"

#include "entities/cPhysXEntityTestScene.h"

#include "core/MathUtils.h"

#include "Vision/VisMatrix3x3_cl.h"

namespace
{
class CopyTransformToVision : public cPhysXEntityTestScene
{
protected:
    void SetUp() override
    {
        cPhysXEntityTestScene::SetUp();
        // The manager instance is shared by the whole process, so records left by an earlier test
        // are dropped before new ones are made.
        tComponentManager2<cCopyTransformToVision>::Instance().Reset();
    }

    // A body-less entity carrying the record, its tracked pose reset at the point.
    cPhysXEntity* CreateTracked(const VisVector_cl& position)
    {
        cPhysXEntity* entity = Create(position, false);
        // Teleporting sets previous and current pose alike, so the first later SetPosition gives a
        // blend that starts exactly at this point.
        entity->Teleport(position);
        entity->TeleportRotation(VisMatrix3x3_cl());
        EXPECT_NE(entity->GetOrCreateCopyTransformToVision(), nullptr);
        return entity;
    }

    static VisMatrix3x3_cl TurnAboutZ(float degrees)
    {
        VisMatrix3x3_cl rotation;
        EXPECT_TRUE(Matrix3_FromAxisAngleDegrees(rotation, VisVector_cl(0.0f, 0.0f, 1.0f), degrees));
        return rotation;
    }

    static void ExpectMatrix(const VisMatrix3x3_cl& actual, const VisMatrix3x3_cl& expected)
    {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_NEAR(actual(row, column), expected(row, column), 1e-4f) << row << "," << column;
    }
};

TEST_F(CopyTransformToVision, BlendsAMovingEntityBetweenItsLastTwoSteps)
{
    cPhysXEntity* entity = CreateTracked(VisVector_cl(0.0f, 0.0f, 0.0f));
    entity->SetPosition(VisVector_cl(100.0f, 40.0f, -20.0f));
    CopyTransformToVision_StepPass();
    struct Case
    {
        float factor;
        float x, y, z;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {0.25f, 25.0f, 10.0f, -5.0f},
        {1.0f, 100.0f, 40.0f, -20.0f},
    };
    // Each pass blends from the two tracked poses and not from the last result, so the cases don't
    // build on each other. With factor 0.25 the position is 0.25 * (100, 40, -20) = (25, 10, -5).
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.factor);
        CopyTransformToVision_FramePass(c.factor);
        ExpectVector(entity->GetPosition(), c.x, c.y, c.z);
    }
    // The blend is the engine object's alone: the simulated pose stays where the step left it.
    ExpectVector(entity->GetTrackedPosition(), 100.0f, 40.0f, -20.0f);
    ExpectVector(entity->GetPreviousTrackedPosition(), 0.0f, 0.0f, 0.0f);
}

TEST_F(CopyTransformToVision, LeavesAnEntityAtRestAlone)
{
    cPhysXEntity* entity = CreateTracked(VisVector_cl(10.0f, 20.0f, 30.0f));
    CopyTransformToVision_StepPass();
    CopyTransformToVision_StepPass();   // the same pose two steps in a row
    EXPECT_EQ(entity->GetCopyTransformToVision()->GetChanged(), 0);
    // Whatever put the engine object elsewhere is not undone.
    entity->VisObject3D_cl::SetPosition(VisVector_cl(1.0f, 2.0f, 3.0f));
    entity->SetRotationMatrix(TurnAboutZ(30.0f));
    CopyTransformToVision_FramePass(0.5f);
    ExpectVector(entity->GetPosition(), 1.0f, 2.0f, 3.0f);
    ExpectMatrix(entity->GetRotationMatrix(), TurnAboutZ(30.0f));
}

TEST_F(CopyTransformToVision, AStepThatEndsAMoveStillCountsAsAChange)
{
    cPhysXEntity* entity = CreateTracked(VisVector_cl(0.0f, 0.0f, 0.0f));
    CopyTransformToVision_StepPass();
    entity->SetPosition(VisVector_cl(50.0f, 0.0f, 0.0f));
    CopyTransformToVision_StepPass();
    // Setting the same position again shifts the pair of previous and current x from (0, 50) to
    // (50, 50). That is still a change for the next step pass, and it lets the frame pass settle
    // the object at 50. The step after it sees (50, 50) again and clears the bits.
    entity->SetPosition(VisVector_cl(50.0f, 0.0f, 0.0f));   // stopped: previous and current 50
    CopyTransformToVision_StepPass();
    EXPECT_EQ(entity->GetCopyTransformToVision()->GetChanged(), cCopyTransformToVision::CHANGED_POSITION);
    CopyTransformToVision_StepPass();
    EXPECT_EQ(entity->GetCopyTransformToVision()->GetChanged(), 0);
}

TEST_F(CopyTransformToVision, TurnsAndMovesOnlyWhatChanged)
{
    cPhysXEntity* turning = CreateTracked(VisVector_cl(5.0f, 0.0f, 0.0f));
    cPhysXEntity* moving = CreateTracked(VisVector_cl(0.0f, 0.0f, 0.0f));
    CopyTransformToVision_StepPass();
    turning->SetRotation(TurnAboutZ(90.0f));
    moving->SetPosition(VisVector_cl(0.0f, 0.0f, 80.0f));
    CopyTransformToVision_StepPass();
    EXPECT_EQ(turning->GetCopyTransformToVision()->GetChanged(), cCopyTransformToVision::CHANGED_ROTATION);
    EXPECT_EQ(moving->GetCopyTransformToVision()->GetChanged(), cCopyTransformToVision::CHANGED_POSITION);

    // Each entity is now disturbed in the part that did not change. The frame pass must leave
    // those values alone and write just the other part, halfway: 45 of 90 degrees and 40 of 80
    // units.
    turning->VisObject3D_cl::SetPosition(VisVector_cl(7.0f, 7.0f, 7.0f));
    moving->SetRotationMatrix(TurnAboutZ(10.0f));
    CopyTransformToVision_FramePass(0.5f);
    ExpectMatrix(turning->GetRotationMatrix(), TurnAboutZ(45.0f));
    ExpectVector(turning->GetPosition(), 7.0f, 7.0f, 7.0f);
    ExpectVector(moving->GetPosition(), 0.0f, 0.0f, 40.0f);
    ExpectMatrix(moving->GetRotationMatrix(), TurnAboutZ(10.0f));
}

TEST_F(CopyTransformToVision, APausedRecordIsNeitherHashedNorApplied)
{
    cPhysXEntity* entity = CreateTracked(VisVector_cl(0.0f, 0.0f, 0.0f));
    CopyTransformToVision_StepPass();
    entity->SetActive(false);
    entity->SetPosition(VisVector_cl(60.0f, 0.0f, 0.0f));
    // With the record paused this pass leaves the bits as the first step set them, both position
    // and rotation. The frame pass skips it as well, or the blend would put the entity at 30
    // instead of 60.
    CopyTransformToVision_StepPass();
    CopyTransformToVision_FramePass(0.5f);
    ExpectVector(entity->GetPosition(), 60.0f, 0.0f, 0.0f);
    EXPECT_EQ(entity->GetCopyTransformToVision()->GetChanged(),
              cCopyTransformToVision::CHANGED_POSITION | cCopyTransformToVision::CHANGED_ROTATION);
}

TEST_F(CopyTransformToVision, PhysicsLoadingKeepsTheRecordOnlyForBodiesThatMove)
{
    cPhysXEntity* moving = Create(VisVector_cl(0.0f, 0.0f, 0.0f), true);
    EXPECT_NE(moving->GetCopyTransformToVision(), nullptr);
    cPhysXEntity* bodiless = Create(VisVector_cl(0.0f, 0.0f, 0.0f), false);
    bodiless->LoadPhysics();
    EXPECT_NE(bodiless->GetCopyTransformToVision(), nullptr);

    // Changing the type alone is not enough for this check; LoadPhysics has to run again, and that
    // is where the record of a static body is dropped.
    moving->SetPhysicsType(cPhysXEntity::PHYSICS_STATIC);
    moving->LoadPhysics();
    ASSERT_NE(moving->GetActor(), nullptr);
    EXPECT_EQ(moving->GetCopyTransformToVision(), nullptr);

    const uint32_t count = tComponentManager2<cCopyTransformToVision>::Instance().GetCount();
    // The entity leaves the scene's list before it is freed, so mEntities is not left holding a
    // pointer to a removed object.
    std::erase(mEntities, bodiless);
    bodiless->Free();
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(tComponentManager2<cCopyTransformToVision>::Instance().GetCount(), count - 1);
}
}
