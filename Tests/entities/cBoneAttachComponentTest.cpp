/*
 * Hangs entities and effects on the bones of a tank and checks where each update puts them.
 * Attaching creates a component that the owner lists and a manager updates: entities move with the
 * simulation step, effects with the rendered frame. A target's place is its offset, carried
 * through the bone's current pose and then the owner's own transform, so the tests pose the turret
 * or move the tank, run one update and compare positions. The other half covers lifetime: a
 * component has to go when its target, its owner or the owner's animation goes, without leaving a
 * reference behind.
 */
#include "entities/cBoneAttachEffectComponent.h"
#include "entities/cBoneAttachEntityComponent.h"

#include "entities/cEntityAttachmentTestScene.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "entities/cComponentManagerBase2.h"
#include "entities/tComponentManagerTable.h"
#include "platform/ExpectMatrix.h"

namespace
{
using tEntityComponents = tComponentManager2<cBoneAttachEntityComponent>;
using tEffectComponents = tComponentManager2<cBoneAttachEffectComponent>;

VisMatrix4x4_cl Translation(float x, float y, float z)
{
    return VisMatrix4x4_cl(VisMatrix3x3_cl::Identity(), VisVector_cl(x, y, z));
}

// A tank whose turret bone sits 50 above the model's origin and whose barrel bone sits at
// (30, 0, 60); it stands at (1000, 0, 0) unturned with its skeleton at the bind pose.
class cBoneAttachTest : public cEntityAttachmentTestScene
{
protected:
    static constexpr const char* TANK = "data\\a\\tank.Model";

    void SetUp() override
    {
        cEntityAttachmentTestScene::SetUp();
        // The order of the bones in this list gives their indices: turret is 0 and barrel is 1,
        // which PoseTurret and the test that attaches by index rely on.
        mData.Write("data\\models.json", R"({"models":[
            {"path":"data\\a\\crate.Model","boundingBox":{"min":[0,-50,0],"max":[100,50,100]}},
            {"path":"data\\a\\tank.Model","boundingBox":{"min":[-100,-100,0],"max":[100,100,80]},
             "bones":[{"name":"turret","position":[0,0,50]},{"name":"barrel","position":[30,0,60]}]}]})");
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
        mTank = MakeCrate(VisVector_cl(1000.0f, 0.0f, 0.0f), "tank");
        ASSERT_NE(mTank, nullptr);
        // The order matters: the model path is needed to load the mesh, and the animation
        // configuration is built from that mesh's skeleton.
        mTank->SetModelFile(TANK);
        ASSERT_TRUE(mTank->SetMeshFromModelFile());
        mTank->SetAnimConfig(new VisAnimConfig_cl(mTank->GetMesh()->GetSkeleton()));
    }

    void TearDown() override
    {
        cEntityAttachmentTestScene::TearDown();
        // The managers are shared by the whole process. Resetting them keeps checks such as a
        // count of exactly 1 independent of the tests that ran before.
        ComponentManagers2_ResetAll();
    }

    // Poses the turret in model space.
    void PoseTurret(const VisMatrix3x3_cl& rotation, const VisVector_cl& position)
    {
        // Writes bone 0 of the final result, the pose that attached objects follow. The local pose
        // stays as it was.
        ASSERT_TRUE(mTank->GetAnimConfig()->GetFinalResult()->GetCurrentObjectSpaceResult()->SetBoneTransformationMatrix(
            0, VisMatrix4x4_cl(rotation, position)));
    }

    // Runs the entity manager alone, so effects do not move here; Frame does the same for effects.
    // A test has to call the one that matches what it attached.
    static void Step() { tEntityComponents::Instance().Update(0.05f); }
    static void Frame() { tEffectComponents::Instance().Update(0.016f); }

    cPhysXEntity* mTank = nullptr;
};
}

TEST_F(cBoneAttachTest, ManagersRunEntitiesEachStepAndEffectsEachFrame)
{
    // Group A is the one updated each step and group B each frame. A manager in the wrong group
    // would move its objects at the wrong rate.
    EXPECT_TRUE(ComponentManagers2_GetGroupA().Contains(tEntityComponents::Instance()));
    EXPECT_TRUE(ComponentManagers2_GetGroupB().Contains(tEffectComponents::Instance()));
    EXPECT_STREQ(tEntityComponents::Instance().GetName(), "BoneAttachedEntityComponent");
    EXPECT_EQ(tEntityComponents::Instance().GetCapacity(), 192u);
    EXPECT_STREQ(tEffectComponents::Instance().GetName(), "BoneAttachedEffectComponent");
    EXPECT_EQ(tEffectComponents::Instance().GetCapacity(), 128u);
}

