/*
 * Runs small physics scenes to check how an actor obeys its flags, moves, velocities, collision
 * group and wake time. Each test makes its own scene, creates actors from the shared descriptions
 * and, where time matters, moves on in steps of 0.05 s before it compares positions, contacts or
 * sleep notices. Lengths are thought of in metres and scaled by M.
 */
#include "Physics/vPhysXActor.h"

#include "physics/cPhysicsTestScene.h"

#include <gtest/gtest.h>

// The boxes reach 0.5 m from their centres, so the crate's near face starts at x = 1 and the first
// move, which brings the mover's face to 0.75, touches nothing. After eight moves that face is at
// 2.5 and the crate should be centred near 3.0; the check at 2.9 leaves room for a slight overlap.
TEST(vPhysXActor, KinematicMoveArrivesInOneStepAndPushesWhatIsInTheWay)
{
    vPhysXScene scene;
    vPhysXActor* mover = scene.CreateActor(BoxDesc(InMetres(0.0f, 0.0f, 5.0f), 0, V_PHYSX_BF_KINEMATIC));
    vPhysXActor* crate =
        scene.CreateActor(BoxDesc(InMetres(1.5f, 0.0f, 5.0f), 0, V_PHYSX_BF_DISABLE_GRAVITY));
    ASSERT_TRUE(mover && crate);
    EXPECT_TRUE(mover->IsKinematic());

    mover->MoveGlobalPosition(InMetres(0.25f, 0.0f, 5.0f));
    RunSteps(scene, 1);
    EXPECT_NEAR(mover->GetPosition().x, M * (0.25f), M * 1e-4f);
    EXPECT_NEAR(mover->GetPosition().z, M * (5.0f), M * 1e-4f);   // kinematic: gravity has no hold on it

    for (int i = 2; i <= 8; ++i)
    {
        // The target is set anew before each step, because a move is used up by the step it
        // arrives in.
        mover->MoveGlobalPosition(InMetres(0.25f * float(i), 0.0f, 5.0f));
        RunSteps(scene, 1);
    }
    EXPECT_NEAR(mover->GetPosition().x, M * (2.0f), M * 1e-4f);
    EXPECT_GT(crate->GetPosition().x, M * 2.9f);   // shoved ahead of the mover's face at x = 2.5
}

// Gravity is off and nothing else acts on the box, so a shift in x could come only from the move.
TEST(vPhysXActor, MoveIsIgnoredUnlessKinematic)
{
    vPhysXScene scene;
    vPhysXActor* box = scene.CreateActor(BoxDesc(InMetres(0.0f, 0.0f, 5.0f), 0, V_PHYSX_BF_DISABLE_GRAVITY));
    box->MoveGlobalPosition(InMetres(3.0f, 0.0f, 5.0f));
    RunSteps(scene, 2);
    EXPECT_NEAR(box->GetPosition().x, M * (0.0f), M * 1e-4f);
}

