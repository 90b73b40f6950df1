/*
 * Runs a follower entity against a gun model with two bones and checks where each think places it.
 * The fixture gives the gun a mesh and an animation config; PlaceBelowGun then parents a follower
 * to it, sets its fields and fires the deserialization callback, which resolves the bone name. The
 * tests change the bone matrix or the gun's position and call ThinkFunction, which combines both
 * into the follower's pose. With no bone, no animation result or a freed gun, a think must leave
 * the follower where it was.
 */
#include "entities/cBoneAttachEntity.h"

#include "entities/cEntityAttachmentTestScene.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VisAnimConfig_cl.h"
#include "platform/ExpectMatrix.h"

namespace
{
// A gun emplacement at (100, 0, 0) whose barrel bone is at (30, 0, 60) in its bind pose.
class cBoneAttachEntityTest : public cEntityAttachmentTestScene
{
protected:
    void SetUp() override
    {
        cEntityAttachmentTestScene::SetUp();
        mData.Write("data\\models.json", R"({"models":[
            {"path":"data\\a\\crate.Model","boundingBox":{"min":[0,-50,0],"max":[100,50,100]}},
            {"path":"data\\a\\gun.Model","boundingBox":{"min":[-10,-10,0],"max":[10,10,80]},
             "bones":[{"name":"base","position":[0,0,0]},{"name":"barrel","position":[30,0,60]}]}]})");
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
        mGun = MakeCrate(VisVector_cl(100.0f, 0.0f, 0.0f), "gun");
        ASSERT_NE(mGun, nullptr);
        // The crate made above becomes the gun here. The mesh has to come from the new model file
        // before the next step, because the animation config is built from that mesh's skeleton.
        mGun->SetModelFile("data\\a\\gun.Model");
        ASSERT_TRUE(mGun->SetMeshFromModelFile());
        mGun->SetAnimConfig(new VisAnimConfig_cl(mGun->GetMesh()->GetSkeleton()));
    }

    // A bone-attach entity placed below the gun, as a level puts it, after loading.
    cBoneAttachEntity* PlaceBelowGun(const char* boneName, bool swapAxes)
    {
        // This start point differs from the gun's position, so a test can tell a follower that was
        // reset onto the gun from one left alone.
        auto* follower = Make<cBoneAttachEntity>("cBoneAttachEntity", VisVector_cl(90.0f, 5.0f, 5.0f), "muzzle");
        if (!follower)
            return nullptr;
        EXPECT_TRUE(follower->AttachToParent(mGun));
        // Both fields are set before the callback below, since the callback is what turns the name
        // into mBoneIndex.
        follower->mBoneName = boneName;
        follower->mSwapAxes = swapAxes ? 1 : 0;
        EXPECT_TRUE(follower->WantsDeserializationCallback());
        follower->OnDeserializationCallback();
        return follower;
    }

    cPhysXEntity* mGun = nullptr;
};

void ExpectColumn(const VisMatrix3x3_cl& rotation, int column, float x, float y, float z)
{
    SCOPED_TRACE(column);
    EXPECT_NEAR(rotation(0, column), x, 1e-5f);
    EXPECT_NEAR(rotation(1, column), y, 1e-5f);
    EXPECT_NEAR(rotation(2, column), z, 1e-5f);
}
}

TEST_F(cBoneAttachEntityTest, FoundBoneTakesItOutOfTheSceneAndItFollowsTheBone)
{
    // The upper-case name still finds "barrel", so the lookup ignores case.
    cBoneAttachEntity* follower = PlaceBelowGun("BARREL", false);
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(follower->mBoneIndex, 1);
    EXPECT_EQ(follower->GetParent(), nullptr);
    EXPECT_EQ(follower->GetFollowedEntity(), mGun);
    // Its local placement was reset before it left the gun.
    ExpectVector(follower->GetPosition(), 100.0f, 0.0f, 0.0f);

    follower->ThinkFunction();
    // The gun's position plus the bone's offset: 100 + 30, 0 and 0 + 60.
    ExpectVector(follower->GetPosition(), 130.0f, 0.0f, 60.0f);
    ExpectMatrix(follower->GetRotationMatrix(), VisMatrix3x3_cl::Identity());

    // The barrel turns a quarter about z and the gun moves.
    ASSERT_TRUE(mGun->GetAnimConfig()->GetFinalResult()->GetCurrentObjectSpaceResult()->SetBoneTransformationMatrix(
        1, VisMatrix4x4_cl(TurnAboutZ(90.0f), VisVector_cl(30.0f, 0.0f, 60.0f))));
    mGun->SetPosition(VisVector_cl(0.0f, 0.0f, 10.0f));
    follower->ThinkFunction();
    ExpectVector(follower->GetPosition(), 30.0f, 0.0f, 70.0f);
    ExpectMatrix(follower->GetRotationMatrix(), TurnAboutZ(90.0f));
}

TEST_F(cBoneAttachEntityTest, SwappedAxesTakeTheBonesYZAndXAsItsXYAndZ)
{
    cBoneAttachEntity* follower = PlaceBelowGun("barrel", true);
    ASSERT_NE(follower, nullptr);
    // Bone axes after a quarter turn about z: x (0, 1, 0), y (-1, 0, 0), z (0, 0, 1).
    ASSERT_TRUE(mGun->GetAnimConfig()->GetFinalResult()->GetCurrentObjectSpaceResult()->SetBoneTransformationMatrix(
        1, VisMatrix4x4_cl(TurnAboutZ(90.0f), VisVector_cl(30.0f, 0.0f, 60.0f))));
    follower->ThinkFunction();
    const VisMatrix3x3_cl& rotation = follower->GetRotationMatrix();
    // Column 0 is the bone's y, column 1 its z and column 2 its x; this cyclic order keeps the
    // result a right-handed rotation.
    ExpectColumn(rotation, 0, -1.0f, 0.0f, 0.0f);
    ExpectColumn(rotation, 1, 0.0f, 0.0f, 1.0f);
    ExpectColumn(rotation, 2, 0.0f, 1.0f, 0.0f);
    ExpectVector(follower->GetPosition(), 130.0f, 0.0f, 60.0f);
}

TEST_F(cBoneAttachEntityTest, StaysPutWithoutTheBoneOrItsAnimation)
{
    cBoneAttachEntity* lost = PlaceBelowGun("tail", false);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->mBoneIndex, -1);
    EXPECT_EQ(lost->GetParent(), mGun) << "no bone: it keeps its scene parent";
    EXPECT_EQ(lost->GetFollowedEntity(), nullptr);
    lost->ThinkFunction();
    ExpectVector(lost->GetPosition(), 90.0f, 5.0f, 5.0f);

    cBoneAttachEntity* follower = PlaceBelowGun("barrel", false);
    mGun->GetAnimConfig()->SetHasFinalResult(false);
    follower->ThinkFunction();
    // The reset during attachment put it on the gun's origin; without a final result the bone's
    // (30, 0, 60) is not added.
    ExpectVector(follower->GetPosition(), 100.0f, 0.0f, 0.0f);

    // Gone followed entity: nothing is read from it.
    mGun->GetAnimConfig()->SetHasFinalResult(true);
    // The animation result is switched back on before this, so the missing gun is the one thing
    // left that can hold the follower in place.
    mGun->Free();
    Vision::Game().FreeRemovedEntities();
    follower->ThinkFunction();
    ExpectVector(follower->GetPosition(), 100.0f, 0.0f, 0.0f);
}
