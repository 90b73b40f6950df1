/*
 * Checks that what is set on an entity (scale, pose, flags, group, mass) reaches its physics
 * actor, and what the entity answers without one. Create called with false leaves out the actor; a
 * test either keeps it that way or loads mesh and body itself. Shape sizes are measured with a ray
 * through the scene, so they come from the real body and not from the entity's own numbers.
 */
#include "entities/cPhysXEntityTestScene.h"

#include "Physics/VisPhysicsRaycastAllResults_cl.h"
#include "Physics/vPhysXActor.h"
#include "entities/cEntityClass.h"

namespace
{
using cPhysXEntityBody = cPhysXEntityTestScene;

// Height of the first thing a ray straight down at (x, y) meets; NaN when it meets nothing.
float TopAt(vPhysXScene& scene, float x, float y)
{
    VisPhysicsRaycastAllResults_cl results;
    results.vRayStart = VisVector_cl(x, y, 1000.0f);
    results.vRayEnd = VisVector_cl(x, y, -1000.0f);
    scene.Raycast(results);
    // NaN marks a miss because 0 is a possible height; it also fails EXPECT_NEAR, so a miss cannot
    // pass for a measured top.
    return results.GetNumHits() > 0 ? results.GetHit(0)->vImpactPoint.z : std::nanf("");
}
}

TEST_F(cPhysXEntityBody, ClassScaleEnlargesTheBodyOnce)
{
    struct Case { const char* name; float scale; float top; float edgeX; };
    // The crate's box is 100 high and reaches x = 100 unscaled.
    const Case cases[] = {{"unscaled", 1.0f, 100.0f, 100.0f}, {"doubled", 2.0f, 200.0f, 200.0f}};
    float x = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        x += 5000.0f;   // each crate on its own
        cPhysXEntity* crate = Create(VisVector_cl(x, 0.0f, 0.0f), false);
        ASSERT_NE(crate, nullptr);
        // Has to be in place before the body is made, so that the body is built at the entity's
        // new scale. If the scale were applied a second time on the way to the actor, the doubled
        // box would be 400 high instead of 200.
        crate->GetEntityClass()->mScale = c.scale;
        crate->ApplyEntityClass();
        ExpectVector(crate->GetScaling(), c.scale, c.scale, c.scale);
        ASSERT_TRUE(crate->SetMeshFromModelFile());
        (void)crate->CreateRigidBody();
        crate->LoadPhysics();
        ASSERT_NE(crate->GetActor(), nullptr);
        EXPECT_NEAR(TopAt(Scene(), x + 10.0f, 0.0f), c.top, 0.01f);
        EXPECT_TRUE(std::isnan(TopAt(Scene(), x + c.edgeX + 1.0f, 0.0f))) << "nothing beyond the scaled edge";
        EXPECT_FALSE(std::isnan(TopAt(Scene(), x + c.edgeX - 1.0f, 0.0f)));
    }
}

TEST_F(cPhysXEntityBody, PoseChangesMoveBodyAndModelTogether)
{
    cPhysXEntity* crate = Create(VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(crate, nullptr);
    vPhysXActor* actor = crate->GetActor();

    crate->SetPosition(VisVector_cl(10.0f, 0.0f, 0.0f));
    ExpectVector(actor->GetPosition(), 10, 0, 0);
    ExpectVector(crate->GetPosition(), 10, 0, 0);
    ExpectVector(crate->GetPhysicsPosition(), 10, 0, 0);

    // A teleport is checked on the history too: both remembered positions jump along, so the
    // distance is not left over as a step.
    crate->Teleport(VisVector_cl(20.0f, 5.0f, 0.0f));
    ExpectVector(crate->GetLastPosition(), 20, 5, 0);
    ExpectVector(crate->GetTrackedPosition(), 20, 5, 0);

    // Looking along +y is a quarter turn about z.
    crate->SetLookDirection(VisVector_cl(0.0f, 3.0f, 0.0f, 0.0f));
    ExpectVector(actor->GetRotation() * VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f), 0, 1, 0);
    ExpectVector(crate->GetRotationMatrix() * VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f), 0, 1, 0);
    crate->SetLookDirection(VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f));   // no direction: kept
    ExpectVector(crate->GetRotationMatrix() * VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f), 0, 1, 0);

    // A non-finite position would poison the body; it is refused.
    crate->SetPosition(VisVector_cl(std::nanf(""), 0.0f, 0.0f));
    ExpectVector(crate->GetPosition(), 20, 5, 0);
}

