#include "entities/cPhysXEntityTestScene.h"

#include "Physics/vPhysXActor.h"

namespace
{
// Counts the notices the physics layer sends the entity, as the copy-to-render record would.
class cSleepCountingEntity : public cPhysXEntity
{
public:
    void OnSleep() override
    {
        cPhysXEntity::OnSleep();
        ++mSleeps;
    }
    void OnWake() override
    {
        cPhysXEntity::OnWake();
        ++mWakes;
    }

    int mSleeps = 0;
    int mWakes = 0;
};

// Flat ground at height 0, 20 m on a side in 1 m cells (the crate is a 1 m box in cm).
vPhysXActorDesc WideGround()
{
    vPhysXActorDesc desc;
    desc.mType = vPhysXActorType::Static;
    vPhysXShapeDesc field;
    field.mKind = vPhysXShapeDesc::eKind::HeightField;
    field.mRows = 21;
    field.mColumns = 21;
    field.mSpacing = 100.0f;
    field.mHeights.assign(size_t(21 * 21), 0.0f);
    field.mLocalPosition = VisVector_cl(-1000.0f, -1000.0f, 0.0f);
    desc.mShapes.push_back(field);
    return desc;
}
} // namespace

using cPhysXEntitySleep = cPhysXEntityTestScene;

TEST_F(cPhysXEntitySleep, DroppedCrateComesToRestOnTheHeightFieldAndItsEntityIsTold)
{
    ASSERT_NE(Scene().CreateActor(WideGround()), nullptr);
    auto* crate = new cSleepCountingEntity();
    crate->SetModelFile(CRATE);
    crate->SetSettingsKey("PhysXEntity");
    crate->SetTransform(VisVector_cl(0.0f, 0.0f, 30.0f), VisMatrix3x3_cl());
    crate->SetPosition(VisVector_cl(0.0f, 0.0f, 30.0f));
    (void)crate->CreateRigidBody();
    crate->LoadPhysics();
    vPhysXActor* actor = crate->GetActor();
    ASSERT_NE(actor, nullptr);
    ASSERT_TRUE(actor->IsDynamic());
    ASSERT_EQ(actor->GetSleepNotify(), static_cast<vPhysXSleepNotify*>(crate));

    // New bodies rest until touched: wake it so it falls the 30 cm.
    crate->WakeUp();
    const int sleepsBefore = crate->mSleeps;
    int steps = 0;
    for (; steps < 600 && crate->mSleeps == sleepsBefore; ++steps)
    {
        Scene().Simulate(0.05f);
        Scene().FetchResults();
    }
    EXPECT_EQ(crate->mSleeps, sleepsBefore + 1) << "no sleep notice after " << steps << " steps";
    EXPECT_TRUE(actor->IsSleeping());
    // The box's bottom lies on the ground: its centre is half its 100 cm height up.
    EXPECT_NEAR(actor->GetCenterOfMassPosition().z, 50.0f, 2.0f);

    crate->Free();
    Vision::Game().FreeRemovedEntities();
}
