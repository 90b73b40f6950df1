/*
 * Follows a particle effect from creation to destruction, both through its state queries and
 * through the lines it leaves in VRecorder. An effect is dead once it has finished or been
 * removed, and removal also detaches it from its parent. The fixture holds a recording scope for
 * the length of each test, and smart pointers own the effects, so the final line appears when the
 * last reference goes.
 */
#include "Vision/VisParticleEffect_cl.h"

#include "platform/cRecordingScope.h"

#include "Vision/VRecorder.h"
#include "Vision/VSmartPtr.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class VisParticleEffect_clTest : public ::testing::Test
{
protected:
    cRecordingScope mRecording;
};
}

TEST_F(VisParticleEffect_clTest, LivesUntilItFinishesOrIsRemoved)
{
    VSmartPtr<VisParticleEffect_cl> finished = new VisParticleEffect_cl("data\\effect\\smoke.xml", VisVector_cl(4, 5, 6));
    EXPECT_TRUE(finished->IsOfType(VisParticleEffect_cl::GetClassTypeId()));
    EXPECT_STREQ(finished->GetFileName(), "data\\effect\\smoke.xml");
    EXPECT_EQ(finished->GetPosition(), VisVector_cl(4, 5, 6));
    EXPECT_FALSE(finished->IsDead());
    finished->SetFinished();
    EXPECT_TRUE(finished->IsDead());
    EXPECT_FALSE(finished->IsRemoved());

    VisObject3D_cl building;
    VSmartPtr<VisParticleEffect_cl> burning = new VisParticleEffect_cl("data\\effect\\fire.xml", VisVector_cl());
    ASSERT_TRUE(burning->AttachToParent(&building));
    burning->Remove();
    // A second Remove must do nothing; the count of four entries below would expose another line.
    burning->Remove();
    burning->SetFinished();   // a removed effect does not finish afterwards
    EXPECT_TRUE(burning->IsDead());
    EXPECT_TRUE(burning->IsRemoved());
    EXPECT_FALSE(burning->IsFinished());
    EXPECT_EQ(burning->GetParent(), nullptr);
    EXPECT_EQ(building.GetChildCount(), 0);

    // The numbers are copied out before burning is reset, as the pointer no longer leads to an
    // effect afterwards.
    const std::string a = std::to_string(finished->GetNumber());
    const std::string b = std::to_string(burning->GetNumber());
    ASSERT_EQ(VRecorder::GetCount(), 4);
    EXPECT_EQ(std::string(VRecorder::GetEntry(0)), "Effect " + a + " Create data\\effect\\smoke.xml at (4.00 5.00 6.00)");
    EXPECT_EQ(std::string(VRecorder::GetEntry(1)), "Effect " + a + " Finished");
    EXPECT_EQ(std::string(VRecorder::GetEntry(2)), "Effect " + b + " Create data\\effect\\fire.xml at (0.00 0.00 0.00)");
    EXPECT_EQ(std::string(VRecorder::GetEntry(3)), "Effect " + b + " Remove");
    burning.Reset();
    EXPECT_EQ(std::string(VRecorder::GetEntry(4)), "Effect " + b + " Destroy");
}

TEST_F(VisParticleEffect_clTest, SurvivesItsParentGoingFirst)
{
    // A null file name is accepted and reads back as an empty string.
    VSmartPtr<VisParticleEffect_cl> effect = new VisParticleEffect_cl(nullptr, VisVector_cl());
    EXPECT_STREQ(effect->GetFileName(), "");
    {
        VisObject3D_cl parent;
        ASSERT_TRUE(effect->AttachToParent(&parent));
    }
    EXPECT_EQ(effect->GetParent(), nullptr);
    // Remove has to work when the parent has already gone and cleared the link.
    effect->Remove();
    EXPECT_TRUE(effect->IsDead());
}