TEST_F(cPhysXEntityBody, WithoutAnActorVelocityComesFromTheTrackedSteps)
{
    cPhysXEntity* marker = Create(VisVector_cl(0.0f, 0.0f, 0.0f), false);
    ASSERT_NE(marker, nullptr);
    // Gives the history a known start at the origin, so the velocity below covers just the one
    // move: the z part is -0.5 / 0.05 = -10.
    marker->ResetPositionHistory(VisVector_cl(0.0f, 0.0f, 0.0f));
    marker->SetPosition(VisVector_cl(1.0f, 0.0f, -0.5f));
    // One step of 0.05 s: 1 unit is 20 units a second.
    ExpectVector(marker->GetVelocity(), 20, 0, -10);
    ExpectVector(marker->GetAngularVelocity(), 0, 0, 0);
    EXPECT_FALSE(marker->IsDynamic());
    // Raised by half the model's height (100) without a dynamic body.
    ASSERT_TRUE(marker->SetMeshFromModelFile());
    // Half of 100 on top of z = -0.5 gives 49.5; the height comes from the model, so the mesh has
    // to be loaded first.
    ExpectVector(marker->GetCenterOfMassPosition(), 1, 0, 49.5f);
}

TEST_F(cPhysXEntityBody, FlagsGroupsAndMassReachTheActor)
{
    cPhysXEntity* crate = Create();
    ASSERT_NE(crate, nullptr);
    vPhysXActor* actor = crate->GetActor();

    crate->DisableCollision(true);
    EXPECT_EQ(actor->GetActorFlags(), V_PHYSX_AF_DISABLE_RESPONSE) << "contacts kept, no push";
    crate->DisableCollision(false);
    EXPECT_EQ(actor->GetActorFlags(), V_PHYSX_AF_DISABLE_COLLISION | V_PHYSX_AF_DISABLE_RESPONSE);
    EXPECT_FALSE(crate->AreCollisionsOn());
    crate->EnableCollision();
    EXPECT_EQ(actor->GetActorFlags(), 0u);
    EXPECT_TRUE(crate->AreCollisionsOn());

    // Freezing sets three flags and thawing clears them, compared as whole words so that a
    // leftover bit fails the test. The body must also be awake afterwards, because a sleeping one
    // stays where it is until something wakes it.
    crate->SetPhysicsFrozen(true);
    EXPECT_TRUE(crate->IsFrozen());
    EXPECT_EQ(actor->GetBodyFlags(), V_PHYSX_BF_FROZEN | V_PHYSX_BF_KINEMATIC | V_PHYSX_BF_DISABLE_GRAVITY);
    crate->SetPhysicsFrozen(false);
    EXPECT_FALSE(crate->IsFrozen());
    EXPECT_EQ(actor->GetBodyFlags(), 0u);
    EXPECT_FALSE(actor->IsSleeping());

    crate->SetCollisionGroup(40);   // not a group
    EXPECT_EQ(actor->GetCollisionGroup(), cPhysXEntity::DEFAULT_COLLISION_GROUP);
    crate->SetCollisionGroup(4);
    EXPECT_EQ(actor->GetCollisionGroup(), 4);
    // Replaces the actor, so the pointer taken at the start is not used from here on.
    crate->ReloadPhysics();
    EXPECT_EQ(crate->GetActor()->GetCollisionGroup(), 4) << "a new actor keeps the group";

    crate->SetMass(25.0f);
    EXPECT_NEAR(crate->GetActor()->GetMass(), 25.0f, 1e-3f);
    // Both values are refused and 25 stays. One check after the two calls is enough, since either
    // value getting through would change the mass.
    crate->SetMass(-1.0f);
    crate->SetMass(std::nanf(""));
    EXPECT_NEAR(crate->GetActor()->GetMass(), 25.0f, 1e-3f);
}
