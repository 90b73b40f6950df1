/*
 * Follows a model's surfaces from the global table to the passes that scroll. The fixture writes a
 * small JSON table and loads it; GetModelShaderSet builds a shader set from it, clones of that
 * set's passes go into a scrolling list, and SetOffset writes into a clone's register. The same
 * table also supplies the sequences that skeletal animations start from. Since table and data
 * directories are global, each test loads them afresh and clears them afterwards.
 */
#include "Vision/VisScrollingPasses_cl.h"

#include "platform/cTempFolder.h"

#include "Vision/VModelTable.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisShaderSet_cl.h"
#include "Vision/VisSkeletalAnimation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The global model table read from a temporary data folder, cleared again afterwards.
class ModelTableSurfaces : public ::testing::Test
{
protected:
    // Other data directories are dropped first, so that the table can only be found in the
    // temporary folder.
    void SetUp() override
    {
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(mFolder.Path().c_str()));
        // The two caterpillar surfaces spell their parameter differently to test the lookup
        // without regard to case. The car has neither surfaces nor sequences and serves as the
        // listed model that yields nothing.
        mFolder.WriteFile("data/models.json", R"({"models":[
            {"path":"data\\tank.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]},
             "sequences":[{"name":"attack","seconds":0.25}],
             "surfaces":[{"name":"body","parameters":["MaterialAmbient"]},
                         {"name":"l_caterpillar","parameters":["UVOffset"]},
                         {"name":"r_caterpillar","parameters":["uvoffset"]}]},
            {"path":"data\\car.Model","boundingBox":{"min":[0,0,0],"max":[1,1,1]}}]})");
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
    }
    void TearDown() override
    {
        VModelTable::Global().Clear();
        VisFile_cl::Get().RemoveAllDataDirectories();
    }

    // Being a member, the folder is destroyed only after TearDown has taken its path out of the
    // file system's list.
    cTempFolder mFolder;
};
}  // namespace

// The model's set: one pass a surface in the model's order, its registers the surface's
// parameters, made once per table load and shared; unlisted models and models without
// surfaces have none.
TEST_F(ModelTableSurfaces, AModelsShaderSetHasAPassPerSurfaceSharedUntilTheTableReloads)
{
    // Case and slash direction differ from the table's entry on purpose: model paths are matched
    // regardless of both. Surface names are stricter, as the failed search for "R_caterpillar"
    // shows.
    VSmartPtr<VisShaderSet_cl> set = VisShaderSet_cl::GetModelShaderSet("DATA/Tank.model");
    ASSERT_NE(set.GetPtr(), nullptr);
    ASSERT_EQ(set->GetCount(), 3);
    EXPECT_STREQ(set->GetSurfaceName(1), "l_caterpillar");
    EXPECT_TRUE(set->GetPass(0)->HasConstant("materialambient"));
    EXPECT_FALSE(set->GetPass(0)->HasConstant(VisScrollingPasses_cl::UV_OFFSET));
    EXPECT_TRUE(set->GetPass(2)->HasConstant(VisScrollingPasses_cl::UV_OFFSET)) << "any case";
    EXPECT_EQ(set->FindSurface("r_caterpillar"), 2);
    EXPECT_EQ(set->FindSurface("R_caterpillar"), -1);
    EXPECT_EQ(VisShaderSet_cl::GetModelShaderSet("data\\tank.Model"), set.GetPtr());
    EXPECT_EQ(VisShaderSet_cl::GetModelShaderSet("data\\car.Model"), nullptr);
    EXPECT_EQ(VisShaderSet_cl::GetModelShaderSet("data\\unlisted.Model"), nullptr);

    VSmartPtr<VisShaderSet_cl> clone = set->Clone();
    EXPECT_EQ(clone->GetPass(1), set->GetPass(1)) << "a clone shares the passes until one is replaced";
    // Replacing a pass in the clone swaps only the clone's pointer. The shared set must keep its
    // own pass, because every other user of the model gets that same set.
    clone->SetPass(1, set->GetPass(1)->Clone());
    EXPECT_NE(clone->GetPass(1), set->GetPass(1));
    EXPECT_EQ(set->GetPass(1), VisShaderSet_cl::GetModelShaderSet("data\\tank.Model")->GetPass(1));

    ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
    // The smart pointer still holds the old set here, so its address cannot be reused and the
    // pointer comparison really tells old from new.
    EXPECT_NE(VisShaderSet_cl::GetModelShaderSet("data\\tank.Model"), set.GetPtr()) << "made again from the new table";
}