TEST(vPhysXActor, BodyFlagsHoldTheBodyAsTheGameAsks)
{
    struct Case { const char* name; uint32_t flags; VisVector_cl push; VisVector_cl expected; };
    // Two seconds with a push of 1 m/s along x: a free box would fall 19.6 m and drift 2 m.
    const Case cases[] = {
        {"gravity off floats", V_PHYSX_BF_DISABLE_GRAVITY, InMetres(0, 0, 0), InMetres(0, 0, 5)},
        {"frozen does not move", V_PHYSX_BF_FROZEN, InMetres(1, 0, 0), InMetres(0, 0, 5)},
        {"frozen kinematic without gravity", V_PHYSX_BF_FROZEN | V_PHYSX_BF_KINEMATIC | V_PHYSX_BF_DISABLE_GRAVITY,
         InMetres(1, 0, 0), InMetres(0, 0, 5)},
        {"only x locked", V_PHYSX_BF_FROZEN_POS_X | V_PHYSX_BF_DISABLE_GRAVITY, InMetres(1, 1, 0),
         InMetres(0, 2, 5)},
        {"gravity off drifts", V_PHYSX_BF_DISABLE_GRAVITY, InMetres(1, 0, 0), InMetres(2, 0, 5)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vPhysXScene scene;
        vPhysXActor* box = scene.CreateActor(BoxDesc(InMetres(0.0f, 0.0f, 5.0f), 0, c.flags));
        ASSERT_NE(box, nullptr);
        box->SetLinearVelocity(c.push);
        RunSteps(scene, 40);
        EXPECT_NEAR(box->GetPosition().x, c.expected.x, M * 1e-3f);
        EXPECT_NEAR(box->GetPosition().y, c.expected.y, M * 1e-3f);
        EXPECT_NEAR(box->GetPosition().z, c.expected.z, M * 1e-3f);
    }
}

TEST(vPhysXActor, UnfrozenBodyFallsAgain)
{
    vPhysXScene scene;
    const uint32_t freeze = V_PHYSX_BF_FROZEN | V_PHYSX_BF_KINEMATIC | V_PHYSX_BF_DISABLE_GRAVITY;
    vPhysXActor* box = scene.CreateActor(BoxDesc(InMetres(0.0f, 0.0f, 5.0f), 0, freeze));
    RunSteps(scene, 10);
    ASSERT_NEAR(box->GetPosition().z, M * (5.0f), M * 1e-4f);

    // All three flags have to go, since a body that is merely unfrozen would still be kinematic
    // and without gravity. The wake follows because a body that has rested may be asleep, and a
    // sleeping one does not fall.
    box->ClearBodyFlag(freeze);
    box->WakeUp(0.4f);
    EXPECT_FALSE(box->IsKinematic());
    RunSteps(scene, 20);   // one second: 4.9 m down
    // 0.5 * 9.81 * 1 s squared is 4.905 m; the 0.1 m allows for the fall being summed up in steps.
    EXPECT_NEAR(box->GetPosition().z, M * (5.0f - 4.905f), M * 0.1f);
}

// Either flag lets the box through the ground, and they differ only in whether the owner hears of
// the contact. A free fall of one second from 1 m ends near -3.9 m, well below the -1 m asked for.
TEST(vPhysXActor, CollisionOffFallsThroughAndResponseOffStillReports)
{
    struct Case { const char* name; uint32_t actorFlags; bool reported; };
    const Case cases[] = {
        {"collision off", V_PHYSX_AF_DISABLE_COLLISION, false},
        {"response off", V_PHYSX_AF_DISABLE_RESPONSE, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vPhysXScene scene;
        ASSERT_NE(scene.CreateActor(FlatGroundDesc()), nullptr);
        cContactRecordingEntity owner;
        vPhysXActorDesc desc = BoxDesc(InMetres(0.0f, 0.0f, 1.0f));
        desc.mOwner = &owner;
        vPhysXActor* box = scene.CreateActor(desc);
        box->RaiseActorFlag(c.actorFlags);
        RunSteps(scene, 20);
        EXPECT_LT(box->GetPosition().z, M * -1.0f);
        EXPECT_EQ(!owner.mContacts.empty(), c.reported);

        // Switched back on, the next box lands.
        box->ClearActorFlag(c.actorFlags);
        // The same box is lifted back above the ground and stopped, or it would start with the
        // speed of its fall. It comes to rest at 0.5 m, half its height.
        box->SetPosition(InMetres(0.0f, 0.0f, 1.0f));
        box->SetLinearVelocity(InMetres(0.0f, 0.0f, 0.0f));
        RunSteps(scene, 30);
        EXPECT_NEAR(box->GetPosition().z, M * (0.5f), M * 0.05f);
    }
}

TEST(vPhysXActor, VelocityIsRefusedOnStaticAndKinematicActors)
{
    vPhysXScene scene;
    vPhysXActorDesc wall = BoxDesc(InMetres(0.0f, 0.0f, 0.0f));
    wall.mType = vPhysXActorType::Static;
    vPhysXActor* fixed = scene.CreateActor(wall);
    vPhysXActor* kinematic = scene.CreateActor(BoxDesc(InMetres(5.0f, 0.0f, 0.0f), 0, V_PHYSX_BF_KINEMATIC));
    for (vPhysXActor* actor : {fixed, kinematic})
    {
        actor->SetLinearVelocity(InMetres(3.0f, 0.0f, 0.0f));
        actor->SetAngularVelocity(VisVector_cl(0.0f, 0.0f, 1.0f));
        EXPECT_FLOAT_EQ(actor->GetLinearVelocity().x, M * 0.0f);
        EXPECT_FLOAT_EQ(actor->GetAngularVelocity().z, 0.0f);
    }
    EXPECT_FALSE(fixed->IsDynamic());
    EXPECT_FALSE(fixed->IsSleeping());
}

// Groups run from 0 to 31, so 32 and -1 lie just past either end. A refusal must leave the old
// group, 7, in place.
TEST(vPhysXActor, CollisionGroupOutsideTheTableIsRefused)
{
    vPhysXScene scene;
    vPhysXActor* box = scene.CreateActor(BoxDesc(InMetres(0.0f, 0.0f, 0.0f), 7));
    EXPECT_FALSE(box->SetCollisionGroup(32));
    EXPECT_FALSE(box->SetCollisionGroup(-1));
    EXPECT_EQ(box->GetCollisionGroup(), 7);
    EXPECT_TRUE(box->SetCollisionGroup(31));
    EXPECT_EQ(box->GetCollisionGroup(), 31);
}

TEST(vPhysXActor, WakeCounterKeepsARestingBodyAwakeThatLong)
{
    // A resting body sleeps after a short quiet spell; a longer wake holds it awake longer.
    struct Case { float wakeSeconds; int stepsStillAwake; int stepsAsleepBy; };
    // 0.4 s is 8 steps, 1 s is 20 and 2 s is 40. Counting the step run straight after the wake,
    // the checks fall at steps 7 and 17, 19 and 29, 39 and 49: one step before the wake time ends
    // and nine after it.
    const Case cases[] = {{0.4f, 6, 16}, {1.0f, 18, 28}, {2.0f, 38, 48}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.wakeSeconds);
        vPhysXScene scene;
        ASSERT_NE(scene.CreateActor(FlatGroundDesc()), nullptr);
        cRecordingSleepNotify notify;
        vPhysXActorDesc desc = BoxDesc(InMetres(0.0f, 0.0f, 0.5f));
        desc.mSleepNotify = &notify;
        vPhysXActor* box = scene.CreateActor(desc);
        // Sent to sleep by hand, so the count starts from a known 1 and the wake below is a real
        // change of state.
        box->PutToSleep();
        RunSteps(scene, 1);
        ASSERT_EQ(notify.mSleeps, 1);

        box->WakeUp(c.wakeSeconds);
        RunSteps(scene, 1);
        EXPECT_EQ(notify.mWakes, 1);
        RunSteps(scene, c.stepsStillAwake);
        EXPECT_EQ(notify.mSleeps, 1) << "asleep before the wake time ran out";
        RunSteps(scene, c.stepsAsleepBy - c.stepsStillAwake);
        EXPECT_EQ(notify.mSleeps, 2) << "still awake well after the wake time";
    }
}