TEST_F(cBoneAttachTest, EntityFollowsTheBoneWithItsOffset)
{
    // The last argument gives the gun a physics body, which this test reads below.
    cPhysXEntity* gun = MakeCrate(VisVector_cl(0.0f, 0.0f, 0.0f), "gun", true);
    cBoneAttachEntityComponent* mount = mTank->AttachToBone(gun, "Turret", Translation(10.0f, 0.0f, 0.0f), false);
    ASSERT_NE(mount, nullptr);
    // The turret turns a quarter about z: the gun's 10 forward now points along y.
    PoseTurret(TurnAboutZ(90.0f), VisVector_cl(0.0f, 0.0f, 50.0f));
    Step();
    EXPECT_EQ(mount->mBoneIndex, 0) << "looked up without regard to case";
    // The offset (10, 0, 0) turned by 90 degrees is (0, 10, 0); adding the bone's height of 50 and
    // the tank's x of 1000 gives (1000, 10, 50).
    ExpectVector(gun->GetPosition(), 1000.0f, 10.0f, 50.0f);
    // The physics body has to move along with the entity, or collisions would stay at the old
    // place.
    ExpectVector(gun->GetActor()->GetPosition(), 1000.0f, 10.0f, 50.0f);
    ExpectMatrix(gun->GetRotationMatrix(), TurnAboutZ(90.0f));

    // No new pose is set, so the turret is still turned and the same offset now adds to the new
    // position: 500 + 10 is 510.
    mTank->SetPosition(VisVector_cl(0.0f, 500.0f, 0.0f));
    Step();
    ExpectVector(gun->GetPosition(), 0.0f, 510.0f, 50.0f);
}

// With the last argument true, the offset is meant relative to the owner and not to the bone. The
// first update takes the bone's pose out of it: (5, 3, 70) less the turret's (0, 0, 50) leaves (5,
// 3, 20), and adding the turret back puts the flag where it stood.
TEST_F(cBoneAttachTest, BindPoseIsCapturedOnceSoTheObjectStartsWhereItStood)
{
    // Where a script would hang a child that stood at (1005, 3, 70): its offset from the tank.
    cPhysXEntity* flag = MakeCrate(VisVector_cl(1005.0f, 3.0f, 70.0f), "flag");
    cBoneAttachEntityComponent* mount = mTank->AttachToBone(flag, "turret", Translation(5.0f, 3.0f, 70.0f), true);
    ASSERT_NE(mount, nullptr);
    Step();
    EXPECT_TRUE(mount->mBindPoseCaptured);
    ExpectVector(flag->GetPosition(), 1005.0f, 3.0f, 70.0f);

    // The turret turns; the local pose changes too but is not captured again.
    PoseTurret(TurnAboutZ(90.0f), VisVector_cl(0.0f, 0.0f, 50.0f));
    // A height of 999 makes a second capture visible: the offset would then be worked out against
    // 999 instead of 50, and the flag would end up far from z 70.
    ASSERT_TRUE(mTank->GetAnimConfig()->GetCurrentLocalSpaceResult()->SetBoneTransformationMatrix(
        0, Translation(0.0f, 0.0f, 999.0f)));
    Step();
    // Relative to the turret the flag is at (5, 3, 20); turned, that is (-3, 5, 20).
    ExpectVector(flag->GetPosition(), 997.0f, 5.0f, 70.0f);
    ExpectMatrix(flag->GetRotationMatrix(), TurnAboutZ(90.0f));
}

// A second attach of the same entity returns the existing component and ignores the new bone,
// offset and mode. To move an entity to another bone it has to be detached first.
TEST_F(cBoneAttachTest, AnEntityHangsOncePerOwner)
{
    cPhysXEntity* gun = MakeCrate(VisVector_cl(0.0f, 0.0f, 0.0f), "gun");
    cBoneAttachEntityComponent* first = mTank->AttachToBone(gun, "turret", Translation(1.0f, 0.0f, 0.0f), false);
    cBoneAttachEntityComponent* second = mTank->AttachToBone(gun, "barrel", Translation(2.0f, 0.0f, 0.0f), true);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first->mBoneName.AsChar(), "turret");
    EXPECT_FALSE(first->mRelativeToBindPose);
    EXPECT_EQ(mTank->GetBoneAttachedEntities().size(), 1u);
}