// Only passes with "UVOffset" scroll; each keeps the offset written last, marked for upload,
// and a write outside the list, to a pass without the constant or of no number changes nothing.
TEST_F(ModelTableSurfaces, ScrollingPassesWriteTheirOffsetIntoTheUVOffsetRegister)
{
    // This is a plain pointer, so the table must not be reloaded while it is in use.
    const VisShaderSet_cl* model = VisShaderSet_cl::GetModelShaderSet("data\\tank.Model");
    ASSERT_NE(model, nullptr);
    VisScrollingPasses_cl passes;
    // The passes are cloned because writing an offset changes registers; writing to the model's
    // own passes would scroll every entity that shares them.
    VSmartPtr<VCompiledShaderPass> left = model->GetPass(1)->Clone();
    VSmartPtr<VCompiledShaderPass> right = model->GetPass(2)->Clone();
    VSmartPtr<VCompiledShaderPass> body = model->GetPass(0)->Clone();
    ASSERT_TRUE(passes.Add(left.GetPtr(), "l_caterpillar"));
    ASSERT_TRUE(passes.Add(right.GetPtr(), "r_caterpillar"));
    // A pass without the constant is still accepted, so that list indices stay in step with the
    // surfaces; only writing to it has no effect.
    ASSERT_TRUE(passes.Add(body.GetPtr(), "body"));
    EXPECT_FALSE(passes.Add(left.GetPtr(), "again")) << "a pass is listed once";
    EXPECT_FALSE(passes.Add(nullptr, "none"));
    ASSERT_EQ(passes.GetCount(), 3);
    EXPECT_EQ(passes.Find("l_caterpillar"), 0);
    EXPECT_EQ(passes.Find("r_caterpillar"), 1);
    EXPECT_EQ(passes.Find("track"), -1);
    EXPECT_EQ(passes.Find(nullptr), -1);

    int first = 0;
    int last = 0;
    EXPECT_FALSE(right->GetDirtyRange(first, last));
    passes.SetOffset(1, 0.25f, 0.5f);
    EXPECT_EQ(passes.GetOffsetU(1), 0.25f);
    EXPECT_EQ(passes.GetOffsetV(1), 0.5f);
    const float* written = right->GetRegister(right->FindRegister(VisScrollingPasses_cl::UV_OFFSET));
    ASSERT_NE(written, nullptr);
    // The offset uses the first two floats of the four-float register, and the other two stay
    // zero.
    EXPECT_EQ(written[2], 0.0f);
    EXPECT_EQ(written[3], 0.0f);
    ASSERT_TRUE(right->GetDirtyRange(first, last));
    // Both ends of the dirty range are register indices and inclusive: 0 to 0 means one register,
    // the only one this pass has.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(model->GetPass(2)->GetRegister(0)[0], 0.0f) << "the model's own pass is untouched";
    for (const int index : {-1, 3, 40})
    {
        passes.SetOffset(index, 9.0f, 9.0f);
        EXPECT_EQ(passes.GetOffsetU(index), 0.0f) << index;
        EXPECT_STREQ(passes.GetSurfaceName(index), "") << index;
    }
    passes.SetOffset(2, 9.0f, 9.0f);
    EXPECT_EQ(passes.GetOffsetU(2), 0.0f) << "a pass without the constant";
    EXPECT_FALSE(body->GetDirtyRange(first, last));
    // One bad component refuses the whole write, so v stays at 0.5 and does not become 1.
    passes.SetOffset(1, std::nanf(""), 1.0f);
    EXPECT_EQ(passes.GetOffsetU(1), 0.25f) << "no number: the last offset stays";
    EXPECT_EQ(passes.GetOffsetV(1), 0.5f);
}

// A model's own sequences start as skeletal animations; other names give no control.
TEST_F(ModelTableSurfaces, TheTablesSequencesStartAsSkeletalAnimations)
{
    VisBaseEntity_cl entity;
    entity.SetModelFileName("data\\tank.Model");
    // Sequence names match in any case: the table lists "attack".
    VSmartPtr<VisSkeletalAnimControl_cl> attack = VisAnimConfig_StartSkeletalAnimation(&entity, "Attack", 0, 1.0f);
    ASSERT_TRUE(attack);
    EXPECT_EQ(attack->GetLength(), 0.25f);
    // Four steps of 0.05 reach 0.20, short of the 0.25 length. The two further steps reach 0.30,
    // well past the end, so rounding at exactly 0.25 cannot decide the result.
    for (int step = 0; step < 4 && !attack->IsFinished(); ++step)
        attack->Advance(0.05f);
    EXPECT_FALSE(attack->IsFinished());
    for (int step = 0; step < 2; ++step)
        attack->Advance(0.05f);
    EXPECT_TRUE(attack->IsFinished());
    EXPECT_FALSE(VisAnimConfig_StartSkeletalAnimation(&entity, "die", 0, 1.0f));
    entity.SetModelFileName("data\\car.Model");
    EXPECT_FALSE(VisAnimConfig_StartSkeletalAnimation(&entity, "attack", 0, 1.0f));
}
