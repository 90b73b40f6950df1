/*
 * Checks joints between actors by what the bodies do once stepped, and by which calls a joint or
 * scene turns down. Each test builds its own scene, places actors in metres through InMetres,
 * creates a joint, gives it an anchor and where needed an axis and limits, and then advances time
 * with RunSteps. Positions read back are in scene units, 100 to the metre, so expectations are
 * written as M times metres or as small plain tolerances. The scene hands out raw pointers to
 * actors and joints and takes them back through its Release calls. One test needs no joint: it
 * compares a velocity change spread over a step with one made at once.
 */
#include "Physics/vPhysXJoint.h"

#include "physics/cPhysicsTestScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
float Distance(const VisVector_cl& a, const VisVector_cl& b)
{
    const VisVector_cl d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Multiplying by this turns degrees into radians, which the joint calls take, and dividing turns
// radians back for the expectations: 20 * DEGREES is about 0.349.
constexpr float DEGREES = 3.14159265f / 180.0f;
}

// A 1 m box hangs 1 m under a kinematic anchor box, joined at the anchor box's underside,
// and is pushed sideways: how far it swings away from straight down shows the joint.
TEST(vPhysXJoint, PendulumSwingsAsTheJointAllows)
{
    struct Case
    {
        const char* name;
        vPhysXJointKind kind;
        float swing;          // six-degree: both swings limited to this, twist locked
        // Bounds on the widest angle reached over the whole run, not on the angle at the end. The
        // minimum proves that the push moved the box at all; the maximum leaves a few degrees for
        // the solver to overshoot a limit.
        float minSwingDegrees;
        float maxSwingDegrees;
    };
    const Case cases[] = {
        {"spherical swings freely", vPhysXJointKind::Spherical, 0.0f, 50.0f, 180.0f},
        {"fixed does not swing", vPhysXJointKind::Fixed, 0.0f, 0.0f, 3.0f},
        // Pushed between the two swing axes, both 20 degree swings open: about 28 degrees.
        {"six-degree stops at its swing limits", vPhysXJointKind::SixDegree, 20.0f * DEGREES, 10.0f, 31.0f},
        {"six-degree with locked swings holds", vPhysXJointKind::SixDegree, 0.0f, 0.0f, 3.0f},
        // A round cone: the diagonal push stops at the one limit.
        {"spherical stops at its swing limit", vPhysXJointKind::Spherical, 20.0f * DEGREES, 10.0f, 24.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vPhysXScene scene;
        vPhysXActor* anchor = scene.CreateActor(BoxDesc(InMetres(0.0f, 0.0f, 10.0f), 0, V_PHYSX_BF_KINEMATIC));
        vPhysXActor* bob = scene.CreateActor(BoxDesc(InMetres(0.0f, 0.0f, 8.5f)));
        ASSERT_TRUE(anchor && bob);
        vPhysXJoint* joint = scene.CreateJoint(c.kind, anchor, bob);
        ASSERT_NE(joint, nullptr);
        // The anchor box's centre is at 10 m and its half height 0.5 m, so 9.5 m is its underside
        // and the arm to the bob's centre at 8.5 m is 1 m long.
        joint->SetGlobalAnchor(InMetres(0.0f, 0.0f, 9.5f));
        joint->SetGlobalAxis(VisVector_cl(0.0f, 0.0f, 1.0f));
        if (c.kind == vPhysXJointKind::SixDegree)
        {
            vPhysXD6JointDesc motions;
            // A swing of zero means locked here, not limited to zero. For a spherical joint the
            // same zero skips SetSwingLimit and leaves the joint free, so the two kinds read the
            // column differently.
            const vPhysXJointMotion swing = c.swing > 0.0f ? vPhysXJointMotion::Limited : vPhysXJointMotion::Locked;
            motions.mSwing1Motion = swing;
            motions.mSwing2Motion = swing;
            motions.mSwing1 = c.swing;
            motions.mSwing2 = c.swing;
            ASSERT_TRUE(joint->SetMotions(motions));
        }
        else if (c.kind == vPhysXJointKind::Spherical && c.swing > 0.0f)
        {
            ASSERT_TRUE(joint->SetSwingLimit(c.swing));
        }
        // The push comes after the anchor, axis and limits are set, so the first step already runs
        // under them. Its 3 to 2 direction lies between the swing axes, which loads both at once.
        bob->SetLinearVelocity(InMetres(3.0f, 2.0f, 0.0f));
        float widest = 0.0f;
        float drift = 0.0f;
        for (int step = 0; step < 60; ++step)
        {
            RunSteps(scene, 1);
            const VisVector_cl arm = bob->GetPosition() - InMetres(0.0f, 0.0f, 9.5f);
            const float length = std::sqrt(arm.x * arm.x + arm.y * arm.y + arm.z * arm.z);
            // The angle between the arm and straight down: an arm of (0, 0, -100) gives acos(1),
            // or 0 degrees, and a level arm gives 90. Rounding can push the quotient just past 1,
            // where acos returns NaN and std::max would silently keep the old value; the clamp
            // prevents that.
            widest = std::max(widest, std::acos(std::clamp(-arm.z / length, -1.0f, 1.0f)) / DEGREES);
            // Both calls give the joint's point in the world, one as carried by each actor, so
            // their distance is how far the solver let the joint come apart.
            drift = std::max(drift, Distance(joint->GetAnchorOf(0), joint->GetAnchorOf(1)));
        }
        EXPECT_GE(widest, c.minSwingDegrees);
        EXPECT_LE(widest, c.maxSwingDegrees);
        EXPECT_LT(drift, 5.0f);   // the anchor points stay within 5 cm of each other
        EXPECT_NEAR(joint->GetAnchorOf(0).z, M * 9.5f, 1.0f);   // the kinematic side never moves
    }
}

TEST(vPhysXJoint, TwistStaysWithinItsLimits)
{
    vPhysXScene scene;
    // Without gravity only the spin set below acts on the box.
    scene.SetGravity(VisVector_cl(0.0f, 0.0f, 0.0f));
    vPhysXActor* anchor = scene.CreateActor(BoxDesc(InMetres(0.0f, 0.0f, 10.0f), 0, V_PHYSX_BF_KINEMATIC));
    vPhysXActor* turner = scene.CreateActor(BoxDesc(InMetres(0.0f, 0.0f, 8.5f)));
    vPhysXJoint* joint = scene.CreateJoint(vPhysXJointKind::SixDegree, anchor, turner);
    ASSERT_NE(joint, nullptr);
    joint->SetGlobalAnchor(InMetres(0.0f, 0.0f, 9.5f));
    // The joint's axis is its twist axis. Laying it along z makes twist the same as the turn about
    // z that is measured below.
    joint->SetGlobalAxis(VisVector_cl(0.0f, 0.0f, 1.0f));
    vPhysXD6JointDesc motions;
    motions.mTwistMotion = vPhysXJointMotion::Limited;
    motions.mTwistLow = -30.0f * DEGREES;
    motions.mTwistHigh = 30.0f * DEGREES;
    ASSERT_TRUE(joint->SetMotions(motions));
    turner->SetAngularVelocity(VisVector_cl(0.0f, 0.0f, 4.0f));
    float widest = 0.0f;
    for (int step = 0; step < 40; ++step)
    {
        RunSteps(scene, 1);
        const VisMatrix3x3_cl r = turner->GetRotation();
        // The first column of the rotation is the box's own x axis in the world, so atan2 of its y
        // and x parts is the turn about z. The absolute value covers a rebound to the other side.
        widest = std::max(widest, std::abs(std::atan2(r(1, 0), r(0, 0))) / DEGREES);
    }
    // At 4 radians a second the free box would pass 30 degrees within a few steps. Above 20 shows
    // that it turned, below 36 that the limit stopped it with some overshoot.
    EXPECT_GT(widest, 20.0f);
    EXPECT_LT(widest, 36.0f);
}

TEST(vPhysXJoint, RefusesWhatCannotBeJointed)
{
    vPhysXScene scene;
    vPhysXScene other;
    vPhysXActor* box = scene.CreateActor(BoxDesc(InMetres(0.0f, 0.0f, 5.0f)));
    vPhysXActor* ground = scene.CreateActor(FlatGroundDesc());
    vPhysXActor* ground2 = scene.CreateActor(FlatGroundDesc());
    vPhysXActor* foreign = other.CreateActor(BoxDesc(InMetres(0.0f, 0.0f, 5.0f)));
    EXPECT_EQ(scene.CreateJoint(vPhysXJointKind::Spherical, box, nullptr), nullptr);
    EXPECT_EQ(scene.CreateJoint(vPhysXJointKind::Spherical, box, box), nullptr);
    EXPECT_EQ(scene.CreateJoint(vPhysXJointKind::Spherical, box, foreign), nullptr);
    // Neither ground can move, so a joint between them would have nothing to hold.
    EXPECT_EQ(scene.CreateJoint(vPhysXJointKind::Fixed, ground, ground2), nullptr);
    EXPECT_EQ(scene.GetJointCount(), 0);

    // A static actor may hold a dynamic one; bad limits and bad placements change nothing.
    vPhysXJoint* joint = scene.CreateJoint(vPhysXJointKind::SixDegree, ground, box);
    ASSERT_NE(joint, nullptr);
    joint->SetGlobalAnchor(InMetres(0.0f, 0.0f, 4.5f));
    joint->SetGlobalAnchor(VisVector_cl(NAN, 0.0f, 0.0f));
    joint->SetGlobalAxis(VisVector_cl(0.0f, 0.0f, 0.0f));
    joint->SetGlobalAxis(VisVector_cl(INFINITY, 0.0f, 0.0f));
    EXPECT_NEAR(joint->GetGlobalAnchor().z, M * 4.5f, 1e-3f);
    // Neither the zero axis nor the infinite one was taken, so the joint still has the x axis it
    // was created with.
    EXPECT_NEAR(joint->GetGlobalAxis().x, 1.0f, 1e-6f);
    vPhysXD6JointDesc reversed;
    reversed.mTwistMotion = vPhysXJointMotion::Limited;
    reversed.mTwistLow = 1.0f;
    reversed.mTwistHigh = -1.0f;
    EXPECT_FALSE(joint->SetMotions(reversed));
    vPhysXD6JointDesc square;
    square.mSwing1Motion = vPhysXJointMotion::Limited;
    // In radians, so about 115 degrees, beyond a right angle.
    square.mSwing1 = 2.0f;
    EXPECT_FALSE(joint->SetMotions(square));
    vPhysXD6JointDesc unknown;   // no motion at all: its limits would be whatever memory held
    unknown.mSwing2Motion = static_cast<vPhysXJointMotion>(3);
    EXPECT_FALSE(joint->SetMotions(unknown));
    vPhysXJoint* ball = scene.CreateJoint(vPhysXJointKind::Spherical, ground, box);
    ASSERT_NE(ball, nullptr);
    // The descriptor is a plain default one; it is the joint's kind that gets it refused.
    EXPECT_FALSE(ball->SetMotions(vPhysXD6JointDesc()));
    other.ReleaseJoint(joint);   // not its joint
    EXPECT_EQ(scene.GetJointCount(), 2);
}

TEST(vPhysXJoint, ReleasingAnActorBreaksItsJoints)
{
    vPhysXScene scene;
    vPhysXActor* anchor = scene.CreateActor(BoxDesc(InMetres(0.0f, 0.0f, 10.0f), 0, V_PHYSX_BF_KINEMATIC));
    vPhysXActor* bob = scene.CreateActor(BoxDesc(InMetres(0.0f, 0.0f, 8.5f)));
    vPhysXActor* other = scene.CreateActor(BoxDesc(InMetres(3.0f, 0.0f, 8.5f)));
    vPhysXJoint* held = scene.CreateJoint(vPhysXJointKind::Spherical, anchor, bob);
    vPhysXJoint* kept = scene.CreateJoint(vPhysXJointKind::Spherical, anchor, other);
    ASSERT_TRUE(held && kept);
    held->SetGlobalAnchor(InMetres(0.0f, 0.0f, 9.5f));
    kept->SetGlobalAnchor(InMetres(3.0f, 0.0f, 9.5f));
    scene.ReleaseActor(bob);
    // The joint outlives its actor as a broken object, so the pointer stays usable until
    // ReleaseJoint. It lets go of both sides: actor 0 is the anchor, which still exists, yet reads
    // back as null.
    EXPECT_TRUE(held->IsBroken());
    EXPECT_EQ(held->GetActor(0), nullptr);
    EXPECT_FALSE(kept->IsBroken());
    RunSteps(scene, 20);
    EXPECT_GT(other->GetPosition().z, M * 8.0f);   // still hanging
    scene.ReleaseJoint(held);
    EXPECT_EQ(scene.GetJointCount(), 1);
}

TEST(vPhysXActor, SmoothVelocityChangeArrivesOverOneStep)
{
    vPhysXScene scene;
    vPhysXActor* smooth = scene.CreateActor(BoxDesc(InMetres(0.0f, 0.0f, 5.0f), 0, V_PHYSX_BF_DISABLE_GRAVITY));
    vPhysXActor* sudden = scene.CreateActor(BoxDesc(InMetres(0.0f, 5.0f, 5.0f), 0, V_PHYSX_BF_DISABLE_GRAVITY));
    vPhysXActor* kinematic = scene.CreateActor(BoxDesc(InMetres(0.0f, -5.0f, 5.0f), 0, V_PHYSX_BF_KINEMATIC));
    ASSERT_TRUE(smooth && sudden && kinematic);
    smooth->PutToSleep();
    smooth->AddSmoothVelocityChange(VisVector_cl(100.0f, 0.0f, 0.0f));
    // The bad value must be dropped without spoiling the valid change already waiting for the next
    // step.
    smooth->AddSmoothVelocityChange(VisVector_cl(NAN, 0.0f, 0.0f));
    EXPECT_FALSE(smooth->IsSleeping());
    sudden->SetLinearVelocity(VisVector_cl(100.0f, 0.0f, 0.0f));
    kinematic->AddSmoothVelocityChange(VisVector_cl(100.0f, 0.0f, 0.0f));
    RunSteps(scene, 1);
    EXPECT_NEAR(smooth->GetLinearVelocity().x, 100.0f, 0.01f);
    // Full speed from the start covers 5 units, so a step lasts 0.05 s. A steady rise from 0 to
    // 100 would average 50 and cover about 2.5, which is why the smooth box is expected between 2
    // and 4.5.
    EXPECT_NEAR(sudden->GetPosition().x, 5.0f, 0.01f);
    // Spread over the step, it carries the box less far than a change at once.
    EXPECT_GT(smooth->GetPosition().x, 2.0f);
    EXPECT_LT(smooth->GetPosition().x, 4.5f);
    EXPECT_NEAR(kinematic->GetPosition().x, 0.0f, 1e-3f);
    RunSteps(scene, 1);
    EXPECT_NEAR(smooth->GetLinearVelocity().x, 100.0f, 0.01f) << "applied once, not every step";
}

// Moving the second actor's local anchor pulls it to the new spacing; the limit is a spherical
// joint's alone and only within a right angle.
TEST(vPhysXJoint, ALocalAnchorSetsTheSpacingAndTheSwingLimitIsChecked)
{
    vPhysXScene scene;
    vPhysXActor* anchor = scene.CreateActor(BoxDesc(InMetres(0.0f, 0.0f, 10.0f), 0, V_PHYSX_BF_KINEMATIC));
    vPhysXActor* bob = scene.CreateActor(BoxDesc(InMetres(0.0f, 0.0f, 10.0f)));
    ASSERT_TRUE(anchor && bob);
    vPhysXJoint* joint = scene.CreateJoint(vPhysXJointKind::Spherical, anchor, bob);
    ASSERT_NE(joint, nullptr);
    joint->SetGlobalAxis(VisVector_cl(0.0f, 0.0f, 1.0f));
    joint->SetGlobalAnchor(InMetres(0.0f, 0.0f, 10.0f));
    // The narrow cone keeps the bob almost straight below the anchor, so its height alone shows
    // the spacing: at 2 degrees a 2 m arm loses only about 1 mm of height.
    ASSERT_TRUE(joint->SetSwingLimit(2.0f * DEGREES));
    for (const float drop : {1.0f, 2.0f, 0.5f})
    {
        // The point lies above the bob's centre in its own frame while the anchor's side stays at
        // 10 m, so a drop of 2 pulls the centre down to 8 m. The last value, 0.5, makes it rise
        // again.
        joint->SetLocalAnchor(1, InMetres(0.0f, 0.0f, drop));
        EXPECT_NEAR(joint->GetLocalAnchor(1).z, M * drop, 1e-3f);
        RunSteps(scene, 60);
        EXPECT_NEAR(bob->GetPosition().z, M * (10.0f - drop), M * 0.05f) << drop;
    }
    joint->SetLocalAnchor(1, VisVector_cl(NAN, 0.0f, 0.0f));
    EXPECT_NEAR(joint->GetLocalAnchor(1).z, M * 0.5f, 1e-3f) << "non-finite ignored";

    EXPECT_FALSE(joint->SetSwingLimit(-0.1f));
    EXPECT_FALSE(joint->SetSwingLimit(NAN));
    EXPECT_FALSE(joint->SetSwingLimit(100.0f * DEGREES));
    // The refused values left the earlier limit in force.
    EXPECT_NEAR(joint->GetSwingLimit(), 2.0f * DEGREES, 1e-6f);
    EXPECT_TRUE(joint->SetSwingLimit(0.0f));
    EXPECT_NEAR(joint->GetLocalAnchor(1).z, M * 0.5f, 1e-3f) << "the anchor carries over";
    vPhysXActor* other = scene.CreateActor(BoxDesc(InMetres(3.0f, 0.0f, 10.0f)));
    vPhysXJoint* fixed = scene.CreateJoint(vPhysXJointKind::Fixed, anchor, other);
    ASSERT_NE(fixed, nullptr);
    // 0.1 radians is within range, so this refusal comes from the joint being fixed.
    EXPECT_FALSE(fixed->SetSwingLimit(0.1f));
}
