#include "Vision/VisScrollingPasses_cl.h"

#include "cTempFolder.h"

#include "Vision/VModelTable.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisSkeletalAnimation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The global model table read from a temporary data folder, cleared again afterwards.
class ModelTableSurfaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(mFolder.Path().c_str()));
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

    cTempFolder mFolder;
};
}  // namespace

// Only the surfaces whose passes take "UVOffset" scroll; each keeps the offset written last,
// and a write outside the list or of no number changes nothing.
TEST_F(ModelTableSurfaces, ScrollingPassesAreTheUVOffsetSurfaces)
{
    VisScrollingPasses_cl passes;
    passes.Prepare("DATA/Tank.model");
    ASSERT_EQ(passes.GetCount(), 2);
    EXPECT_EQ(passes.Find("l_caterpillar"), 0);
    EXPECT_EQ(passes.Find("r_caterpillar"), 1);
    EXPECT_EQ(passes.Find("body"), -1);
    EXPECT_EQ(passes.Find(nullptr), -1);
    passes.SetOffset(1, 0.25f, 0.5f);
    EXPECT_EQ(passes.GetOffsetU(1), 0.25f);
    EXPECT_EQ(passes.GetOffsetV(1), 0.5f);
    for (const int index : {-1, 2, 40})
    {
        passes.SetOffset(index, 9.0f, 9.0f);
        EXPECT_EQ(passes.GetOffsetU(index), 0.0f) << index;
        EXPECT_STREQ(passes.GetSurfaceName(index), "") << index;
    }
    passes.SetOffset(1, std::nanf(""), 1.0f);
    EXPECT_EQ(passes.GetOffsetU(1), 0.25f) << "no number: the last offset stays";
    passes.Prepare("data\\car.Model");
    EXPECT_EQ(passes.GetCount(), 2) << "prepared once";

    VisScrollingPasses_cl car;
    car.Prepare("data\\car.Model");
    EXPECT_TRUE(car.IsEmpty());
    car.Prepare("data\\unlisted.Model");
    EXPECT_TRUE(car.IsEmpty());
}

// A model's own sequences start as skeletal animations; other names give no control.
TEST_F(ModelTableSurfaces, TheTablesSequencesStartAsSkeletalAnimations)
{
    VisBaseEntity_cl entity;
    entity.SetModelFileName("data\\tank.Model");
    VSmartPtr<VisSkeletalAnimControl_cl> attack = VisAnimConfig_StartSkeletalAnimation(&entity, "Attack", 0, 1.0f);
    ASSERT_TRUE(attack);
    EXPECT_EQ(attack->GetLength(), 0.25f);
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
