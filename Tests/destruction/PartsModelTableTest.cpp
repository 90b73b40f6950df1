// Parts models in the model table: bone parents and boxes, and what a bad entry gets.
#include "core/cTempDataDirectory.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VisSkeleton_cl.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Each model entry in these tests carries this valid box, so a refused model is refused for its
// bones.
const std::string BOX = R"("boundingBox":{"min":[0,0,0],"max":[1,1,1]})";
}

TEST(PartsModelTable, BonesKeepTheirParentAndBox)
{
    cTempDataDirectory data;
    // In a raw string the doubled backslash reaches the JSON as written and is decoded there to
    // one, matching the path used for loading. A bone's number is its place in the list: root 0,
    // wall 1, beam 2.
    data.Write("data\\models.json", std::string(R"({"models":[{"path":"data\\p.Model",)") + BOX + R"(,"bones":[
        {"name":"root"},
        {"name":"wall","position":[0,0,100],"parent":0,"box":{"min":[-10,-20,-30],"max":[10,20,30]}},
        {"name":"beam","parent":1}]}]})");
    VModelTable table;
    ASSERT_TRUE(table.Load("data\\models.json"));
    VDynamicMesh* mesh = table.LoadDynamicMesh("data\\p.Model");
    ASSERT_NE(mesh, nullptr);
    const VisSkeleton_cl* skeleton = mesh->GetSkeleton();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->GetBoneParent(0), -1);
    EXPECT_EQ(skeleton->GetBoneParent(1), 0);
    EXPECT_EQ(skeleton->GetBoneParent(2), 1);
    // The three bones are numbered 0 to 2, so 3 is the first index past the end; it answers -1
    // just as a root does.
    EXPECT_EQ(skeleton->GetBoneParent(3), -1) << "outside the skeleton";
    VisVector_cl boxMin;
    VisVector_cl boxMax;
    ASSERT_TRUE(skeleton->GetBoneBox(1, boxMin, boxMax));
    EXPECT_EQ(boxMin, VisVector_cl(-10.0f, -20.0f, -30.0f));
    EXPECT_EQ(boxMax, VisVector_cl(10.0f, 20.0f, 30.0f));
    EXPECT_FALSE(skeleton->GetBoneBox(7, boxMin, boxMax));
}

TEST(PartsModelTable, BadParentsAndBoxesRefuseTheModel)
{
    // Each list breaks one rule: a parent must be a whole number naming an earlier bone, and a box
    // needs both corners, three numbers in each, with no min above its max.
    const char* bones[] = {
        R"({"name":"a","parent":0})",                                   // itself: no earlier bone
        R"({"name":"a"},{"name":"b","parent":5})",                      // a later bone
        R"({"name":"a"},{"name":"b","parent":-2})",
        R"({"name":"a"},{"name":"b","parent":"a"})",
        R"({"name":"a"},{"name":"b","parent":1.5})",
        R"({"name":"a","box":{"min":[1,0,0],"max":[0,1,1]}})",         // min above max
        R"({"name":"a","box":{"min":[0,0],"max":[1,1,1]}})",
        R"({"name":"a","box":{"min":[0,0,0]}})",
        R"({"name":"a","box":{"min":[0,0,"nan"],"max":[1,1,1]}})",
    };
    for (const char* list : bones)
    {
        SCOPED_TRACE(list);
        // A new directory and table for each case keep models and messages of an earlier case out
        // of the checks.
        cTempDataDirectory data;
        // The good model shares the table with the bad one, to show that a bad entry is dropped
        // with a message while loading succeeds and its neighbour stays usable.
        const std::string json = std::string(R"({"models":[{"path":"data\\ok.Model",)") + BOX + R"(},{"path":"data\\bad.Model",)" + BOX + R"(,"bones":[)" +
                                 list + "]}]}";
        data.Write("data\\models.json", json);
        VModelTable table;
        ASSERT_TRUE(table.Load("data\\models.json"));
        EXPECT_NE(table.FindModel("data\\ok.Model"), nullptr);
        EXPECT_EQ(table.FindModel("data\\bad.Model"), nullptr);
        EXPECT_GE(table.GetMessageCount(), 1);
    }
}