// An index of -1 means the name has not been found. The component stays registered and leaves its
// entity alone, so the lookup can be repeated on a later update.
TEST_F(cBoneAttachTest, UnknownBonePlacesNothingAndIsLookedUpAgain)
{
    cPhysXEntity* gun = MakeCrate(VisVector_cl(7.0f, 8.0f, 9.0f), "gun");
    cBoneAttachEntityComponent* mount = mTank->AttachToBone(gun, "wing", VisMatrix4x4_cl(), false);
    Step();
    Step();
    EXPECT_EQ(mount->mBoneIndex, -1);
    ExpectVector(gun->GetPosition(), 7.0f, 8.0f, 9.0f);
    EXPECT_EQ(tEntityComponents::Instance().GetCount(), 1u) << "a missing bone is no reason to go";
}

TEST_F(cBoneAttachTest, ComponentGoesWithItsEntityOrTheOwnersAnimation)
{
    cPhysXEntity* gun = MakeCrate(VisVector_cl(0.0f, 0.0f, 0.0f), "gun");
    cPhysXEntity* radar = MakeCrate(VisVector_cl(0.0f, 0.0f, 0.0f), "radar");
    ASSERT_NE(mTank->AttachToBone(gun, "turret", VisMatrix4x4_cl(), false), nullptr);
    ASSERT_NE(mTank->AttachToBone(radar, "barrel", VisMatrix4x4_cl(), false), nullptr);

    // Free marks the entity and FreeRemovedEntities destroys it; the step after that must cope
    // with a target that no longer exists. Manager and owner both have to drop the entry.
    gun->Free();
    Vision::Game().FreeRemovedEntities();
    Step();
    EXPECT_EQ(tEntityComponents::Instance().GetCount(), 1u);
    EXPECT_EQ(mTank->GetBoneAttachedEntities().size(), 1u);

    // Without a final result there is no bone pose to follow. The component removes itself, and
    // the radar keeps the position it was given just before.
    mTank->GetAnimConfig()->SetHasFinalResult(false);
    radar->SetPosition(VisVector_cl(1.0f, 2.0f, 3.0f));
    Step();
    EXPECT_EQ(tEntityComponents::Instance().GetCount(), 0u);
    EXPECT_TRUE(mTank->GetBoneAttachedEntities().empty());
    ExpectVector(radar->GetPosition(), 1.0f, 2.0f, 3.0f);
}

// The gun is attached second and detached first, so removing the wrong entry would show: the spare
// must still follow the tank to (0, 0, 50) while the gun stays at (1000, 0, 50).
TEST_F(cBoneAttachTest, DetachingLeavesTheEntityWhereTheBonePutIt)
{
    cPhysXEntity* gun = MakeCrate(VisVector_cl(0.0f, 0.0f, 0.0f), "gun");
    cPhysXEntity* spare = MakeCrate(VisVector_cl(0.0f, 0.0f, 0.0f), "spare");
    ASSERT_NE(mTank->AttachToBone(spare, "turret", VisMatrix4x4_cl(), false), nullptr);
    ASSERT_NE(mTank->AttachToBone(gun, "turret", VisMatrix4x4_cl(), false), nullptr);
    Step();
    mTank->DetachFromBone(gun);
    mTank->SetPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
    Step();
    ExpectVector(gun->GetPosition(), 1000.0f, 0.0f, 50.0f);
    ExpectVector(spare->GetPosition(), 0.0f, 0.0f, 50.0f);
    ASSERT_EQ(mTank->GetBoneAttachedEntities().size(), 1u);
}

