/*
 * Checks the poses of an animation configuration: where they start, which reads and writes they
 * accept, and how the final result is switched off and on. Tests that need bones build a fresh
 * two-bone skeleton whose second bone is turned and moved, so a pose left at plain default
 * matrices would not pass. The object space pose is reached through the final result, so it can be
 * asked for only while that result exists.
 */
#include "Vision/VisAnimConfig_cl.h"

#include "Vision/VModelTable.h"
#include "platform/ExpectMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
std::vector<VModelBone> TwoBones()
{
    std::vector<VModelBone> bones(2);
    bones[0].mName = "Root";
    bones[1].mName = "Turret";
    bones[1].mPosition = VisVector_cl(1.0f, 2.0f, 3.0f);
    // A quarter turn about z, in the engine's quaternion form: (-n sin 45, cos 45).
    bones[1].mRotation = VisQuaternion_cl(0.0f, 0.0f, -std::sqrt(0.5f), std::sqrt(0.5f));
    return bones;
}
}

TEST(VisAnimConfig_cl, BothPosesStartAtTheSkeletonsBindPose)
{
    VisAnimConfig_cl config(new VisSkeleton_cl(TwoBones()));
    ASSERT_NE(config.GetFinalResult(), nullptr);
    // The bone is named "Turret", so the lookup ignores case. An unknown name and a null one both
    // give -1.
    EXPECT_EQ(config.GetSkeleton()->GetBoneIndexByName("turret"), 1);
    EXPECT_EQ(config.GetSkeleton()->GetBoneIndexByName("tail"), -1);
    EXPECT_EQ(config.GetSkeleton()->GetBoneIndexByName(nullptr), -1);
    // Row by row, with the position in the fourth column. The quarter turn sends x to y, so the
    // first column reads 0, 1, 0, and elements 3, 7 and 11 hold 1, 2, 3.
    const float expected[16] = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
    VisMatrix4x4_cl objectSpace;
    VisMatrix4x4_cl localSpace;
    ASSERT_TRUE(config.GetFinalResult()->GetCurrentObjectSpaceResult()->GetBoneTransformationMatrix(1, objectSpace));
    ASSERT_TRUE(config.GetCurrentLocalSpaceResult()->GetBoneTransformationMatrix(1, localSpace));
    ExpectMatrix(objectSpace, VisMatrix4x4_cl(expected));
    ExpectMatrix(localSpace, VisMatrix4x4_cl(expected));
}

TEST(VisAnimConfig_cl, BoneMatricesAreBoundsCheckedAndFinite)
{
    VisAnimConfig_cl config(new VisSkeleton_cl(TwoBones()));
    VisSkeletalAnimResult_cl* pose = config.GetFinalResult()->GetCurrentObjectSpaceResult();
    VisMatrix4x4_cl placement;
    placement(0, 3) = 7.0f;
    // Two bones make 0 and 1 the valid indices, so 2 is the first one past the end.
    EXPECT_FALSE(pose->SetBoneTransformationMatrix(2, placement));
    EXPECT_FALSE(pose->SetBoneTransformationMatrix(-1, placement));
    EXPECT_FALSE(pose->GetBoneTransformationMatrix(2, placement));
    VisMatrix4x4_cl broken;
    broken(1, 1) = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(pose->SetBoneTransformationMatrix(0, broken));
    ASSERT_TRUE(pose->SetBoneTransformationMatrix(0, placement));
    VisMatrix4x4_cl read;
    ASSERT_TRUE(pose->GetBoneTransformationMatrix(0, read));
    ExpectMatrix(read, placement);
}

TEST(VisAnimConfig_cl, FinalResultComesAndGoesWithTheAnimation)
{
    VisAnimConfig_cl config(nullptr);
    EXPECT_EQ(config.GetSkeleton(), nullptr);
    VisMatrix4x4_cl placement;
    // Without a skeleton the pose object still exists but has no bones, so even index 0 is
    // refused.
    EXPECT_FALSE(config.GetCurrentLocalSpaceResult()->GetBoneTransformationMatrix(0, placement));
    config.SetHasFinalResult(false);
    EXPECT_EQ(config.GetFinalResult(), nullptr);
    config.SetHasFinalResult(true);
    ASSERT_NE(config.GetFinalResult(), nullptr);
    EXPECT_EQ(config.GetFinalResult()->GetCurrentObjectSpaceResult()->GetBoneCount(), 0);
}