TEST_F(cBoneAttachTest, DestroyedOwnerTakesItsComponentsAndReferencesWithIt)
{
    cPhysXEntity* gun = MakeCrate(VisVector_cl(0.0f, 0.0f, 0.0f), "gun");
    VSmartPtr<VisParticleEffect_cl> exhaust = new VisParticleEffect_cl("exhaust.xml", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(mTank->AttachToBone(gun, "turret", VisMatrix4x4_cl(), false), nullptr);
    ASSERT_NE(mTank->AttachEffectToBone(exhaust.GetPtr(), "barrel", VisMatrix4x4_cl(), false), nullptr);
    // One reference is held by the local smart pointer and one by the component. The count falling
    // back to 1 later shows that the component released its own.
    EXPECT_EQ(exhaust->GetRefCount(), 2);
    mTank->Free();
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(tEntityComponents::Instance().GetCount(), 0u);
    EXPECT_EQ(tEffectComponents::Instance().GetCount(), 0u);
    EXPECT_EQ(exhaust->GetRefCount(), 1);
    // Updates after the owner's destruction must not touch it any more. From here on mTank points
    // to a destroyed entity and may not be used.
    Step();
    Frame();
}

TEST_F(cBoneAttachTest, EffectByIndexFollowsTheBoneAndGoesOnceBurntOut)
{
    VSmartPtr<VisParticleEffect_cl> sparks = new VisParticleEffect_cl("sparks.xml", VisVector_cl(0.0f, 0.0f, 0.0f));
    VSmartPtr<VisLightSource_cl> lamp = Vision::Game().CreateLight(VisVector_cl(0.0f, 0.0f, 0.0f), 1, 100.0f);
    cBoneAttachEffectComponent* sparkMount =
        mTank->AttachEffectToBoneIndex(sparks.GetPtr(), 1, Translation(0.0f, 0.0f, 5.0f), false);
    cBoneAttachEffectComponent* lampMount = mTank->AttachEffectToBone(lamp.GetPtr(), "barrel", VisMatrix4x4_cl(), false);
    ASSERT_TRUE(sparkMount && lampMount);
    // Attaching by index has no bone name to look up, so this fixed text stands in for it and the
    // index is set from the start.
    EXPECT_STREQ(sparkMount->mBoneName.AsChar(), "SetIndex");
    EXPECT_EQ(sparkMount->mBoneIndex, 1);
    EXPECT_TRUE(sparkMount->mIsParticleEffect);
    EXPECT_FALSE(lampMount->mIsParticleEffect);
    EXPECT_EQ(mTank->AttachEffectToBone(lamp.GetPtr(), "turret", VisMatrix4x4_cl(), false), lampMount);

    Frame();
    // Barrel (30, 0, 60) plus the offset of 5 in z plus the tank's x of 1000. The lamp has no
    // offset and so sits 5 lower.
    ExpectVector(sparks->GetPosition(), 1030.0f, 0.0f, 65.0f);
    ExpectVector(lamp->GetPosition(), 1030.0f, 0.0f, 60.0f);

    sparks->SetFinished();
    Frame();
    // A finished effect is left to the engine to remove, and it no longer needs to be visible to
    // be handled, so it can be cleaned up even when off screen.
    EXPECT_TRUE(sparks->GetRemoveWhenFinished());
    EXPECT_FALSE(sparks->GetHandleWhenVisible());
    EXPECT_EQ(sparks->GetRefCount(), 1) << "the component let it go";
    EXPECT_EQ(mTank->GetBoneAttachedEffects().size(), 1u) << "the light stays";
    Frame();
    EXPECT_EQ(tEffectComponents::Instance().GetCount(), 1u);
}

// A component may outlast what it points to, so it accepts just objects whose end it can notice:
// counted ones, which it keeps alive, and game entities, which it holds by handle. Anything else
// gets a null result and leaves no component behind.
TEST_F(cBoneAttachTest, ObjectsThatCannotBeHeldSafelyAreRefused)
{
    VisObject3D_cl marker;   // neither counted nor a game entity: nothing tells when it goes
    EXPECT_EQ(mTank->AttachEffectToBone(&marker, "turret", VisMatrix4x4_cl(), false), nullptr);
    EXPECT_EQ(tEffectComponents::Instance().GetCount(), 0u);
    EXPECT_TRUE(mTank->GetBoneAttachedEffects().empty());

    // A game entity is held by handle and let go once it is destroyed.
    cPhysXEntity* flare = MakeCrate(VisVector_cl(0.0f, 0.0f, 0.0f), "flare");
    ASSERT_NE(mTank->AttachEffectToBone(flare, "turret", VisMatrix4x4_cl(), false), nullptr);
    Frame();
    ExpectVector(flare->GetPosition(), 1000.0f, 0.0f, 50.0f);
    flare->Free();
    Vision::Game().FreeRemovedEntities();
    Frame();
    EXPECT_EQ(tEffectComponents::Instance().GetCount(), 0u);
}

// Just the first argument differs between the two calls. It switches the lamp's mask between no
// bits, which hides it in every view, and all 32 bits, which shows it again.
TEST_F(cBoneAttachTest, KilledOwnerHidesWhatHangsOnItsBones)
{
    VSmartPtr<VisLightSource_cl> lamp = Vision::Game().CreateLight(VisVector_cl(0.0f, 0.0f, 0.0f), 1, 100.0f);
    ASSERT_NE(mTank->AttachEffectToBone(lamp.GetPtr(), "barrel", VisMatrix4x4_cl(), false), nullptr);
    mTank->SetBoneAttachedObjectsVisible(false, true, false);
    EXPECT_EQ(lamp->GetVisibleBitmask(), 0u);
    mTank->SetBoneAttachedObjectsVisible(true, true, false);
    EXPECT_EQ(lamp->GetVisibleBitmask(), 0xFFFFFFFFu);
}
